#include "upload/BlobImport.h"
#include "FileContents.h"
#include "TestServer.h"
#include "base/FileError.h"
#include "base/TransferObserver.h"
#include "db/ConnectionString.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Someone changes the file the first time the upload asks whether to stop, in one of two ways.
enum class Change { Append, RewriteSameSize };

class ChangingFile : public TransferObserver {
public:
    ChangingFile(QString path, Change change) : m_path(std::move(path)), m_change(change) {}
    bool shouldStop() override
    {
        if (!m_changed)
            change();
        return false;
    }
    bool changed() const { return m_changed; }

private:
    void change()
    {
        QFile file(m_path);
        if (m_change == Change::Append) {
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(5000, 'g'));
        } else {
            // Other bytes of the same length: only its time of change tells. The system's clock
            // may not have moved on since the first write.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.write(QByteArray(3 * ChunkSize, 'b'));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        }
        m_changed = true;
    }

    QString m_path;
    Change m_change;
    bool m_changed = false;
};

class BlobImportTest : public DatabaseTest {};

TEST_F(BlobImportTest, AFileThatChangesWhileItGoesInIsNotStored)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo LONGBLOB)"));
    for (const Change change : {Change::Append, Change::RewriteSameSize}) {
        SCOPED_TRACE(int(change));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("changing.bin"));
        writeFile(path, QByteArray(3 * ChunkSize, 'a'));
        ChangingFile progress(path, change);
        EXPECT_THROW(StoreFileAsBlob(db->connection(), QStringLiteral("pics"), QStringLiteral("photo"), path, progress),
                     FileError);
        EXPECT_TRUE(progress.changed());
        EXPECT_EQ(db->value(QStringLiteral("SELECT COUNT(*) FROM pics")), QByteArray("0"));
    }
}

// Where the server starts each session with autocommit off, a row never committed would be
// dropped at logout: the session that stores it commits it all the same.
TEST_F(BlobImportTest, ARowStaysWhereSessionsStartWithAutocommitOff)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo LONGBLOB) ENGINE=InnoDB"));
    db->exec(QStringLiteral("SET GLOBAL autocommit = 0"));
    struct Restore {
        ScratchDatabase& db;
        ~Restore() { db.exec(QStringLiteral("SET GLOBAL autocommit = 1")); }
    } restore{*db};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.jpg"));
    writeFile(path, "picture");
    {
        Connection session;
        session.open(BuildConnectionString(db->login()));
        TransferObserver quiet;
        StoreFileAsBlob(session, QStringLiteral("pics"), QStringLiteral("photo"), path, quiet);
    }
    EXPECT_EQ(db->value(QStringLiteral("SELECT photo FROM pics")), QByteArray("picture"));
}

} // namespace
