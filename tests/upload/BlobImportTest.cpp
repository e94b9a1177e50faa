#include "upload/BlobImport.h"
#include "TestServer.h"
#include "base/FileError.h"
#include "base/Progress.h"
#include "db/RecordSet.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that someone appends to while it goes in, at the upload's first yield.
class GrowingFile : public Progress {
public:
    explicit GrowingFile(QString path) : m_path(std::move(path)) {}
    void yield() override
    {
        if (m_grown)
            return;
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(QByteArray(5000, 'g'));
        m_grown = true;
    }

private:
    QString m_path;
    bool m_grown = false;
};

class BlobImportTest : public DatabaseTest {};

TEST_F(BlobImportTest, AFileThatChangesWhileItGoesInIsNotStored)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo LONGBLOB)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * ChunkSize, 'a'));
    file.close();
    GrowingFile progress(path);
    EXPECT_THROW(StoreFileAsBlob(db->connection(), QStringLiteral("pics"), QStringLiteral("photo"), path, progress),
                 FileError);
    RecordSet rows = db->connection().execute(QStringLiteral("SELECT COUNT(*) FROM pics"));
    EXPECT_EQ(rows.field(0).value(), QByteArray("0"));
}

// Rewritten with other bytes of the same length: only its time of change tells.
TEST_F(BlobImportTest, AFileRewrittenToTheSameSizeWhileItGoesInIsNotStored)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo LONGBLOB)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rewritten.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * ChunkSize, 'a'));
    file.close();
    bool rewritten = false;
    class Rewrite : public Progress {
    public:
        Rewrite(QString path, bool& done) : m_path(std::move(path)), m_done(done) {}
        void yield() override
        {
            if (m_done)
                return;
            QFile again(m_path);
            ASSERT_TRUE(again.open(QIODevice::ReadWrite));
            again.write(QByteArray(3 * ChunkSize, 'b'));
            // The system's clock may not have moved on since the first write.
            ASSERT_TRUE(again.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
            m_done = true;
        }

    private:
        QString m_path;
        bool& m_done;
    } progress(path, rewritten);
    EXPECT_THROW(StoreFileAsBlob(db->connection(), QStringLiteral("pics"), QStringLiteral("photo"), path, progress),
                 FileError);
    EXPECT_TRUE(rewritten);
    RecordSet rows = db->connection().execute(QStringLiteral("SELECT COUNT(*) FROM pics"));
    EXPECT_EQ(rows.field(0).value(), QByteArray("0"));
}

} // namespace
