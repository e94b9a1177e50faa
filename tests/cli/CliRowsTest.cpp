// ferrowind-cli's upload of whole rows, run as a child process against the throwaway server: other
// columns filled by --set, each file's name stored by --name-to, an interrupted upload run again
// with --skip-existing, and --dry-run.
#include "CliFixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class CliRowsTest : public CliFixture {
protected:
    // A shop's table: NOT NULL columns without defaults beside the file's and the name's.
    void createDocs()
    {
        sql("CREATE TABLE docs (id INT AUTO_INCREMENT PRIMARY KEY, sku VARCHAR(40) NOT NULL, qty INT NOT NULL, "
            "note TEXT NOT NULL, title VARCHAR(200) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, "
            "data LONGBLOB, KEY (title)) CHARACTER SET utf8mb4");
    }

    // Each stored row's title and bytes.
    QMap<QString, QByteArray> storedByTitle(const QString& table = QStringLiteral("docs"))
    {
        QMap<QString, QByteArray> stored;
        for (const QByteArrayList& row : db->rows(QStringLiteral("SELECT title, data FROM %1").arg(table)))
            stored.insert(QString::fromUtf8(row[0]), row[1]);
        return stored;
    }

    qint64 count(const QString& table = QStringLiteral("docs"))
    {
        return db->value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    }
};

// Names in several scripts, a subfolder and a file named itself; values that look like SQL stay data.
TEST_F(CliRowsTest, SetFillsOtherColumnsAndNameToStoresEachFilesName)
{
    createDocs();
    QTemporaryDir files;
    QDir(files.path()).mkpath(QStringLiteral("manuals/sub"));
    const QMap<QString, QByteArray> inFolder{
        {QStringLiteral("Руководство.pdf"), patterned(30000, 1)},
        {QStringLiteral("説明書.pdf"), patterned(10240, 2)},
        {QStringLiteral("sub/دليل.pdf"), patterned(5, 3)},
        {QStringLiteral("sub/Εγχειρίδιο big manual.pdf"), patterned(123457, 4)},
        {QStringLiteral("a.txt"), "plain"},
    };
    for (const auto& [name, bytes] : inFolder.asKeyValueRange())
        writeFile(files.filePath(QStringLiteral("manuals/") + name), bytes);
    const QString single = writeFile(files.filePath(QStringLiteral("מדריך.pdf")), patterned(777, 5));

    const QByteArray sku = "x'); DROP TABLE docs; -- `\"";
    const QByteArray note = "it's \"quoted\"; Ünïcødé ✓";
    const Outcome outcome = run({"upload", "docs", "data", files.filePath(QStringLiteral("manuals")), single, "-r",
                                 "--set", "sku=" + QString::fromUtf8(sku), "--set", "QTY=7", "--set",
                                 "note=" + QString::fromUtf8(note), "--name-to", "title", "--json"});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.json()["rows"].toInt(), 6);
    QMap<QString, QByteArray> expected = inFolder;
    expected.insert(QStringLiteral("מדריך.pdf"), patterned(777, 5));
    EXPECT_EQ(storedByTitle(), expected);
    EXPECT_EQ(db->column("SELECT DISTINCT sku FROM docs"), QByteArrayList{sku});
    EXPECT_EQ(db->column("SELECT DISTINCT qty FROM docs"), QByteArrayList{"7"});
    EXPECT_EQ(db->column("SELECT DISTINCT note FROM docs"), QByteArrayList{note});
}

// What the columns cannot take is refused before anything is stored; a value the server cannot
// convert fails each file with its words and makes no row.
TEST_F(CliRowsTest, ColumnsThatCannotDoStoreNothing)
{
    createDocs();
    QTemporaryDir files;
    writeFile(files.filePath(QStringLiteral("a.pdf")), "first");
    writeFile(files.filePath(QStringLiteral("b.pdf")), "second");
    const QStringList upload{"upload", "docs", "data", files.path(), "--set", "sku=s"};
    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray err;
    };
    const QList<Case> cases{
        {{"--set", "qty=1", "--set", "colour=red", "--set", "note=n"}, 2, "has no column \"colour\""},
        {{"--set", "qty=1", "--set", "note=n", "--name-to", "nmae"}, 2, "has no column \"nmae\""},
        {{"--set", "qty=1", "--set", "note=n", "--set", "Data=x"}, 2, "\"Data\" is the field the files go into"},
        {{"--set", "qty=1", "--set", "note=n", "--name-to", "DATA"}, 2, "\"DATA\" is the field the files go into"},
        {{"--set", "qty=1", "--set", "note=n", "--set", "SKU=t"}, 2, "the column \"SKU\" is given twice"},
        {{"--set", "qty=1", "--set", "note=n", "--name-to", "Qty"}, 2, "the column \"Qty\" is given twice"},
        {{"--set", "qty", "--set", "note=n"}, 2, "--set takes COLUMN=VALUE, not \"qty\""},
        {{"--set", "qty=1", "--set", "note=n", "--skip-existing"}, 2, "--skip-existing needs --name-to"},
        {{"--set", "qty=abc", "--set", "note=n"}, 1, "Incorrect integer value: 'abc' for column"},
        {{"--set", "qty=1"}, 1, "Field 'note' doesn't have a default value"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(upload + c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.err)) << outcome.err.toStdString();
        EXPECT_EQ(count(), 0) << c.arguments.join(' ').toStdString();
    }
}

// Ctrl-C in the middle, then the same upload again with --skip-existing: every file is stored
// once, whole, whether or not the server finished the row it had when the signal came. (A table
// without transactions, whose files go one by one; CliBatchTest stops batches.)
TEST_F(CliRowsTest, AnInterruptedUploadRunAgainStoresEachFileOnce)
{
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(100), data LONGBLOB) ENGINE=MyISAM");
    sql("CREATE TRIGGER slow_insert BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(0.05)");
    QTemporaryDir files;
    QDir(files.path()).mkpath(QStringLiteral("sub"));
    QMap<QString, QByteArray> sent;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("%1f%2").arg(i % 3 == 0 ? QStringLiteral("sub/") : QString()).arg(i);
        sent.insert(name, patterned(60000 + i, i));
        writeFile(files.filePath(name), sent[name]);
    }
    const QStringList upload{"upload", "target", "data", files.path(), "-r", "--name-to", "title", "--json"};

    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(FERROWIND_CLI), upload + login());
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (count("target") < 3 && waited.elapsed() < 20000)
        QThread::msleep(20);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 130);
    QThread::msleep(300); // a row the server had in hand is finished or dropped by now
    const qint64 first = count("target");
    ASSERT_GE(first, 3);
    ASSERT_LT(first, 30);

    const Outcome again = run(upload + QStringList{"--skip-existing"});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.json()["skipped"].toInt(), first);
    EXPECT_EQ(again.json()["rows"].toInt(), 30 - first);
    EXPECT_EQ(db->column("SELECT COUNT(DISTINCT title) FROM target").value(0), "30");
    EXPECT_EQ(storedByTitle("target"), sent);
    EXPECT_EQ(count("target"), 30);
}

// Each skipped file's --json record says why it was skipped: a name stored already, or an empty
// file, whichever came before it.
TEST_F(CliRowsTest, SkippedFilesSayWhy)
{
    sql("CREATE TABLE docs (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(100), data LONGBLOB)");
    sql("INSERT INTO docs (title, data) VALUES ('a.pdf', 'kept'), ('c.pdf', 'kept')");
    QTemporaryDir files;
    for (const char* name : {"a.pdf", "c.pdf", "e.pdf"})
        writeFile(files.filePath(name), "bytes");
    for (const char* name : {"b.pdf", "d.pdf"})
        writeFile(files.filePath(name), "");
    const Outcome outcome =
        run({"upload", "docs", "data", files.path(), "--name-to", "title", "--skip-existing", "--json"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QString stored = QStringLiteral("its name is in \"title\" already");
    const QString empty = QStringLiteral("empty file");
    const QList<QPair<QString, QString>> expected{
        {"a.pdf", stored}, {"b.pdf", empty}, {"c.pdf", stored}, {"d.pdf", empty}, {"e.pdf", QString()}};
    const QJsonArray items = outcome.json()["items"].toArray();
    ASSERT_EQ(items.size(), expected.size()) << outcome.out.toStdString();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        EXPECT_EQ(item["file"].toString(), files.filePath(expected[i].first));
        EXPECT_EQ(item["status"].toString(), expected[i].second.isEmpty() ? "done" : "skipped");
        EXPECT_EQ(item["reason"].toString(), expected[i].second) << expected[i].first.toStdString();
    }
    EXPECT_EQ(count(), 3);
}

// A dry run says what would be stored and skipped, and changes no row.
TEST_F(CliRowsTest, DryRunStoresNothing)
{
    sql("CREATE TABLE docs (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(100), data LONGBLOB)");
    sql("INSERT INTO docs (title, data) VALUES ('old.pdf', 'kept'), ('OLD2.pdf', 'kept too')");
    QTemporaryDir files;
    writeFile(files.filePath(QStringLiteral("old.pdf")), "newer");
    writeFile(files.filePath(QStringLiteral("old2.pdf")), "another"); // its name differs in letter case
    writeFile(files.filePath(QStringLiteral("new.pdf")), "twelve bytes");
    writeFile(files.filePath(QStringLiteral("empty")), "");
    const QString dir = files.path() + QLatin1Char('/');
    const QStringList upload{"upload", "docs", "data", files.path(), "--dry-run"};
    struct Case {
        QStringList arguments;
        QByteArray lines; // standard output, or standard error with --json
        int skipped;
    };
    const QList<Case> cases{
        {{},
         "would skip \"" + dir.toUtf8() + "empty\": the file is empty\n" + "would store \"" + dir.toUtf8() +
             "new.pdf\" (12 bytes)\n" + "would store \"" + dir.toUtf8() + "old.pdf\" (5 bytes)\n" + "would store \"" +
             dir.toUtf8() + "old2.pdf\" (7 bytes)\n",
         1},
        {{"--name-to", "title", "--skip-existing"},
         "would skip \"" + dir.toUtf8() + "empty\": the file is empty\n" + "would store \"" + dir.toUtf8() +
             "new.pdf\" (12 bytes) as \"new.pdf\"\n" + "would skip \"" + dir.toUtf8() +
             "old.pdf\": its name is in \"title\" already\n" + "would store \"" + dir.toUtf8() +
             "old2.pdf\" (7 bytes) as \"old2.pdf\"\n",
         2},
        {{"--name-to", "title", "--skip-existing", "--json"},
         "would skip \"" + dir.toUtf8() + "empty\": the file is empty\n" + "would store \"" + dir.toUtf8() +
             "new.pdf\" (12 bytes) as \"new.pdf\"\n" + "would skip \"" + dir.toUtf8() +
             "old.pdf\": its name is in \"title\" already\n" + "would store \"" + dir.toUtf8() +
             "old2.pdf\" (7 bytes) as \"old2.pdf\"\n",
         2},
    };
    const auto rows = [&] { return db->rows("SELECT id, title, data FROM docs ORDER BY id"); };
    const QList<QByteArrayList> before = rows();
    for (const Case& c : cases) {
        const Outcome outcome = run(upload + c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, 0) << label << outcome.err.toStdString();
        if (c.arguments.contains(QStringLiteral("--json"))) {
            EXPECT_TRUE(outcome.err.startsWith(c.lines)) << label << outcome.err.toStdString();
            EXPECT_EQ(outcome.json()["skipped"].toInt(), c.skipped) << label;
            EXPECT_EQ(outcome.json()["rows"].toInt(), 0) << label;
        } else {
            EXPECT_EQ(outcome.out, c.lines) << label;
        }
        EXPECT_EQ(rows(), before) << label;
    }
    sql("INSERT INTO docs (title) VALUES (NULL)"); // the next key: no row was made and dropped
    EXPECT_EQ(db->value("SELECT MAX(id) FROM docs"), "3");
}

// A name that is not valid UTF-8 cannot be read through the folder's listing; the file is named as
// a failure, never left out without a word, and the others are stored.
TEST_F(CliRowsTest, AFileWhoseNameIsNotUtf8FailsAndIsNeverLeftOutSilently)
{
    sql("CREATE TABLE docs (id INT AUTO_INCREMENT PRIMARY KEY, title VARCHAR(100), data LONGBLOB)");
    QTemporaryDir files;
    const QString top = files.path() + QLatin1Char('/');
    const QByteArray raw = QFile::encodeName(top);
    writeFile(top + "good.pdf", "good");
    ASSERT_TRUE(QDir().mkdir(top + "ok"));
    writeFile(top + "ok/fine.txt", "fine");
    // Qt cannot list these names, so the temporary folder's removal would leave them behind.
    struct RawNames {
        QByteArrayList files, folders;
        ~RawNames()
        {
            for (const QByteArray& file : files)
                ::unlink(file.constData());
            for (const QByteArray& folder : folders)
                ::rmdir(folder.constData());
        }
    } made;
    made.files = {raw + "bad\xff.pdf", raw + "ok/deep\xe9.txt", raw + "sub\xe9/in.pdf"};
    made.folders = {raw + "sub\xe9"};
    const auto rawFile = [](const QByteArray& path) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    };
    rawFile(raw + "bad\xff.pdf");
    rawFile(raw + "ok/deep\xe9.txt");
    ASSERT_EQ(::mkdir((raw + "sub\xe9").constData(), 0755), 0);
    rawFile(raw + "sub\xe9/in.pdf");
    const QString bad = top + "bad\ufffd.pdf", deep = top + "ok/deep\ufffd.txt", sub = top + "sub\ufffd/";
    struct Case {
        QStringList options;
        QStringList failed;
        QStringList stored;
    };
    const QList<Case> cases{
        {{}, {bad}, {"good.pdf"}},
        {{"-r"}, {bad, sub, deep}, {"good.pdf", "ok/fine.txt"}},
        {{"-r", "--pattern", "*.txt"}, {sub, deep}, {"ok/fine.txt"}},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM docs");
        const Outcome outcome =
            run(QStringList{"upload", "docs", "data", files.path(), "--name-to", "title", "--json"} + c.options);
        const std::string label = c.options.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, 1) << label << outcome.err.toStdString();
        QStringList failed;
        for (const QJsonValue failure : outcome.json()["failed"].toArray())
            failed.append(failure["item"].toString());
        EXPECT_EQ(failed, c.failed) << label << outcome.out.toStdString();
        QStringList stored = storedByTitle().keys();
        EXPECT_EQ(stored, c.stored) << label;
    }
}

} // namespace
