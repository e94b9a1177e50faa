/*
 * Checks that SqlName quoting carries awkward names through Schema listing, RunUpload and
 * RunDownload, and that a name holding a NUL is refused rather than read as a shorter one. The
 * fixture adds a scalar helper over the scratch database's connection.
 */
#include "db/SqlName.h"
#include "TestServer.h"
#include "base/TransferObserver.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "download/DownloadRun.h"
#include "schema/Schema.h"
#include "upload/UploadRun.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class SqlNameTest : public DatabaseTest {
protected:
    // Returns the raw bytes of the first column of the first row, or an empty array when there is
    // no row.
    QByteArray scalar(const QString& sql)
    {
        RecordSet row = db->connection().execute(sql);
        return row.eof() ? QByteArray() : row.field(0).value();
    }
};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A marker rather than an empty array, so a missing file can never equal an expected value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not there>");
}

// Each name is the table's, its value field's and, with a mark added, its key's and name column's:
// a table is listed, uploaded into (verified through its key) and downloaded from (verified,
// files named from a column), so that every statement carries it.
TEST_F(SqlNameTest, AnyNameTheServerHoldsWorksThroughListingUploadAndDownload)
{
    // Backquotes are doubled inside the quoting; for example, "``" becomes six backquotes.
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("back`quote"), QStringLiteral("`back``quote`")},
        {QStringLiteral("``"), QStringLiteral("``````")},
        {QStringLiteral("my pictures"), QStringLiteral("`my pictures`")},
        {QStringLiteral("shop.pictures"), QStringLiteral("`shop.pictures`")},
        {QStringLiteral("Größe 写真"), QStringLiteral("`Größe 写真`")},
        {QStringLiteral("select"), QStringLiteral("`select`")},
        {QStringLiteral("it's \"%1\" \\"), QStringLiteral("`it's \"%1\" \\`")},
    };
    for (const auto& [name, quoted] : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(SqlName(name).quoted(), quoted);
        // The "#" and "$" marks give the key and name column distinct names that keep every
        // character of the original name.
        const QString key = name + QStringLiteral("#");
        const QString nameColumn = name + QStringLiteral("$");
        db->exec(QStringLiteral("CREATE TABLE %1 (%2 INT AUTO_INCREMENT PRIMARY KEY, %3 LONGBLOB, %4 VARCHAR(20))")
                     .arg(SqlName(name).quoted(), SqlName(key).quoted(), SqlName(name).quoted(),
                          SqlName(nameColumn).quoted()));

        EXPECT_TRUE(Schema::tableNames(db->connection()).contains(name));
        // Field names come back in the order CREATE TABLE gave them.
        EXPECT_EQ(Schema::fieldNames(db->connection(), name), (QStringList{key, name, nameColumn}));

        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source"));
        // Ends with a NUL and 0xFF so the value is binary rather than text.
        const QByteArray bytes = QByteArray("value of ") + name.toUtf8() + QByteArray("\0\xff", 2);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        TransferReport sent;
        TransferObserver watcher;
        // The table and field are both name; with the flag set, the report counts one verified
        // file.
        RunUpload(db->connection(), UploadOptions{name, name, true}, {source}, sent, watcher);
        EXPECT_EQ(sent.verified, 1);
        EXPECT_TRUE(sent.failures.isEmpty()) << sent.failures.value(0).reason.toStdString();
        // Setting the name column to 'named' makes the downloaded file named.bin, through nameFrom
        // and the extension.
        db->exec(
            QStringLiteral("UPDATE %1 SET %2 = 'named'").arg(SqlName(name).quoted(), SqlName(nameColumn).quoted()));

        DownloadOptions options;
        options.table = name;
        options.field = name;
        options.folder = dir.path();
        options.extension = QStringLiteral("bin");
        options.nameFrom = nameColumn;
        options.verify = true;
        TransferReport received;
        int type = 0;
        ASSERT_TRUE(RunDownload(db->connection(), options, received, watcher, type));
        EXPECT_EQ(received.verified, 1);
        EXPECT_EQ(readFile(dir.filePath(QStringLiteral("named.bin"))), bytes);
    }
}

// The server holds no name with a NUL in it, and does not read such a name as a shorter one: the
// statement ends at the NUL, inside the quoted name, and is refused.
TEST_F(SqlNameTest, ANameWithANulIsRefusedAndNeverTakenForAnother)
{
    // Table and column are both "a", so a name cut at the NUL would land on a real one.
    db->exec(QStringLiteral("CREATE TABLE a (id INT AUTO_INCREMENT PRIMARY KEY, a LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO a (a) VALUES ('kept')"));
    const QString nul = QStringLiteral("a") + QChar(0);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("new") == 3);
    file.close();

    EXPECT_THROW(Schema::fieldNames(db->connection(), nul), DbError);
    // The NUL is tried once in the table name and once in the field name.
    for (const auto& [table, field] : {std::pair{nul, QStringLiteral("a")}, std::pair{QStringLiteral("a"), nul}}) {
        TransferReport sent;
        TransferObserver watcher;
        RunUpload(db->connection(), UploadOptions{table, field, false}, {source}, sent, watcher);
        // The upload records one failure instead of throwing, and counts no file.
        EXPECT_EQ(sent.files, 0);
        EXPECT_EQ(sent.failures.size(), 1);
        DownloadOptions options;
        options.table = table;
        options.field = field;
        options.folder = dir.path();
        TransferReport received;
        int type = 0;
        EXPECT_THROW(RunDownload(db->connection(), options, received, watcher, type), DbError);
        EXPECT_EQ(received.files, 0);
    }
    // The row still reads "kept", so neither run wrote into or replaced it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(a) FROM a")), QByteArray("kept"));
}

} // namespace
