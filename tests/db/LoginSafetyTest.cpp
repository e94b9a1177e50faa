/*
 * Checks that login values cannot smuggle options into the client library, get cut short, or
 * change on the way to the server. LoginCheck::requireServerName and port handling are tested
 * without a server; the remaining cases run against the DatabaseTest scratch database. Effects are
 * then checked through its connection: tables that should never appear, the current user and
 * database, and the host a session is seen from.
 */
#include "TestServer.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/LoginCheck.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

namespace {

// Returns the first column of the first row as text, or an empty string when there is no row; for
// example, COUNT(*) gives "0".
QString scalar(Connection& connection, const QString& sql)
{
    RecordSet records = connection.execute(sql);
    return records.eof() ? QString() : QString::fromUtf8(records.field(0).value());
}

TEST(LoginCheckTest, OnlyHostNamesAndAddressesReachTheLibraryAsAServer)
{
    // The NUL comes right after a valid address, so a reader that stopped at it would see plain
    // 127.0.0.1. The whole text must be refused instead.
    const QString nul = QStringLiteral("127.0.0.1") + QChar(0) + QStringLiteral(";init-command=x");
    // Refused shapes include option separators, a URL scheme, a leading blank, an inner blank,
    // markup, a non-ASCII label, a leading hyphen, and a zone id followed by junk.
    for (const QString& refused :
         {QStringLiteral("x;init-command=CREATE TABLE db.t (i INT)"),
          QStringLiteral("127.0.0.1;plugin-dir=/tmp/x;default-auth=y"), QStringLiteral("nosuchhost;PORT=3307"),
          QStringLiteral("host=other"), QStringLiteral("replication://127.0.0.1"), QStringLiteral(" localhost"),
          QStringLiteral("a b"), QStringLiteral("fe80::1%x;y=z"), QStringLiteral("<b>host</b>"),
          QStringLiteral("späť.example"), QStringLiteral("-lead.example"), nul})
        EXPECT_THROW(LoginCheck::requireServerName(refused), DbError) << refused.toStdString();
    // Accepted shapes are empty, plain names, a trailing dot, underscores and hyphens, IPv4, and
    // IPv6 with or without a zone id.
    for (const QString& taken :
         {QString(), QStringLiteral("localhost"), QStringLiteral("db.example.com"), QStringLiteral("example.com."),
          QStringLiteral("my_host-1"), QStringLiteral("127.0.0.1"), QStringLiteral("::1"),
          QStringLiteral("fe80::1%eth0"), QStringLiteral("2001:db8::7")})
        EXPECT_NO_THROW(LoginCheck::requireServerName(taken)) << taken.toStdString();
}

TEST(LoginCheckTest, APortThatIsNotANumberIsRefusedNotReplaced)
{
    // "33o6" holds a letter o, 70000 is above 65535, and -1 is negative. Each must fail with a
    // message naming it, rather than falling back to another port.
    for (const QString& port : {QStringLiteral("33o6"), QStringLiteral("70000"), QStringLiteral("-1")}) {
        LoginValues login = TestServer::login();
        login.port = port;
        Connection connection;
        try {
            connection.open(BuildConnectionString(login));
            ADD_FAILURE() << "connected with port " << port.toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(port)) << e.what();
        }
    }
}

class LoginSafetyTest : public DatabaseTest {};

TEST_F(LoginSafetyTest, AServerNameWithOptionsRunsNothingAndFailsAsAnUnknownHost)
{
    LoginValues login = db->login();
    login.server = QStringLiteral("%1;init-command=CREATE TABLE %2.injected (i INT)").arg(login.server, db->name());
    Connection connection;
    try {
        connection.open(BuildConnectionString(login));
        ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
        // The whole text is treated as one host name, which is why it is unknown.
        EXPECT_EQ(e.number(), 2005u);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unknown server host"))) << e.what();
    }
    // No table in the scratch database shows the init-command never ran.
    EXPECT_EQ(
        scalar(
            db->connection(),
            QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = '%1'").arg(db->name())),
        QStringLiteral("0"));
}

// A user and a database whose names hold every character that needs care in a connection
// string, with blanks at the ends where the server allows them.
TEST_F(LoginSafetyTest, EveryLoginValueReachesTheServerAsTyped)
{
    // Blanks at both ends, plus ";", braces and "=", all of which a connection string must quote.
    const QString user = QStringLiteral(" u;{s}=r ");
    const QString password = QStringLiteral(" p}w;{=d ");
    const QString database = db->name() + QStringLiteral(";{d}=b");
    // The accounts exist for both hosts, so the login matches whichever host the server sees.
    for (const char* host : {"%", "localhost"})
        db->exec(QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3'").arg(user, QLatin1String(host), password));
    // quoteName keeps the punctuation part of the database name in the statement.
    db->exec(QStringLiteral("CREATE DATABASE %1").arg(quoteName(database)));
    for (const char* host : {"%", "localhost"})
        db->exec(QStringLiteral("GRANT ALL ON %1.* TO '%2'@'%3'").arg(quoteName(database), user, QLatin1String(host)));
    LoginValues login = db->login();
    login.user = user;
    login.password = password;
    login.database = database;
    // Blanks around the port are accepted, unlike the leading blank refused in a server name
    // above.
    login.port = QStringLiteral(" ") + login.port + QStringLiteral(" ");
    {
        Connection connection;
        connection.open(BuildConnectionString(login));
        EXPECT_EQ(scalar(connection, QStringLiteral("SELECT DATABASE()")), database);
        EXPECT_TRUE(scalar(connection, QStringLiteral("SELECT USER()")).startsWith(user + QLatin1Char('@')));
    }
    db->exec(QStringLiteral("DROP DATABASE %1").arg(quoteName(database)));
    for (const char* host : {"%", "localhost"})
        db->exec(QStringLiteral("DROP USER '%1'@'%2'").arg(user, QLatin1String(host)));
}

// The library would read each value only up to the NUL: a right password followed by a NUL and
// anything would let the user in.
TEST_F(LoginSafetyTest, ALoginValueWithANulIsRefusedNotCutShort)
{
    const QString tail = QChar(0) + QStringLiteral("anything");
    // Pointers to members let one loop add the tail to each field in turn, with the words the
    // message must use for it.
    for (const auto& [value, what] : {std::pair<QString LoginValues::*, QString>{&LoginValues::user, "user name"},
                                      {&LoginValues::password, "password"},
                                      {&LoginValues::database, "database name"}}) {
        LoginValues login = db->login();
        login.*value += tail;
        Connection connection;
        try {
            connection.open(BuildConnectionString(login));
            ADD_FAILURE() << "logged in with a NUL in the " << what.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The %1 holds a NUL character, which no server accepts.").arg(what));
        }
    }
}

// "localhost" with the default port or none is the local socket; with another port it is
// another server on this machine, reached over TCP. The test server has both.
TEST_F(LoginSafetyTest, LocalhostWithAnotherPortGoesOverTcp)
{
    const QString testPort = db->login().port;
    // With the default port, testPort and "3306" would be the same case.
    if (testPort == QLatin1String("3306"))
        GTEST_SKIP() << "the test server listens on the default port";
    for (const auto& [port, overTcp] :
         {std::pair<QString, bool>{testPort, true}, {QString(), false}, {"3306", false}}) {
        LoginValues login = db->login();
        login.server = QStringLiteral("localhost");
        login.port = port;
        Connection connection;
        connection.open(BuildConnectionString(login));
        // The server shows a TCP client as host:port, a socket client as its bare host.
        const QString client = scalar(
            connection, QStringLiteral("SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()"));
        EXPECT_EQ(client.contains(QLatin1Char(':')), overTcp)
            << "port \"" << port.toStdString() << "\": " << client.toStdString();
    }
}

TEST_F(LoginSafetyTest, ALostConnectionIsReportedInTheLibrarysWords)
{
    db->exec(QStringLiteral("CREATE TABLE big (v LONGBLOB)"));
    // 200 rows of 65536 bytes, so reading is still under way when the session is killed.
    db->exec(QStringLiteral("INSERT INTO big SELECT REPEAT('v', 65536) FROM seq_1_to_200"));
    Connection reader;
    reader.open(BuildConnectionString(db->login()));
    // The id is read through reader itself so the right session is killed.
    const QString id = scalar(reader, QStringLiteral("SELECT CONNECTION_ID()"));
    RecordSet rows;
    rows.open(QStringLiteral("SELECT v FROM big"), reader);
    ASSERT_FALSE(rows.eof());
    // The kill goes through the fixture's own connection, not through reader.
    db->exec(QStringLiteral("KILL CONNECTION ") + id);
    try {
        while (!rows.eof())
            rows.moveNext();
        ADD_FAILURE() << "read every row of a killed session";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        // A lost session must still yield both words and a non-zero number.
        EXPECT_NE(e.number(), 0u);
    }
}

} // namespace
