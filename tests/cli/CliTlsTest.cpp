// ferrowind-cli run as a user runs it, a child process, against the two servers of scripts/test:
// the one that takes encrypted sessions only (as the account created REQUIRE SSL) and the one
// without TLS.
#include "CliFixture.h"

namespace {

// The cipher of the session that runs the statement, as the server sees it: empty for a plain one.
const QString SessionCipher =
    QStringLiteral("(SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'Ssl_cipher')");

class CliTlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        REQUIRE_TLS_TEST_SERVER();
        tls = std::make_unique<ScratchDatabase>(TlsServer::login());
        plain = std::make_unique<ScratchDatabase>();
        for (ScratchDatabase* db : {tls.get(), plain.get()}) {
            // Each row records the cipher of the session that stored it; the view shows the
            // cipher of the session that reads it.
            db->exec(QStringLiteral("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, photo LONGBLOB, "
                                    "cipher VARCHAR(200))"));
            db->exec(QStringLiteral("CREATE TRIGGER pics_cipher BEFORE INSERT ON pics FOR EACH ROW "
                                    "SET NEW.cipher = ") +
                     SessionCipher);
            db->exec(QStringLiteral("CREATE VIEW readers AS SELECT CAST(%1 AS BINARY) AS cipher FROM pics")
                         .arg(SessionCipher));
        }
    }

    // The program with arguments, then the login of db (its host replaced when host is given);
    // no option file is read, the password comes from MYSQL_PWD.
    static Outcome run(QStringList arguments, const ScratchDatabase& db, const QString& host = QString())
    {
        const LoginValues login = db.login();
        arguments += {QStringLiteral("--no-defaults"),
                      QStringLiteral("-h"),
                      host.isEmpty() ? login.server : host,
                      QStringLiteral("-P"),
                      login.port,
                      QStringLiteral("-u"),
                      login.user,
                      QStringLiteral("-D"),
                      login.database};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), login.password);
        return runCli(arguments, environment);
    }

    std::unique_ptr<ScratchDatabase> tls;
    std::unique_ptr<ScratchDatabase> plain;
    QTemporaryDir files;
};

TEST_F(CliTlsTest, AnAccountThatRequiresTlsMovesAValueBothWaysEncrypted)
{
    const QByteArray value = patterned(300000, 18); // many TLS records, every byte value
    const QString in = writeFile(files.filePath(QStringLiteral("in.bin")), value);
    const Outcome up = run({QStringLiteral("upload"), QStringLiteral("pics"), QStringLiteral("photo"), in, "-q"}, *tls);
    ASSERT_EQ(up.exitCode, 0) << up.err.toStdString();
    const auto stored = tls->rows(QStringLiteral("SELECT photo, cipher FROM pics"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0], value);
    EXPECT_FALSE(stored[0][1].isEmpty()) << "the upload's session was not encrypted";

    for (const auto& [table, field, prefix] : {std::tuple{"pics", "photo", "out"}, {"readers", "cipher", "seen"}}) {
        const Outcome down =
            run({"download", table, field, files.path(), "--prefix", prefix, "--ext", "bin", "-q"}, *tls);
        EXPECT_EQ(down.exitCode, 0) << table << ": " << down.err.toStdString();
    }
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("out1.bin"))), value);
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("seen1.bin"))), stored[0][1])
        << "the download's session had another cipher, or none";
}

// Each login uploads one file: a refused one ends with status 2 and the library's or the
// server's words, and stores nothing.
TEST_F(CliTlsTest, VerificationAndSkipSslOnBothServers)
{
    const QString ca = QStringLiteral("--ssl-ca=") + TlsServer::ca();
    const QString wrongCa = QStringLiteral("--ssl-ca=") + TlsServer::wrongCa();
    const QString verify = QStringLiteral("--ssl-verify-server-cert");
    struct Case {
        QStringList options;
        bool requiring; // the TLS server; otherwise the one without TLS
        QString host;   // empty: the server's own name ("localhost" over TCP for the TLS server)
        int exitCode;
        QByteArray err; // in standard error; empty: standard error stays empty
    };
    const Case cases[] = {
        {{verify, ca}, true, {}, 0, {}},
        {{verify, wrongCa}, true, {}, 2, "TLS/SSL error: self-signed certificate in certificate chain"},
        {{verify, ca},
         true,
         QStringLiteral("127.0.0.1"),
         2,
         "TLS/SSL error: Validation of SSL server certificate failed"},
        {{QStringLiteral("--skip-ssl")}, true, {}, 2, "Access denied for user 'ferrotls'"},
        {{}, false, {}, 0, {}},
        {{verify}, false, {}, 2, "TLS/SSL error: SSL is required, but the server does not support it"},
    };
    const QString in = writeFile(files.filePath(QStringLiteral("in.bin")), "bytes");
    for (const Case& c : cases) {
        ScratchDatabase& db = c.requiring ? *tls : *plain;
        const QStringList arguments = QStringList{"upload", "pics", "photo", in, "-q"} + c.options;
        const Outcome outcome = run(arguments, db, c.host);
        const std::string what = (arguments.join(' ') + QStringLiteral(" on ") + c.host).toStdString();
        EXPECT_EQ(outcome.exitCode, c.exitCode) << what << ": " << outcome.err.toStdString();
        if (c.err.isEmpty())
            EXPECT_EQ(outcome.err, QByteArray()) << what;
        else
            EXPECT_TRUE(outcome.err.contains(c.err)) << what << ": " << outcome.err.toStdString();
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM pics")), c.exitCode == 0 ? "1" : "0") << what;
        db.exec(QStringLiteral("DELETE FROM pics"));
    }
}

} // namespace
