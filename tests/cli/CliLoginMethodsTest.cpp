// ferrowind-cli, run as a child process, logs in as accounts of other methods, and says why when
// such a login is refused. Every login value is given explicitly: no option file of the user's.
#include "BytePattern.h"
#include "CliFixture.h"
#include "TestAccount.h"

#include <QTemporaryDir>

namespace {

class CliLoginMethodsTest : public CliFixture {
protected:
    Outcome run(const QString& user, const QString& password, const QStringList& arguments,
                const QString& pluginFolder = QString())
    {
        const LoginValues values = db->login();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), password);
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        environment.remove(QStringLiteral("MARIADB_PLUGIN_DIR"));
        if (!pluginFolder.isNull())
            environment.insert(QStringLiteral("MARIADB_PLUGIN_DIR"), pluginFolder);
        return runCli(arguments +
                          QStringList{"-h", values.server, "-P", values.port, "-u", user, "-D", values.database},
                      environment);
    }

    QTemporaryDir m_home; // empty: no option file of the user's is read
};

TEST_F(CliLoginMethodsTest, AnEd25519AccountListsAndDownloads)
{
    const TestAccount account(*db, QStringLiteral("fw_ed"), QStringLiteral("%"),
                              QStringLiteral("IDENTIFIED VIA ed25519 USING PASSWORD('e;d=25519')"));
    sql("CREATE TABLE pics (data LONGBLOB)");
    const QByteArray value = patterned(300000, 7);
    insertHex("pics", value);
    QTemporaryDir out;

    const Outcome tables = run(QStringLiteral("fw_ed"), QStringLiteral("e;d=25519"), {"tables"});
    EXPECT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    EXPECT_EQ(tables.out, "pics\n");
    const Outcome download = run(QStringLiteral("fw_ed"), QStringLiteral("e;d=25519"),
                                 {"download", "pics", "data", out.path(), "--ext", "bin"});
    EXPECT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(filesBelow(out.path()), (QMap<QString, QByteArray>{{"1.bin", value}}));
}

// A missing client plugin and an expired password end the run as a refused login (2), with the
// library's words and what to do about them on standard error; nothing on standard output.
TEST_F(CliLoginMethodsTest, ARefusedLoginSaysWhyAndWhatToDo)
{
    const TestAccount ed(*db, QStringLiteral("fw_ed"), QStringLiteral("%"),
                         QStringLiteral("IDENTIFIED VIA ed25519 USING PASSWORD('pw')"));
    const TestAccount expired(*db, QStringLiteral("fw_expired"), QStringLiteral("%"),
                              QStringLiteral("IDENTIFIED BY 'pw' PASSWORD EXPIRE"));
    sql("CREATE TABLE pics (data LONGBLOB)");
    QTemporaryDir noPlugins;
    struct Refusal {
        const char* what;
        QString user;
        QString pluginFolder;
        QByteArrayList err; // each in standard error
    };
    const QList<Refusal> refusals{
        {"missing plugin",
         "fw_ed",
         noPlugins.path(),
         {"ferrowind-cli: login failed: Plugin client_ed25519 could not be loaded: ",
          "\nThis account logs in with a method whose client plugin (client_ed25519) could not be loaded.",
          "MARIADB_PLUGIN_DIR is set to \"" + noPlugins.path().toUtf8() + "\""}},
        {"expired password",
         "fw_expired",
         QString(),
         {"ferrowind-cli: login failed: You must SET PASSWORD before executing this statement\n"
          "The password of this account has expired",
          "ALTER USER CURRENT_USER() IDENTIFIED BY"}},
    };
    for (const Refusal& refusal : refusals) {
        const Outcome outcome = run(refusal.user, QStringLiteral("pw"), {"tables"}, refusal.pluginFolder);
        EXPECT_EQ(outcome.exitCode, 2) << refusal.what;
        EXPECT_EQ(outcome.out, "") << refusal.what;
        for (const QByteArray& part : refusal.err)
            EXPECT_TRUE(outcome.err.contains(part)) << refusal.what << ": " << outcome.err.toStdString();
    }
}

} // namespace
