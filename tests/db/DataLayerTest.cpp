/*
 * Runs the data layer against a scratch database from DatabaseTest and checks how RecordSet,
 * RowReader, Stream and Connection behave. RecordSet is opened on a statement and a connection,
 * reads rows through eof and moveNext, and adds rows through addNew, appended chunks and update.
 * RowReader reads stored values back, and Stream writes them to files, so values can be compared
 * byte for byte with what went in. Failures arrive as DbError, carrying the words and number of
 * the server or the library. The ConnectionTest cases need no scratch database: they open a
 * Connection from a connection string and check how it is refused.
 */
#include "BytePattern.h"
#include "FileContents.h"
#include "TestServer.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Handles.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "db/StatementError.h"
#include "db/Stream.h"

#include <QTemporaryDir>

namespace {

// Adds nothing to DatabaseTest, which supplies db and its connection.
class DataLayerTest : public DatabaseTest {};

TEST_F(DataLayerTest, ReportsTypeNumbersForEachColumnType)
{
    // Each pair is a column definition and the type number its field must report. Several
    // definitions share a number; for example, all four blob sizes give 205. The grouping is
    // therefore pinned down as well as the values.
    const QList<std::pair<QString, int>> columns{
        {"TINYBLOB", 205},
        {"BLOB", 205},
        {"MEDIUMBLOB", 205},
        {"LONGBLOB", 205},
        {"VARBINARY(20)", 204},
        {"BINARY(4)", 128},
        {"BIT(8)", 128},
        {"TINYTEXT", 201},
        {"TEXT", 201},
        {"MEDIUMTEXT", 201},
        {"LONGTEXT", 201},
        {"JSON", 201},
        {"VARCHAR(20)", 200},
        {"CHAR(3)", 129},
        {"ENUM('a','b')", 129},
        {"SET('a','b')", 129},
        {"TINYINT", 16},
        {"TINYINT UNSIGNED", 17},
        {"SMALLINT", 2},
        {"YEAR", 2},
        {"SMALLINT UNSIGNED", 18},
        {"MEDIUMINT", 3},
        {"INT", 3},
        {"INT UNSIGNED", 19},
        {"BIGINT", 20},
        {"BIGINT UNSIGNED", 21},
        {"FLOAT", 4},
        {"DOUBLE", 5},
        {"DECIMAL(10,2)", 131},
        {"DATE", 133},
        {"TIME", 134},
        {"DATETIME", 135},
        {"TIMESTAMP NULL", 135},
        {"BIT(1)", 11},
        {"GEOMETRY", 205},
        {"POINT", 205},
    };
    QStringList definitions;
    // Columns are named by position, so field i matches pair i; for example, i = 5 gives "c5
    // BINARY(4)".
    for (int i = 0; i < columns.size(); ++i)
        definitions.append(QStringLiteral("c%1 %2").arg(i).arg(columns[i].first));
    db->exec(QStringLiteral("CREATE TABLE t (%1)").arg(definitions.join(QLatin1String(", "))));

    RecordSet records;
    records.open(QStringLiteral("SELECT * FROM t"), db->connection());
    // The count is asserted first so the loop below never asks for a field past the end.
    ASSERT_EQ(records.fieldCount(), columns.size());
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(records.field(i).type(), columns[i].second) << columns[i].first.toStdString();
}

TEST_F(DataLayerTest, ValuesGoInByChunksAndComeOutByStreamByteForByte)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, photo LONGBLOB)"));
    // Covers an empty value, one byte, and sizes either side of 10240. 25000 bytes go in as chunks
    // of 7000, 7000, 7000 and 4000.
    const QList<qint64> sizes{0, 1, 10239, 10240, 25000};
    for (qint64 size : sizes) {
        RecordSet adding;
        // The record set holds only photo, so update writes that column, and AUTO_INCREMENT fills
        // id.
        adding.open(QStringLiteral("Select photo FROM pics"), db->connection());
        adding.addNew();
        const QByteArray bytes = patterned(size);
        // For size 0 the loop never runs and nothing is appended, yet the row must still read back
        // as not null.
        for (qint64 at = 0; at < size; at += 7000)
            adding.field(0).appendChunk(bytes.mid(at, 7000));
        adding.update();
    }

    QTemporaryDir out;
    // Ordering by id returns rows in insert order, so row i pairs with sizes[i].
    RowReader reading(db->connection(), QStringLiteral("SELECT photo FROM pics ORDER BY id"));
    Stream stream;
    int row = 0;
    for (; reading.next(); ++row) {
        ASSERT_LT(row, sizes.size());
        const QString path = out.filePath(QString::number(row));
        // The stream is reopened for each row so each file gets only that row's bytes.
        stream.open();
        stream.write(reading.value(0));
        stream.saveToFile(path, Stream::SaveCreateOverWrite);
        stream.close();
        EXPECT_EQ(readFile(path), patterned(sizes[row])) << "size " << sizes[row];
        EXPECT_FALSE(reading.isNull(0));
    }
    // next() returning false ends the loop, so this catches rows that never came back.
    EXPECT_EQ(row, sizes.size());
}

TEST_F(DataLayerTest, NullValuesReadAsNull)
{
    db->exec(QStringLiteral("CREATE TABLE t (v BLOB)"));
    // Puts a NULL and an empty string side by side; they must stay distinct.
    db->exec(QStringLiteral("INSERT INTO t VALUES (NULL), ('')"));
    RecordSet records;
    records.open(QStringLiteral("SELECT v FROM t"), db->connection());
    ASSERT_FALSE(records.eof());
    EXPECT_TRUE(records.field(0).isNull());
    records.moveNext();
    EXPECT_FALSE(records.field(0).isNull());
    EXPECT_EQ(records.field(0).size(), 0);
    records.moveNext();
    EXPECT_TRUE(records.eof());
    // Moving past the end throws instead of staying at eof.
    EXPECT_THROW(records.moveNext(), DbError);
}

TEST_F(DataLayerTest, ARefusedStatementRaisesTheServersMessage)
{
    RecordSet records;
    try {
        records.open(QStringLiteral("SELECT nothing FROM missing_table"), db->connection());
        FAIL() << "the statement was accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("missing_table"))) << e.what();
        // The server's error number must come through exactly, not only its text.
        EXPECT_EQ(e.number(), 1146u);
    }
}

// The library keeps some failures of a statement to the statement alone; the session then has
// nothing to say.
TEST_F(DataLayerTest, AStatementsOwnFailureIsReportedInItsOwnWords)
{
    // Drops to the raw client library handle so that a statement can fail on its own, outside
    // RecordSet.
    MYSQL* mysql = db->connection().handle();
    StmtPtr statement(mysql_stmt_init(mysql));
    const char sql[] = "SELECT ?";
    // sizeof sql - 1 leaves out the terminating NUL.
    ASSERT_EQ(mysql_stmt_prepare(statement.get(), sql, sizeof sql - 1), 0) << mysql_stmt_error(statement.get());
    ASSERT_NE(mysql_stmt_execute(statement.get()), 0); // no value bound to its parameter
    const DbError error = statementError(statement.get(), mysql);
    // Matching mysql_stmt_error shows that the words come from the statement handle, not from the
    // session.
    EXPECT_EQ(error.message(), QString::fromUtf8(mysql_stmt_error(statement.get())));
    EXPECT_EQ(error.number(), 2031u);
}

TEST_F(DataLayerTest, ARowRefusedByTheServerIsNotWritten)
{
    db->exec(QStringLiteral("CREATE TABLE t (photo BLOB, needed INT NOT NULL)"));
    // Strict mode turns the missing NOT NULL value into an error, so update must fail.
    db->exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'"));
    RecordSet adding;
    adding.open(QStringLiteral("SELECT photo FROM t"), db->connection());
    adding.addNew();
    adding.field(0).appendChunk(QByteArray("abc"));
    EXPECT_THROW(adding.update(), DbError);
    // A count of "0" shows that the refused row left nothing behind after the throw.
    EXPECT_EQ(db->value(QStringLiteral("SELECT COUNT(*) FROM t")), QByteArray("0"));
}

TEST_F(DataLayerTest, ExecuteListsTablesByName)
{
    // Backquoted names with a blank and with non-ASCII letters must come back intact as UTF-8.
    db->exec(QStringLiteral("CREATE TABLE `with blank` (a INT)"));
    db->exec(QStringLiteral("CREATE TABLE `späť` (a INT)"));
    RecordSet tables = db->connection().execute(QStringLiteral("SHOW TABLES;"));
    QStringList names;
    for (; !tables.eof(); tables.moveNext())
        names.append(QString::fromUtf8(tables.field(0).value()));
    // The order of SHOW TABLES is not relied on.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("späť"), QStringLiteral("with blank")}));
}

TEST(ConnectionTest, OpenFailsWithTheLibrarysMessage)
{
    Connection connection;
    // The last value is port 1, where the test expects no server.
    LoginValues login{QStringLiteral("127.0.0.1"), QStringLiteral("u"), QString(), QString(), QStringLiteral("1")};
    try {
        connection.open(BuildConnectionString(login));
        FAIL() << "connected to port 1";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(connection.isOpen());
    // close throwing shows that the failed open left no half-open connection.
    EXPECT_THROW(connection.close(), DbError);
}

TEST(ConnectionTest, AnUnknownDriverIsRefusedByName)
{
    Connection connection;
    try {
        // The driver is not one the connection accepts, and the message must name it.
        connection.open(QStringLiteral("DRIVER={SQL Server};SERVER=localhost;"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("SQL Server"))) << e.what();
    }
}

TEST(ConnectionTest, ThePasswordReachesTheServerWhateverItHolds)
{
    REQUIRE_TEST_SERVER();
    // The test account's password holds ";", "=", braces and a trailing blank.
    Connection connection;
    EXPECT_NO_THROW(connection.open(BuildConnectionString(TestServer::login())));
    LoginValues wrong = TestServer::login();
    // One extra character must be refused, so the password reaches the server unaltered.
    wrong.password += QStringLiteral("x");
    Connection refused;
    EXPECT_THROW(refused.open(BuildConnectionString(wrong)), DbError);
}

} // namespace
