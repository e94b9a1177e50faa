#pragma once

#include "QtPrinting.h"
#include "base/LoginValues.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

// The throwaway server that scripts/test starts, described by environment variables:
// FERROWIND_TEST_HOST, FERROWIND_TEST_PORT, FERROWIND_TEST_USER, FERROWIND_TEST_PASSWORD.
// Without them database tests skip, unless FERROWIND_TEST_REQUIRE_DB is set: then they fail.
namespace TestServer {

bool available();
LoginValues login(const QString& database = QString());

} // namespace TestServer

// The second server of scripts/test, which takes encrypted sessions only: FERROWIND_TLS_TEST_PORT,
// FERROWIND_TLS_TEST_SOCKET, FERROWIND_TLS_TEST_USER and FERROWIND_TLS_TEST_PASSWORD (an account
// created REQUIRE SSL),
// FERROWIND_TLS_TEST_CA (the CA that signed its certificate, made for "localhost" alone) and
// FERROWIND_TLS_TEST_WRONG_CA (an unrelated CA).
namespace TlsServer {

bool available();
// "localhost" and the server's TCP port: the name its certificate carries.
LoginValues login(const QString& database = QString());
QString socket();
QString ca();
QString wrongCa();

} // namespace TlsServer

// A database of its own for one test, dropped afterwards; on the TLS server when given its login.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const LoginValues& server = TestServer::login());
    ~ScratchDatabase();
    const QString& name() const { return m_name; }
    LoginValues login() const
    {
        LoginValues values = m_server;
        values.database = m_name;
        return values;
    }
    // Runs a statement in the scratch database as a plain query, beside the program's data layer
    // rather than through it: the tests' own statements do not lean on what they test, and take
    // what the data layer cannot prepare (CREATE TRIGGER). Throws DbError with the server's words.
    void exec(const QString& sql);
    // The rows a plain query gives, each value as the server sent it; NULL is a null QByteArray.
    QList<QByteArrayList> rows(const QString& sql);
    // The first value of each row.
    QByteArrayList column(const QString& sql);
    // The first value of the first row (null when there is no row).
    QByteArray value(const QString& sql);
    Connection& connection() { return m_connection; }

private:
    LoginValues m_server;
    QString m_name;
    Connection m_connection;
};

// Skips (or fails, under scripts/test) a test when no server is described.
#define REQUIRE_TEST_SERVER()                                                                                          \
    do {                                                                                                               \
        if (!TestServer::available()) {                                                                                \
            if (!qEnvironmentVariableIsEmpty("FERROWIND_TEST_REQUIRE_DB"))                                             \
                FAIL() << "FERROWIND_TEST_* do not describe a server";                                                 \
            GTEST_SKIP() << "no test server (set FERROWIND_TEST_HOST and friends)";                                    \
        }                                                                                                              \
    } while (0)

// The same for the TLS server.
#define REQUIRE_TLS_TEST_SERVER()                                                                                      \
    do {                                                                                                               \
        if (!TlsServer::available()) {                                                                                 \
            if (!qEnvironmentVariableIsEmpty("FERROWIND_TEST_REQUIRE_DB"))                                             \
                FAIL() << "FERROWIND_TLS_TEST_* do not describe a server";                                             \
            GTEST_SKIP() << "no TLS test server (set FERROWIND_TLS_TEST_PORT and friends)";                            \
        }                                                                                                              \
    } while (0)

// A fixture with a scratch database ready.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        db = std::make_unique<ScratchDatabase>();
    }
    std::unique_ptr<ScratchDatabase> db;
};

// The same, with a session of the program's own open on the scratch database, for engines to run on.
class SessionTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        if (db)
            session.open(BuildConnectionString(db->login()));
    }
    Connection session;
};
