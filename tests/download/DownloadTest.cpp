// The download engine: the window's SaveBlobsToFiles and the command line's RunDownload, which go
// through one row loop, against the test server and real files.
#include "AsOrdinaryUser.h"
#include "DownloadTables.h"
#include "FileContents.h"
#include "FileSizeLimit.h"
#include "TestServer.h"

#include "base/FileError.h"
#include "base/TransferObserver.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "download/BlobExport.h"
#include "download/DownloadRun.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

using Files = QMap<QString, QByteArray>; // name in the folder -> bytes

// Uses the session and db from SessionTest; out is a fresh folder for each test.
class DownloadTest : public SessionTest {
protected:
    qint64 bytesSent()
    {
        // Reads the server-wide Bytes_sent counter: column 1 of the first row of SHOW GLOBAL
        // STATUS. Since other connections add to it, it is only used as a difference.
        return db->rows(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Bytes_sent'")).value(0).value(1).toLongLong();
    }
    // Maps each name in the folder to its bytes, hidden files included, so comparing with an
    // expected map also catches leftover temporary files.
    static Files filesIn(const QString& folder)
    {
        Files files;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
            files.insert(name, readFile(folder + QLatin1Char('/') + name));
        return files;
    }
    // The window's download of the table's field into out.
    ExportOutcome save(const QString& table, const QString& field, const QString& prefix, const QString& extension,
                       TransferObserver& observer = TransferObserver::none())
    {
        return SaveBlobsToFiles(session, table, field, prefix, out.path(), extension, observer);
    }
    // Runs the command line's download with prefix "p" and extension "bin", so its files can be
    // compared with the window's; the returned type is not checked here.
    static TransferReport runCli(Connection& connection, const QString& table, const QString& field,
                                 const QString& folder)
    {
        DownloadOptions options;
        options.table = table;
        options.field = field;
        options.folder = folder;
        options.prefix = QStringLiteral("p");
        options.extension = QStringLiteral("bin");
        TransferReport report;
        int type = 0;
        // RunDownload reports false only for a refusal before the loop; failures and stops are
        // carried in the report.
        EXPECT_TRUE(RunDownload(connection, options, report, TransferObserver::none(), type));
        return report;
    }

    QTemporaryDir out;
};

// Asks to stop once the report meets the condition.
class StopWhen : public TransferObserver {
public:
    explicit StopWhen(std::function<bool(const TransferReport&)> condition) : m_condition(std::move(condition)) {}
    // Once the condition has held, m_stop stays true, so a later report that no longer matches
    // cannot take back the stop.
    void moved(const TransferReport& report) override { m_stop = m_stop || m_condition(report); }
    bool shouldStop() override { return m_stop; }

private:
    std::function<bool(const TransferReport&)> m_condition;
    bool m_stop = false;
};

TEST_F(DownloadTest, EachRowGoesToItsNumberedFileAsTyped)
{
    struct Case {
        const char* name;
        const char* rows; // VALUES of (id, photo), or empty
        QString folder;   // after out's path
        QString prefix;
        QString extension;
        Files older;
        int rowsRead;
        Files after;
    };
    const Case cases[] = {
        {"a NULL uses up its number",
         "(1, 'first'), (2, NULL), (3, x'00FF00')",
         "",
         "img",
         "bmp",
         {},
         3,
         {{"img1.bmp", "first"}, {"img3.bmp", QByteArray::fromHex("00FF00")}}},
        {"no rows", "", "", "img", "bmp", {}, 0, {}},
        {"folder, prefix, number, extension as typed",
         "(1, 'a'), (2, 'b')",
         "/",
         "",
         ".bmp",
         {},
         2,
         {{"1..bmp", "a"}, {"2..bmp", "b"}}},
        {"an extension of a space", "(1, 'a'), (2, 'b')", "/", "", " ", {}, 2, {{"1. ", "a"}, {"2. ", "b"}}},
        {"older files replaced", "(1, 'new')", "", "p", "x", {{"p1.x", "old and longer"}}, 1, {{"p1.x", "new"}}},
    };
    for (const Case& c : cases) {
        // The table is replaced for each case, so rows from an earlier case never carry over.
        db->exec(QStringLiteral("CREATE OR REPLACE TABLE `my pictures` (id INT PRIMARY KEY, `select` LONGBLOB)"));
        // An empty rows string skips the INSERT, leaving the table empty.
        if (*c.rows)
            db->exec(QStringLiteral("INSERT INTO `my pictures` VALUES ") + QLatin1String(c.rows));
        QTemporaryDir folder;
        // Files already in the folder before the run, which the run must replace.
        for (const auto& [name, bytes] : c.older.asKeyValueRange())
            writeFile(folder.filePath(name), bytes);
        const ExportOutcome outcome = SaveBlobsToFiles(session, QStringLiteral("my pictures"), QStringLiteral("select"),
                                                       c.prefix, folder.path() + c.folder, c.extension);
        EXPECT_TRUE(outcome.binary) << c.name;
        // rows counts rows read, NULLs included: three rows read, two files written in the first
        // case.
        EXPECT_EQ(outcome.rows, c.rowsRead) << c.name;
        EXPECT_EQ(filesIn(folder.path()), c.after) << c.name;
    }
}

TEST_F(DownloadTest, ATextFieldIsRefusedWithItsTypeNumberBeforeAnyFile)
{
    db->exec(QStringLiteral("CREATE TABLE notes (body TEXT)"));
    db->exec(QStringLiteral("INSERT INTO notes VALUES ('hello')"));
    const ExportOutcome outcome =
        save(QStringLiteral("notes"), QStringLiteral("body"), QStringLiteral("n"), QStringLiteral("txt"));
    EXPECT_FALSE(outcome.binary);
    // The refusal comes before any row is read, so rows stays 0 and no file is made.
    EXPECT_EQ(outcome.type, 201);
    EXPECT_EQ(outcome.rows, 0);
    EXPECT_TRUE(
        NotBinaryMessage(outcome.type).startsWith(QStringLiteral("Selected field does not appear to be a blob.\r\r")));
    EXPECT_TRUE(NotBinaryMessage(outcome.type).endsWith(QStringLiteral("\r\rType: 201")));
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// The window's run ends at its first failure, with the failure's words; the files written before
// stay, an older file of the failed row's name stays as it was, and no temporary file is left.
TEST_F(DownloadTest, AFailureEndsTheWindowsRunKeepingWhatCameBefore)
{
    createDownloadTroubleTables(*db);
    // A QString holding a NUL character; the NUL cases expect a refusal on row 1, so only the
    // older file is left.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    struct Case {
        const char* name;
        const char* table;
        QString prefix;
        QString extension;
        bool diskFull; // writes past 1 MiB fail
        const char* words;
        Files after;
    };
    const Case cases[] = {
        {"a full disk halfway", "big", "img", "bin", true, "", {{"img1.bin", "small"}, {"img2.bin", "the older file"}}},
        {"a NUL in the prefix", "pics", withNul, "bin", false, "NUL", {{"img2.bin", "the older file"}}},
        {"a NUL in the extension", "pics", "img", withNul, false, "NUL", {{"img2.bin", "the older file"}}},
        {"the server halfway",
         "breaking",
         "img",
         "bin",
         false,
         "Subquery returns more than 1 row",
         {{"img1.bin", "one"}, {"img2.bin", "two"}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own connection, because a run that ends early can leave its
        // connection unusable, as the stop test checks.
        Connection run;
        run.open(BuildConnectionString(db->login()));
        QTemporaryDir folder;
        writeFile(folder.filePath("img2.bin"), "the older file");
        QString words = QStringLiteral("<nothing thrown>");
        try {
            // The limit lives inside the try block, so it is lifted on both the normal and the
            // throwing exit, before the folder is read.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull)
                limit.emplace(1024 * 1024);
            SaveBlobsToFiles(run, QLatin1String(c.table), QStringLiteral("photo"), c.prefix, folder.path(),
                             c.extension);
        } catch (const FileError& error) {
            words = error.message();
        } catch (const DbError& error) {
            words = error.message();
        }
        // An empty words string is contained in any text, so for the full-disk case the check only
        // requires that something was thrown.
        EXPECT_TRUE(words.contains(QLatin1String(c.words)) && words != QStringLiteral("<nothing thrown>"))
            << c.name << ": " << words.toStdString();
        EXPECT_EQ(filesIn(folder.path()), c.after) << c.name;
    }
}

TEST_F(DownloadTest, AnOlderFileTheUserMayNotWriteIsReportedAndKept)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('new')"));
    // Any user may create files in the folder, so the refusal can only come from the older file
    // itself.
    ASSERT_EQ(::chmod(QFile::encodeName(out.path()).constData(), 0777), 0); // a folder anyone may write in
    writeFile(out.filePath("p1.x"), QByteArray("read-only"));
    ASSERT_TRUE(QFile::setPermissions(out.filePath("p1.x"), QFile::ReadOwner | QFile::ReadOther));
    QString words;
    {
        const AsOrdinaryUser user;
        try {
            save(QStringLiteral("pics"), QStringLiteral("photo"), QStringLiteral("p"), QStringLiteral("x"));
        } catch (const FileError& error) {
            words = error.message();
        }
    }
    EXPECT_TRUE(words.contains(QStringLiteral("Permission denied"))) << words.toStdString();
    EXPECT_EQ(readFile(out.filePath("p1.x")), QByteArray("read-only"));
    // 0x7077 covers the owner, group and other bits of QFile::Permissions but not the user bits,
    // which depend on who runs the test.
    EXPECT_EQ(QFile::permissions(out.filePath("p1.x")) & 0x7077, QFile::ReadOwner | QFile::ReadOther);
    // A single name in the folder means the refused run left no temporary file.
    EXPECT_EQ(filesIn(out.path()).keys(), QStringList{"p1.x"});
}

TEST_F(DownloadTest, AFailureEarlyInALargeTableIsReportedWithoutReadingTheRest)
{
    // 40 rows of 4 MiB is 160 MiB; the check below allows less than half, 80 MiB, to have been
    // sent.
    constexpr qint64 Rows = 40, Size = 4 * 1024 * 1024;
    db->exec(QStringLiteral("CREATE TABLE big (photo LONGBLOB)"));
    // seq_1_to_N is the MariaDB sequence engine's table of the numbers 1 to N, so this inserts
    // Rows rows.
    db->exec(QStringLiteral("INSERT INTO big SELECT REPEAT('z', %1) FROM seq_1_to_%2").arg(Size).arg(Rows));
    const qint64 sentBefore = bytesSent();
    {
        const FileSizeLimit limit(1024 * 1024);
        EXPECT_THROW(save(QStringLiteral("big"), QStringLiteral("photo"), QStringLiteral("p"), QStringLiteral("x")),
                     FileError);
    }
    session.close();
    EXPECT_LT(bytesSent() - sentBefore, Rows * Size / 2) << "the server sent the rest of the table before the report";
    // Row 1 alone is over the 1 MiB limit, so not even the first file is kept.
    EXPECT_TRUE(filesIn(out.path()).isEmpty());
}

// The window's loop and the command line's, without the command line's extras, write the same
// files for the same table.
TEST_F(DownloadTest, TheWindowAndTheCommandLineWriteTheSameFiles)
{
    const std::pair<const char*, int> tables[] = {
        {"(1, NULL), (2, ''), (3, x'000102FF'), (4, REPEAT('q', 2100000)), (5, 'last')", 4},
        {"(1, 'only')", 1},
        {"", 0},
    };
    for (const auto& [rows, files] : tables) {
        db->exec(QStringLiteral("CREATE OR REPLACE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
        if (*rows)
            db->exec(QStringLiteral("INSERT INTO pics VALUES ") + QLatin1String(rows));
        QTemporaryDir window, cli;
        SaveBlobsToFiles(session, QStringLiteral("pics"), QStringLiteral("photo"), QStringLiteral("p"), window.path(),
                         QStringLiteral("bin"));
        // The same session runs the command line's download after the window's.
        runCli(session, QStringLiteral("pics"), QStringLiteral("photo"), cli.path());
        EXPECT_EQ(filesIn(cli.path()), filesIn(window.path())) << rows;
        EXPECT_EQ(filesIn(window.path()).size(), files) << rows;
    }
}

// A stop asked for while a row's file is written: that file is not kept, those before it are, and
// the session is dropped rather than read to its end.
TEST_F(DownloadTest, AStopAskedForMidRunLeavesTheRowInHandUnkept)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    for (const bool window : {true, false}) {
        Connection run;
        run.open(BuildConnectionString(db->login()));
        QTemporaryDir folder;
        // Row 1 moved 3 bytes ("one"), so more than 3 bytes with rows at 2 means part of row 2 has
        // already been written.
        StopWhen inSecondRow([](const TransferReport& r) { return r.rows == 2 && r.bytes > 3; });
        bool cancelled = false;
        if (window) {
            cancelled = SaveBlobsToFiles(run, QStringLiteral("pics"), QStringLiteral("photo"), QStringLiteral("p"),
                                         folder.path(), QStringLiteral("bin"), inSecondRow)
                            .cancelled;
        } else {
            DownloadOptions options;
            options.table = QStringLiteral("pics");
            options.field = QStringLiteral("photo");
            options.folder = folder.path();
            options.prefix = QStringLiteral("p");
            options.extension = QStringLiteral("bin");
            TransferReport report;
            int type = 0;
            // A stop still counts as a completed run; the stop shows only in report.cancelled.
            ASSERT_TRUE(RunDownload(run, options, report, inSecondRow, type));
            cancelled = report.cancelled;
            EXPECT_EQ(report.files, 1);
            // The dropped row's bytes are not counted: files and bytes cover row 1 only.
            EXPECT_EQ(report.bytes, 3);
        }
        EXPECT_TRUE(cancelled) << window;
        EXPECT_EQ(filesIn(folder.path()), (Files{{"p1.bin", "one"}})) << window;
        // The stopped session has been closed, so any further statement on it throws.
        EXPECT_THROW(run.execute(QStringLiteral("SELECT 1")), DbError) << window;
    }
}

// A file that cannot be written ends the window's run there; the command line notes it and goes on.
TEST_F(DownloadTest, AFileFailureStopsTheWindowAndIsNotedByTheCommandLine)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    for (const bool window : {true, false}) {
        QTemporaryDir folder;
        // A folder named p2.bin stands where row 2's file should go, so only that row's write
        // fails.
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("p2.bin"))); // a folder where row 2's file goes
        Connection run;
        run.open(BuildConnectionString(db->login()));
        if (window) {
            EXPECT_THROW(SaveBlobsToFiles(run, QStringLiteral("pics"), QStringLiteral("photo"), QStringLiteral("p"),
                                          folder.path(), QStringLiteral("bin")),
                         FileError);
            EXPECT_EQ(filesIn(folder.path()), (Files{{"p1.bin", "one"}}));
        } else {
            const TransferReport report = runCli(run, QStringLiteral("pics"), QStringLiteral("photo"), folder.path());
            ASSERT_EQ(report.failures.size(), 1);
            // The command line's failure names the row, carries on, and still writes row 3: two
            // files from three rows read.
            EXPECT_EQ(report.failures[0].item, QStringLiteral("row 2"));
            EXPECT_EQ(report.files, 2);
            EXPECT_EQ(report.rows, 3);
            EXPECT_EQ(filesIn(folder.path()), (Files{{"p1.bin", "one"}, {"p3.bin", "three"}}));
        }
    }
}

} // namespace
