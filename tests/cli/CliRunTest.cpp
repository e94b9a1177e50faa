// The command line's engines run in process, where a test can make its stop request at an exact
// point of the run.
#include "AsOrdinaryUser.h"
#include "FileContents.h"
#include "TestServer.h"

#include "base/Cancel.h"
#include "base/TransferObserver.h"
#include "db/ConnectionString.h"
#include "download/DownloadRun.h"
#include "upload/UploadRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Asks for a stop when the report first meets the condition, as a Ctrl-C at that moment would.
class StopWhen : public TransferObserver {
public:
    explicit StopWhen(std::function<bool(const TransferReport&)> condition) : m_condition(std::move(condition)) {}
    void moved(const TransferReport& report) override
    {
        if (m_condition(report))
            Cancel::request();
    }
    bool shouldStop() override { return Cancel::requested(); }

private:
    std::function<bool(const TransferReport&)> m_condition;
};

class CliRunTest : public SessionTest {
protected:
    void TearDown() override { Cancel::requestedFlag = 0; }

    qint64 bytesSent()
    {
        return db->rows(QStringLiteral("SHOW GLOBAL STATUS LIKE 'Bytes_sent'")).value(0).value(1).toLongLong();
    }
    qint64 count(const QString& table)
    {
        return db->value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }

    QTemporaryDir folder;
};

TEST_F(CliRunTest, AStopInsideARowEndsTheDownloadThereAndCutsTheSessionOff)
{
    constexpr qint64 Rows = 40, Size = 4 * 1024 * 1024;
    db->exec(QStringLiteral("CREATE TABLE big (data LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO big SELECT REPEAT('z', %1) FROM seq_1_to_%2").arg(Size).arg(Rows));
    const qint64 sentBefore = bytesSent();
    DownloadOptions options;
    options.table = QStringLiteral("big");
    options.field = QStringLiteral("data");
    options.folder = folder.path();
    TransferReport report;
    StopWhen afterFirstPiece([](const TransferReport& r) { return r.bytes > 0; });
    int type = 0;
    ASSERT_TRUE(RunDownload(session, options, report, afterFirstPiece, type));
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.files, 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    session.close();
    EXPECT_LT(bytesSent() - sentBefore, Rows * Size / 2) << "the server sent the rest of the table";
}

// Where the folder takes no new file, an older file is written in place: a value that fails its
// check never touches it, and a stop lets the value in hand finish rather than cut the file short.
TEST_F(CliRunTest, AnOlderFileWrittenInPlaceIsNeverLeftHalfDone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the older file to another user";
    constexpr qint64 Size = 3 * 1024 * 1024;
    db->exec(QStringLiteral("CREATE TABLE big (data LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO big VALUES (REPEAT('z', %1))").arg(Size));
    // Each read of the view's value differs, so the server's hash never matches the bytes sent.
    db->exec(QStringLiteral("CREATE FUNCTION tick() RETURNS INT NOT DETERMINISTIC "
                            "RETURN (@tick := COALESCE(@tick, 0) + 1)"));
    db->exec(QStringLiteral("CREATE VIEW changing AS SELECT CONCAT(data, tick()) AS data FROM big"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const QByteArray older = QFile::encodeName(folder.filePath(QStringLiteral("1.bin")));
    struct Case {
        const char* table;
        bool verify;
        QByteArray after; // the file's bytes after the run
    };
    for (const Case& c : {Case{"changing", true, "older"}, Case{"big", false, QByteArray(Size, 'z')}}) {
        writeFile(QString::fromUtf8(older), "older");
        ASSERT_EQ(::chown(older.constData(), AsOrdinaryUser::Nobody, AsOrdinaryUser::Nobody), 0);
        DownloadOptions options;
        options.table = QString::fromLatin1(c.table);
        options.field = QStringLiteral("data");
        options.folder = folder.path();
        options.extension = QStringLiteral("bin");
        options.verify = c.verify;
        TransferReport report;
        StopWhen afterFirstPiece([](const TransferReport& r) { return r.bytes > 0; });
        int type = 0;
        {
            const AsOrdinaryUser nobody;
            ASSERT_TRUE(RunDownload(session, options, report, afterFirstPiece, type));
        }
        EXPECT_TRUE(readFile(QString::fromUtf8(older)) == c.after) << c.table;
        Cancel::requestedFlag = 0;
    }
}

TEST_F(CliRunTest, AStopBetweenSmallFilesStoresNoFurtherFile)
{
    db->exec(QStringLiteral("CREATE TABLE target (data LONGBLOB)"));
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths.append(writeFile(folder.filePath(QString::number(i)), "small"));
    TransferReport report;
    StopWhen duringFirstFile([](const TransferReport& r) { return !r.current.isEmpty(); });
    UploadOptions options;
    options.table = QStringLiteral("target");
    options.field = QStringLiteral("data");
    RunUpload(session, options, paths, report, duringFirstFile);
    EXPECT_TRUE(report.cancelled);
    EXPECT_LE(report.rows, 1); // a file of one piece may be stored whole
    session.close();
    EXPECT_EQ(count(QStringLiteral("target")), report.rows);
}

TEST(FolderUploadFilesTest, LeavesOutHiddenNamesAndNamesBeginningWithATilde)
{
    QTemporaryDir folder;
    for (const char* name : {"a", "~b", "c~", ".d", "e~f"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TransferObserver progress;
    const QString base = folder.path() + QLatin1Char('/');
    EXPECT_EQ(FolderUploadFiles(folder.path(), QStringLiteral("*"), false, progress),
              (QStringList{base + "a", base + "c~", base + "e~f"}));
}

} // namespace
