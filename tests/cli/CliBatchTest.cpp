// ferrowind-cli's uploads of many files, as a child process against the throwaway server: small
// files share statements and each still lands in exactly one row, a file that fails leaves the
// rest of its batch stored, and a stop of several sessions leaves only whole rows, each counted.
#include "CliFixture.h"
#include "TestAccount.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>
#include <csignal>

namespace {

class CliBatchTest : public CliFixture {
protected:
    // Writes count files of the sizes given into the folder; remembers each one's SHA-256 by name.
    void makeFiles(const QString& folder, int count, const std::function<qint64(int)>& size, const QString& prefix)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("%1%2").arg(prefix).arg(i, 4, 10, QLatin1Char('0'));
            const QByteArray bytes = patterned(size(i), int(m_files.size()));
            writeFile(folder + QLatin1Char('/') + name, bytes);
            m_files.insert(name, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        }
    }

    // Each row's name and the server's SHA-256 of its value; a name stored twice fails the test.
    QMap<QString, QString> stored()
    {
        QMap<QString, QString> rows;
        for (const QByteArray& row :
             column("SELECT CONCAT(CONVERT(name USING utf8mb4), ' ', SHA2(data, 256)) FROM t")) {
            const QString name = QString::fromUtf8(row.left(row.lastIndexOf(' ')));
            EXPECT_FALSE(rows.contains(name)) << name.toStdString() << " is stored twice";
            rows.insert(name, QString::fromLatin1(row.mid(row.lastIndexOf(' ') + 1)));
        }
        return rows;
    }

    // The files the item records tell stored, by name, with their keys.
    static QMap<QString, qint64> storedItems(const QJsonObject& summary)
    {
        QMap<QString, qint64> items;
        for (const QJsonValue& item : summary["items"].toArray())
            if (item["status"].toString() == QLatin1String("done"))
                items.insert(QFileInfo(item["file"].toString()).fileName(), item["key"].toInteger());
        return items;
    }

    // An upload of 2,000 files over four sessions, stopped by SIGINT once some rows are stored: a
    // trigger slows each row down, each session's by another pace, so that the stop finds the
    // slower sessions with a batch in hand.
    Outcome interruptedUpload(const QString& folder)
    {
        makeFiles(
            folder, 2000, [](int i) { return 1000 + i % 7000; }, QStringLiteral("f"));
        sql("CREATE TRIGGER slow BEFORE INSERT ON t FOR EACH ROW "
            "SET @pause = SLEEP(0.003 * (CONNECTION_ID() % 4 + 1))");
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(FERROWIND_CLI), QStringList{"upload", "t", "data", folder, "--name-to", "name",
                                                                 "--jobs", "4", "--json", "--quiet"} +
                                                         login());
        EXPECT_TRUE(process.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (column("SELECT COUNT(*) FROM t").value(0).toInt() == 0 && waited.elapsed() < 60000)
            QThread::msleep(10);
        ::kill(pid_t(process.processId()), SIGINT);
        EXPECT_TRUE(process.waitForFinished(60000));
        sql("DROP TRIGGER slow");
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // The server's packet limit at 1 MiB for new sessions, the test server's again afterwards: a
    // session's batches then hold at most 512 KiB, each file at most 128 KiB.
    struct SmallPackets {
        explicit SmallPackets(ScratchDatabase& db) : db(db)
        {
            db.exec(QStringLiteral("SET GLOBAL max_allowed_packet = 1048576"));
        }
        ~SmallPackets() { db.exec(QStringLiteral("SET GLOBAL max_allowed_packet = 1073741824")); }
        ScratchDatabase& db;
    };

    QMap<QString, QString> m_files;
};

// 1,000 small files share a few statements, two large ones go alone; each file is in one row,
// byte for byte, and its record names that row's key.
TEST_F(CliBatchTest, EveryFileLandsInExactlyOneRow)
{
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), data LONGBLOB) ENGINE=InnoDB");
    QTemporaryDir folder;
    makeFiles(
        folder.path(), 1000, [](int i) { return 1 + (i * 37) % 8192; }, QStringLiteral("small"));
    makeFiles(
        folder.path(), 2, [](int i) { return 5 * 1024 * 1024 + i; }, QStringLiteral("large"));
    const qint64 insertsBefore = column("SHOW GLOBAL STATUS LIKE 'Com_insert'").value(0).toLongLong();

    const Outcome outcome = run({"upload", "t", "data", folder.path(), "--name-to", "name", "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.json()["rows"].toInt(), 1002);
    EXPECT_EQ(stored(), m_files);
    QMap<QString, qint64> keys;
    for (const QByteArray& row : column("SELECT CONCAT(id, ' ', CONVERT(name USING utf8mb4)) FROM t"))
        keys.insert(QString::fromUtf8(row.mid(row.indexOf(' ') + 1)), row.left(row.indexOf(' ')).toLongLong());
    EXPECT_EQ(storedItems(outcome.json()), keys);
    // Statements, not files: the small ones went in batches.
    EXPECT_LT(column("SHOW GLOBAL STATUS LIKE 'Com_insert'").value(0).toLongLong() - insertsBefore, 50);
}

// A file the table refuses fails alone; the others of its batch are stored.
TEST_F(CliBatchTest, AFileThatFailsInABatchFailsAlone)
{
    struct Case {
        const char* what;
        const char* table;
        const char* before; // a statement run first, or null
        QString badName;
    };
    const QList<Case> cases{
        {"too long for its column", "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(8), data BLOB)",
         nullptr, QStringLiteral("a-name-too-long")},
        {"a key clash", "CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(8) UNIQUE, data BLOB)",
         "INSERT INTO t (name, data) VALUES ('ok0003', 'there already')", QStringLiteral("ok0003")},
    };
    for (const Case& c : cases) {
        sql("DROP TABLE IF EXISTS t");
        sql(QString::fromLatin1(c.table));
        if (c.before)
            sql(QString::fromLatin1(c.before));
        m_files.clear();
        QTemporaryDir folder;
        makeFiles(
            folder.path(), 6, [](int i) { return 100 + i; }, QStringLiteral("ok"));
        const QString bad = folder.filePath(c.badName);
        if (!QFile::exists(bad))
            writeFile(bad, "refused");
        m_files.remove(c.badName);

        const Outcome outcome = run({"upload", "t", "data", folder.path(), "--name-to", "name", "--json"});

        EXPECT_EQ(outcome.exitCode, 1) << c.what;
        const QJsonArray failed = outcome.json()["failed"].toArray();
        ASSERT_EQ(failed.size(), 1) << c.what << outcome.err.constData();
        EXPECT_EQ(failed[0]["item"].toString(), bad) << c.what;
        EXPECT_EQ(outcome.json()["rows"].toInt(), m_files.size()) << c.what;
        QMap<QString, QString> rows = stored();
        if (c.before)
            rows.remove(c.badName); // the row that was there stays
        EXPECT_EQ(rows, m_files) << c.what;
    }
}

// The values beside the file ride in the statement that runs a batch: with 60 KB of them a row, a
// hundred files of 1 KB go in several batches, each below the server's packet limit.
TEST_F(CliBatchTest, TheOtherValuesOfEachRowCountTowardsABatchsSize)
{
    const SmallPackets small(*db);
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), note MEDIUMTEXT, data BLOB)");
    QTemporaryDir folder;
    makeFiles(
        folder.path(), 100, [](int) { return 1000; }, QStringLiteral("f"));
    const QString note(60000, QLatin1Char('n'));

    const Outcome outcome =
        run({"upload", "t", "data", folder.path(), "--name-to", "name", "--set", "note=" + note, "--json"});

    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_EQ(stored(), m_files);
    EXPECT_EQ(column("SELECT COUNT(*) FROM t WHERE note = REPEAT('n', 60000)").value(0), "100");
}

// A batch that fails part-way through its files, here on a file that reads shorter than its size,
// leaves nothing of what it sent to the next batch of as many files: that one is stored exact.
TEST_F(CliBatchTest, ABatchAfterOneThatFailedPartWayIsStoredExact)
{
    const QString shorter = QStringLiteral("/sys/devices/system/cpu/online"); // 4,096 bytes said, a few read
    if (QFileInfo(shorter).size() != 4096)
        GTEST_SKIP() << "no system file that reads shorter than its size";
    const SmallPackets small(*db);
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), data MEDIUMBLOB) ENGINE=InnoDB");
    QTemporaryDir folder;
    // Four files of nearly a quarter of a batch each, with the short one among the first four and a
    // small one after the last: two batches of five.
    makeFiles(
        folder.path(), 8, [](int) { return 128 * 1024 - 2048; }, QStringLiteral("f"));
    makeFiles(
        folder.path(), 1, [](int) { return 100; }, QStringLiteral("tiny"));
    QStringList paths;
    for (const QString& name : m_files.keys())
        paths.append(folder.filePath(name));
    paths.insert(3, shorter);

    const Outcome outcome =
        run(QStringList{"upload", "t", "data"} + paths + QStringList{"--name-to", "name", "--json"});

    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.constData();
    const QJsonArray failed = outcome.json()["failed"].toArray();
    ASSERT_EQ(failed.size(), 1) << outcome.out.constData();
    EXPECT_EQ(failed[0]["item"].toString(), shorter);
    EXPECT_EQ(stored(), m_files);
}

// Stopped with four sessions at work, the upload leaves whole rows only, each of them counted in
// the summary and in the item records, and none of the batches in hand.
TEST_F(CliBatchTest, AStopOfParallelSessionsCountsExactlyTheRowsStored)
{
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), data LONGBLOB) ENGINE=InnoDB");
    QTemporaryDir folder;
    const Outcome outcome = interruptedUpload(folder.path());

    EXPECT_EQ(outcome.exitCode, 130) << outcome.err.constData();
    const QJsonObject summary = outcome.json();
    EXPECT_TRUE(summary["cancelled"].toBool());
    EXPECT_TRUE(summary["failed"].toArray().isEmpty()) << outcome.out.constData();
    const QMap<QString, QString> rows = stored();
    EXPECT_GT(rows.size(), 0);
    EXPECT_LT(rows.size(), m_files.size());
    EXPECT_EQ(summary["rows"].toInt(), rows.size());
    EXPECT_EQ(storedItems(summary).size(), rows.size());
    for (auto row = rows.begin(); row != rows.end(); ++row)
        EXPECT_EQ(row.value(), m_files.value(row.key())) << row.key().toStdString();
}

// Run again with --skip-existing over four sessions, the stopped upload stores each file once.
TEST_F(CliBatchTest, SkipExistingAfterAStopStoresEachFileOnce)
{
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), data LONGBLOB) ENGINE=InnoDB");
    QTemporaryDir folder;
    interruptedUpload(folder.path());
    const qint64 first = column("SELECT COUNT(*) FROM t").value(0).toLongLong();

    const Outcome outcome =
        run({"upload", "t", "data", folder.path(), "--name-to", "name", "--skip-existing", "--jobs", "4", "--json"});

    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_EQ(outcome.json()["skipped"].toInt(), first);
    EXPECT_EQ(outcome.json()["rows"].toInt(), m_files.size() - first);
    EXPECT_EQ(stored(), m_files);
}

// A session that cannot log in ends the run before any file is read or any row is written.
TEST_F(CliBatchTest, ASessionRefusedAtLoginStopsTheRunBeforeAnyRow)
{
    sql("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(100), data LONGBLOB) ENGINE=InnoDB");
    sql("INSERT INTO t (data) VALUES ('a'), ('b'), ('c')");
    const TestAccount few(*db, QStringLiteral("fw_few"), QStringLiteral("%"),
                          QStringLiteral("IDENTIFIED BY 'pw' WITH MAX_USER_CONNECTIONS 2"));
    QTemporaryDir files;
    makeFiles(
        files.path(), 20, [](int i) { return 100 + i; }, QStringLiteral("f"));
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("MYSQL_PWD"), QStringLiteral("pw"));
    QStringList account = login();
    account[account.indexOf(QStringLiteral("-u")) + 1] = QStringLiteral("fw_few");
    QTemporaryDir out;
    for (const QStringList& command : {QStringList{"upload", "t", "data", files.path()},
                                       QStringList{"download", "t", "data", out.path() + "/rows"}}) {
        const Outcome outcome = runCli(command + QStringList{"--jobs", "3"} + account, environment);

        EXPECT_EQ(outcome.exitCode, 1) << command.first().toStdString();
        EXPECT_TRUE(outcome.err.contains("max_user_connections")) << outcome.err.constData();
    }
    EXPECT_EQ(column("SELECT COUNT(*) FROM t").value(0), "3");
    EXPECT_TRUE(QDir(out.path() + "/rows").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
