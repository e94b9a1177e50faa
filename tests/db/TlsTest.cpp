#include "TestServer.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"

namespace {

// One login to one of the two servers of scripts/test: the one that takes encrypted sessions only
// (as the account created REQUIRE SSL) or the one without TLS.
struct Case {
    const char* what;
    bool requiring; // the TLS server; otherwise the one without TLS
    QString host;   // empty: the server's own name ("localhost" over TCP for the TLS server)
    bool socket;    // through the TLS server's local socket
    bool ask;       // the settings' values
    bool verify;
    QString ca;
    QString error; // empty: the login works; otherwise the start of the library's or server's words
};

TEST(TlsTest, EachSettingEncryptsOrRefusesAsTheLibrarySays)
{
    REQUIRE_TEST_SERVER();
    REQUIRE_TLS_TEST_SERVER();
    const QString ca = TlsServer::ca();
    const QString wrongCa = TlsServer::wrongCa();
    const QString untrusted = QStringLiteral("TLS/SSL error: self-signed certificate in certificate chain");
    const QString noTls = QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it");
    const Case cases[] = {
        {"default, requiring server", true, {}, false, true, false, {}, {}},
        {"default, requiring server over its socket", true, {}, true, true, false, {}, {}},
        {"default, server without TLS", false, {}, false, true, false, {}, {}},
        {"verified with the right CA", true, {}, false, true, true, ca, {}},
        {"verified with a wrong CA", true, {}, false, true, true, wrongCa, untrusted},
        {"a wrong CA fails the chain even unverified", true, {}, false, true, false, wrongCa, untrusted},
        {"verified against a name the certificate lacks", true, "127.0.0.1", false, true, true, ca,
         "TLS/SSL error: Validation of SSL server certificate failed"},
        {"not asked, requiring server", true, {}, false, false, false, {}, "Access denied for user"},
        {"verified, server without TLS", false, {}, false, true, true, {}, noTls},
    };
    for (const Case& c : cases) {
        LoginValues login = c.requiring ? TlsServer::login() : TestServer::login();
        if (!c.host.isEmpty())
            login.server = c.host;
        TlsSettings tls;
        tls.ask = c.ask;
        tls.verifyServer = c.verify;
        tls.ca = c.ca;
        Connection connection;
        connection.setTls(tls);
        if (c.socket)
            connection.setTransport(Transport::Socket, TlsServer::socket());
        try {
            connection.open(BuildConnectionString(login));
            EXPECT_TRUE(c.error.isEmpty()) << c.what << ": logged in";
        } catch (const DbError& e) {
            EXPECT_TRUE(!c.error.isEmpty() && e.message().startsWith(c.error)) << c.what << ": " << e.what();
        }
        EXPECT_EQ(connection.isOpen(), c.error.isEmpty()) << c.what;
        EXPECT_EQ(connection.tlsCipher().isEmpty(), !c.requiring || !c.error.isEmpty())
            << c.what << ": " << connection.tlsCipher().toStdString();
    }
}

} // namespace
