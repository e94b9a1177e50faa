// The ways a server authenticates a login, and the refusals whose message says what to do.
#include "AsOrdinaryUser.h"
#include "TestAccount.h"
#include "TestServer.h"
#include "db/ConnectionString.h"
#include "db/LoginFailure.h"
#include "db/RecordSet.h"

#include <optional>
#include <pwd.h>

namespace {

class LoginMethodsTest : public DatabaseTest {};

// The server refuses an expired password at the login itself for as long as this lives, and goes
// back to its own setting after.
class ExpiredPasswordsDisconnect {
public:
    explicit ExpiredPasswordsDisconnect(ScratchDatabase& db)
        : m_db(db), m_was(db.value(QStringLiteral("SELECT @@GLOBAL.disconnect_on_expired_password")))
    {
        m_db.exec(QStringLiteral("SET GLOBAL disconnect_on_expired_password = ON"));
    }
    ~ExpiredPasswordsDisconnect()
    {
        try {
            m_db.exec(QStringLiteral("SET GLOBAL disconnect_on_expired_password = ") + QString::fromLatin1(m_was));
        } catch (const DbError& e) {
            ADD_FAILURE() << "the server's setting stays changed: " << e.what();
        }
    }
    ExpiredPasswordsDisconnect(const ExpiredPasswordsDisconnect&) = delete;
    ExpiredPasswordsDisconnect& operator=(const ExpiredPasswordsDisconnect&) = delete;

private:
    ScratchDatabase& m_db;
    QByteArray m_was;
};

QString currentUser(Connection& connection)
{
    RecordSet records = connection.execute(QStringLiteral("SELECT CURRENT_USER()"));
    return records.eof() ? QString() : QString::fromUtf8(records.field(0).value());
}

// This process's user, as the server names the other end of its local socket.
QString processUser()
{
    const passwd* user = getpwuid(geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// An account of each method logs in through the data layer. unix_socket takes the process's user
// over the local socket (MYSQL_UNIX_PORT) with no password; as root the test runs as "nobody",
// whose account is the test's own, where root's belongs to the server.
TEST_F(LoginMethodsTest, EachMethodLogsIn)
{
    struct Method {
        const char* name;
        QString how;      // the rest of CREATE USER
        QString password; // what the login window would hold
        bool overSocket;
    };
    const QList<Method> methods{
        {"mysql_native_password", "IDENTIFIED VIA mysql_native_password USING PASSWORD('n;t{v}e')", "n;t{v}e", false},
        {"ed25519", "IDENTIFIED VIA ed25519 USING PASSWORD('e;2{5}519')", "e;2{5}519", false},
        {"unix_socket", "IDENTIFIED VIA unix_socket", "", true},
    };
    for (const Method& method : methods) {
        std::optional<AsOrdinaryUser> ordinary;
        if (method.overSocket) {
            ordinary.emplace();
            ASSERT_NE(geteuid(), 0u) << "root's account belongs to the server";
        }
        const QString user = method.overSocket ? processUser() : QStringLiteral("fw_") + QLatin1String(method.name);
        const QString host = method.overSocket ? QStringLiteral("localhost") : QStringLiteral("%");
        const TestAccount account(*db, user, host, method.how);
        LoginValues login = TestServer::login(db->name());
        login.user = user;
        login.password = method.password;
        if (method.overSocket) {
            ASSERT_FALSE(qEnvironmentVariableIsEmpty("MYSQL_UNIX_PORT"));
            login.server = QStringLiteral("localhost");
            login.port.clear();
        }
        Connection connection;
        try {
            connection.open(BuildConnectionString(login));
            ordinary.reset();
            EXPECT_EQ(currentUser(connection), user + QLatin1Char('@') + host) << method.name;
        } catch (const DbError& e) {
            ADD_FAILURE() << method.name << ": " << e.what();
        }
    }
}

// A refusal the library's words leave unexplained carries a hint after them; others carry none.
TEST_F(LoginMethodsTest, ARefusalSaysWhyWhereTheLibrarysWordsDoNot)
{
    struct Refusal {
        const char* what;
        QString how; // the rest of CREATE USER; the login's password is "pw"
        bool askTls;
        bool disconnectExpired; // the server refuses an expired password at the login itself
        unsigned number;
        QString words; // the library's or the server's, at the start of the message
        QString hint;  // in the hint; empty: no hint
    };
    const QList<Refusal> refusals{
        {"expired password", "IDENTIFIED BY 'pw' PASSWORD EXPIRE", true, false, 1820,
         "You must SET PASSWORD before executing this statement", "password of this account has expired"},
        {"expired password, refused at the login", "IDENTIFIED BY 'pw' PASSWORD EXPIRE", true, true, 1862,
         "Your password has expired.", "password of this account has expired"},
        {"plain session, account requires TLS", "IDENTIFIED BY 'pw' REQUIRE SSL", false, false, 1045,
         "Access denied for user", "This session was not encrypted, as asked"},
        {"wrong password", "IDENTIFIED BY 'other'", true, false, 1045, "Access denied for user", ""},
    };
    for (const Refusal& refusal : refusals) {
        const TestAccount account(*db, QStringLiteral("fw_refused"), QStringLiteral("%"), refusal.how);
        std::optional<ExpiredPasswordsDisconnect> disconnect;
        if (refusal.disconnectExpired)
            disconnect.emplace(*db);
        LoginValues login = TestServer::login(db->name());
        login.user = QStringLiteral("fw_refused");
        login.password = QStringLiteral("pw");
        TlsSettings tls;
        tls.ask = refusal.askTls;
        Connection connection;
        connection.setTls(tls);
        try {
            connection.open(BuildConnectionString(login));
            ADD_FAILURE() << refusal.what << ": logged in";
        } catch (const LoginFailed& e) {
            EXPECT_EQ(e.number(), refusal.number) << refusal.what << ": " << e.what();
            EXPECT_TRUE(e.message().startsWith(refusal.words)) << refusal.what << ": " << e.what();
            if (refusal.hint.isEmpty()) {
                EXPECT_EQ(e.hint(), QString()) << refusal.what;
                EXPECT_FALSE(e.message().contains(QLatin1Char('\n'))) << refusal.what << ": " << e.what();
            } else {
                EXPECT_TRUE(e.hint().contains(refusal.hint)) << refusal.what << ": " << e.what();
                EXPECT_TRUE(e.message().endsWith(QLatin1Char('\n') + e.hint())) << refusal.what << ": " << e.what();
            }
        } catch (const DbError& e) {
            ADD_FAILURE() << refusal.what << ": refused without the login's failure: " << e.what();
        }
    }
}

} // namespace
