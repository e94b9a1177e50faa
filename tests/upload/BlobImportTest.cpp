#include "TestServer.h"
#include "base/FileError.h"
#include "base/Progress.h"
#include "db/RecordSet.h"
#include "upload/BlobImport.h"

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

} // namespace
