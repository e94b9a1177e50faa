// Where ferrowind-cli's login comes from: the option files, MYSQL_PWD, the saved login and the
// command line, resolved in process; then a few runs as a child process against the real server.
#include "CliFixture.h"
#include "InProcess.h"
#include "Login.h"

#include "cli/Login.h"

#include <QTemporaryDir>

namespace {

// The environment a login reads, put back afterwards: HOME (for ~/.my.cnf) is a folder of the
// test's own, and MYSQL_PWD, MARIADB_HOME and MYSQL_HOME are unset unless a case sets them.
class LoginEnvironment {
public:
    // Every variable the constructor touches is recorded first, both its value and whether it was
    // set at all, so the destructor can leave a variable unset rather than set but empty.
    LoginEnvironment()
    {
        for (const char* name : Names)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // With HOME pointing at m_home, whatever resolves ~/.my.cnf finds only the files a case
        // writes through a "~/" name.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        for (const char* name : {"MYSQL_PWD", "MARIADB_HOME", "MYSQL_HOME"})
            qunsetenv(name);
    }
    // The set flag decides between restoring the old value and unsetting the variable. A variable
    // that was unset before the test must not come back as an empty string.
    ~LoginEnvironment()
    {
        for (const auto& [name, value, set] : m_saved)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    // Each object holds one saved environment and its own two folders. A copy would restore the
    // same variables a second time.
    LoginEnvironment(const LoginEnvironment&) = delete;
    LoginEnvironment& operator=(const LoginEnvironment&) = delete;

    // "~/x" is a file of the test's HOME, anything else one of its own folder.
    QString path(const QString& name) const
    {
        // Names starting with "~/" go to HOME and everything else to the test's files folder. For
        // example, "~/conf.d/a.cnf" becomes HOME/conf.d/a.cnf, while "only.cnf" and "system" land
        // in the other folder.
        return name.startsWith(QLatin1String("~/")) ? m_home.filePath(name.mid(2)) : m_files.filePath(name);
    }
    QString write(const QString& name, const QByteArray& text) const
    {
        // The parent folders are made first, so nested names such as "~/conf.d/b.cnf" or
        // "mariadb/my.cnf" can be written. Callers use the returned value as the file's path.
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        return writeFile(path(name), text);
    }

private:
    // This must list HOME and every variable the constructor unsets, or one of them would outlive
    // the test.
    static constexpr const char* Names[] = {"HOME", "MYSQL_PWD", "MARIADB_HOME", "MYSQL_HOME"};
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> m_saved;
    // Two separate folders keep a file written under a plain name from being found as one of
    // HOME's files.
    QTemporaryDir m_home, m_files;
};

// In these tables a file "system" stands for the system's option files, "~/.my.cnf" for the
// user's; a source "file NAME" is "option file " and that file's path.
QString sourceText(const LoginEnvironment& environment, const QString& source)
{
    // A table source such as "file ~/.my.cnf" becomes "option file " followed by the real path
    // under HOME. Sources without the "file " prefix, like "default" or "command line", pass
    // through unchanged.
    return source.startsWith(QLatin1String("file ")) ? QStringLiteral("option file ") + environment.path(source.mid(5))
                                                     : source;
}

// Each entry holds one expectation: what the login hands over for key, and the table-form source
// that set it.
struct Picked {
    QString key;
    QString value;
    QString source;
};

// Keys of files are names given to LoginEnvironment::path. A null password leaves MYSQL_PWD unset,
// while a set one is exported as UTF-8.
struct SourcesCase {
    QString name;
    QMap<QString, QByteArray> files;
    QStringList arguments; // "@NAME" is the path of that file
    QString password;      // MYSQL_PWD, unset when null
    bool saved = false;    // a saved login of the login window waits
    QList<Picked> picked;
};

// For example, "--defaults-file", "@only.cnf" becomes "--defaults-file" followed by the test
// folder's only.cnf. Arguments without a leading '@' are kept as they are.
QStringList withPaths(const LoginEnvironment& environment, const QStringList& arguments)
{
    QStringList result;
    for (const QString& argument : arguments)
        result.append(argument.startsWith(QLatin1Char('@')) ? environment.path(argument.mid(1)) : argument);
    return result;
}

// Every parse starts with the "tables" command, the way a user would type it, and is expected to
// succeed. ResolveLogin is given the test's "system" file as its list of system option files. A
// UsageError is recorded as a failure naming the arguments, and a default CliLogin is returned so
// the case's checks still run.
CliLogin resolved(const LoginEnvironment& environment, const QStringList& arguments)
{
    Arguments parsed = ParseArguments(QStringList{QStringLiteral("tables")} + withPaths(environment, arguments));
    EXPECT_EQ(parsed.error, QString());
    try {
        return ResolveLogin(parsed, {environment.path(QStringLiteral("system"))});
    } catch (const UsageError& error) {
        ADD_FAILURE() << arguments.join(' ').toStdString() << ": " << error.message.toStdString();
        return {};
    }
}

// What the data layer is handed for each key.
QString handed(const CliLogin& login, const QString& key)
{
    // The six values the data layer takes are read from the login's fields. Any other key, such as
    // "ssl-ca", falls back to login.sources.value(key).
    const QMap<QString, QString> values{{"host", login.values.server},       {"port", login.values.port},
                                        {"user", login.values.user},         {"password", login.values.password},
                                        {"database", login.values.database}, {"socket", login.socket}};
    return values.value(key, login.sources.value(key));
}

TEST(CliLoginTest, EachValueComesFromTheSourceThatWins)
{
    // These rows pin the order in which sources win. The system files lose to MARIADB_HOME's
    // my.cnf, and a --defaults-extra-file lands between the system files and ~/.my.cnf. Only the
    // client-side groups listed here are read, so [mysqld] and [mysql] are ignored. An !include
    // read after user=me overrides it. !includedir reads only *.cnf files, in name order, so
    // b.cnf's database wins over a.cnf's while a.cnf's host stands. A saved login beats MYSQL_PWD
    // and the files, but the socket still comes from the file.
    const QList<SourcesCase> cases{
        {"defaults",
         {},
         {},
         {},
         false,
         {{"host", "localhost", "default"}, {"user", "", "default"}, {"password", "", "default"}}},
        {"~/.my.cnf",
         {{"~/.my.cnf", "[client]\nuser=me\npassword=pw\n"}},
         {},
         {},
         false,
         {{"user", "me", "file ~/.my.cnf"}, {"password", "pw", "file ~/.my.cnf"}}},
        {"~/.my.cnf after the system's",
         {{"system", "[client]\nuser=sys\nhost=db.example\n"}, {"~/.my.cnf", "[client]\nuser=me\n"}},
         {},
         {},
         false,
         {{"user", "me", "file ~/.my.cnf"}, {"host", "db.example", "file system"}}},
        {"the groups read",
         {{"system", "[mysqld]\nuser=server\nport=1\n[client-server]\nhost=h1\n[client-mariadb]\nport=3307\n"
                     "[ferrowind-cli]\ndatabase=pics\n[mysql]\ndatabase=other\n"}},
         {},
         {},
         false,
         {{"host", "h1", "file system"},
          {"port", "3307", "file system"},
          {"database", "pics", "file system"},
          {"user", "", "default"}}},
        {"how keys and values are written",
         {{"~/.my.cnf", "# comment\n; comment\n[client]\nloose-user = \"my user\" # a comment\n"
                        "database='d#b'\nhost = h # comment\nsome-other-program's-key\nssl_ca=/c a\n"}},
         {},
         {},
         false,
         {{"user", "my user", "file ~/.my.cnf"},
          {"database", "d#b", "file ~/.my.cnf"},
          {"host", "h", "file ~/.my.cnf"},
          {"ssl-ca", "/c a", "file ~/.my.cnf"}}},
        {"escapes, quoted or not, and quotes",
         {{"~/.my.cnf", "[client]\npassword = \"a\\\\b\\dc\\\"d\"\nuser=x\\\\y\\sz\ndatabase=\"ab\"cd\"\n"
                        "host=h'#'1 # comment\n"}},
         {},
         {},
         false,
         {{"password", "a\\b\\dc\"d", "file ~/.my.cnf"},
          {"user", "x\\y z", "file ~/.my.cnf"},
          {"database", "ab\"cd", "file ~/.my.cnf"},
          {"host", "h'#'1", "file ~/.my.cnf"}}},
        {"!include and !includedir",
         {{"~/.my.cnf", "[client]\nuser=me\n!include " + QByteArray("inc.cnf") + "\n!includedir\tconf.d\n"},
          {"~/inc.cnf", "[client]\nuser=included\n"},
          {"~/conf.d/b.cnf", "[client]\ndatabase=b\n"},
          {"~/conf.d/a.cnf", "[client]\ndatabase=a\nhost=a\n"},
          {"~/conf.d/c.txt", "[client]\nhost=txt\n"},
          {"~/conf.d/d.CNF", "[client]\nhost=upper\n"}},
         {},
         {},
         false,
         {{"user", "included", "file ~/inc.cnf"},
          {"database", "b", "file ~/conf.d/b.cnf"},
          {"host", "a", "file ~/conf.d/a.cnf"}}},
        {"MYSQL_PWD over the option files",
         {{"~/.my.cnf", "[client]\npassword=file\n"}},
         {},
         "env",
         false,
         {{"password", "env", "environment MYSQL_PWD"}}},
        {"the command line over the option files",
         {{"~/.my.cnf", "[client]\nuser=me\nport=1\n"}},
         {"-u", "you", "--port=2"},
         {},
         false,
         {{"user", "you", "command line"}, {"port", "2", "command line"}}},
        {"--defaults-file alone",
         {{"system", "[client]\nhost=sys\n"},
          {"~/.my.cnf", "[client]\nuser=me\ndatabase=home\n"},
          {"only.cnf", "[client]\nuser=only\n"}},
         {"--defaults-file", "@only.cnf"},
         {},
         false,
         {{"user", "only", "file only.cnf"}, {"database", "", "default"}, {"host", "localhost", "default"}}},
        {"--defaults-extra-file between",
         {{"system", "[client]\nuser=sys\nhost=sys\n"},
          {"extra.cnf", "[client]\nuser=extra\nhost=extra\n"},
          {"~/.my.cnf", "[client]\nuser=me\n"}},
         {"--defaults-extra-file", "@extra.cnf"},
         {},
         false,
         {{"user", "me", "file ~/.my.cnf"}, {"host", "extra", "file extra.cnf"}}},
        {"$MARIADB_HOME/my.cnf",
         {{"system", "[client]\nuser=sys\n"}, {"mariadb/my.cnf", "[client]\nuser=mh\n"}},
         {},
         {},
         false,
         {{"user", "mh", "file mariadb/my.cnf"}}},
        {"--no-defaults",
         {{"system", "[client]\nhost=sys\n"}, {"~/.my.cnf", "[client]\nuser=me\n"}},
         {"--no-defaults"},
         {},
         false,
         {{"user", "", "default"}, {"host", "localhost", "default"}}},
        {"--saved-login over MYSQL_PWD and the files",
         {{"~/.my.cnf", "[client]\nuser=me\nhost=h\nsocket=/s\n"}},
         {"--saved-login"},
         "env",
         true,
         {{"host", "saved.example", "saved login"},
          {"port", "3310", "saved login"},
          {"user", "saved", "saved login"},
          {"password", "savedpw", "saved login"},
          {"database", "", "saved login"},
          {"socket", "/s", "file ~/.my.cnf"}}},
        {"the command line over --saved-login",
         {},
         {"--saved-login", "-h", "cli", "-D", "d"},
         {},
         true,
         {{"host", "cli", "command line"}, {"database", "d", "command line"}, {"user", "saved", "saved login"}}},
        {"no saved login without --saved-login",
         {},
         {},
         {},
         true,
         {{"host", "localhost", "default"}, {"user", "", "default"}}},
    };
    // The environment is built inside the loop, so its destructor undoes HOME, MYSQL_PWD and
    // MARIADB_HOME before the next case.
    for (const SourcesCase& c : cases) {
        const LoginEnvironment environment;
        for (const auto& [name, text] : c.files.asKeyValueRange())
            environment.write(name, text);
        // MARIADB_HOME is set only for the case that has a "mariadb/my.cnf" file, and it points at
        // that file's folder.
        if (c.files.contains(QStringLiteral("mariadb/my.cnf")))
            qputenv("MARIADB_HOME", QFile::encodeName(environment.path(QStringLiteral("mariadb"))));
        if (!c.password.isNull())
            qputenv("MYSQL_PWD", c.password.toUtf8());
        // The saved fields are, in order, server, user, password, database and port. This matches
        // the expectations of saved.example, saved, savedpw, an empty database and 3310.
        if (c.saved)
            storeLogin({"saved.example", "saved", "savedpw", "", "3310"});
        const CliLogin login = resolved(environment, c.arguments);
        for (const Picked& picked : c.picked) {
            EXPECT_EQ(handed(login, picked.key), picked.value)
                << c.name.toStdString() << ": " << picked.key.toStdString();
            // The source is compared as the full text the login reports, with "file NAME" expanded
            // to a real path by sourceText.
            EXPECT_EQ(login.sources.source(picked.key), sourceText(environment, picked.source))
                << c.name.toStdString() << ": " << picked.key.toStdString();
        }
    }
}

// tls, verify and ca are compared against login.tls.ask, verifyServer and ca. compress is false
// unless a row gives it.
struct ConnectionCase {
    QString name;
    QByteArray myCnf; // ~/.my.cnf
    QStringList arguments;
    bool tls;
    bool verify;
    QString ca;
    Transport transport;
    bool compress = false;
};

TEST(CliLoginTest, EncryptionTransportAndCompression)
{
    using enum Transport;
    // Within one file the later setting wins, so a skip-ssl after ssl-ca turns TLS off again. The
    // command line wins over the files, and --ssl-ca asks for TLS again after a file's ssl=0.
    // localhost, or no host, with a port other than 3306 means Tcp. Port 3306, or another host,
    // keeps Default. -S or --protocol=socket means Socket even when a port is given.
    const QList<ConnectionCase> cases{
        {"defaults", "", {}, true, false, "", Default},
        {"skip-ssl in a file", "[client]\nskip-ssl\n", {}, false, false, "", Default},
        {"ssl=0, then --ssl-ca", "[client]\nssl=0\n", {"--ssl-ca", "/ca"}, true, false, "/ca", Default},
        {"--ssl undoes a file's skip-ssl", "[client]\ndisable_ssl\n", {"--ssl"}, true, false, "", Default},
        {"a later skip-ssl", "[client]\nssl-ca=/ca\nssl-verify-server-cert\nskip-ssl\n", {}, false, false, "", Default},
        {"ssl-verify-server-cert in a file",
         "[client]\nssl-verify-server-cert\nssl-ca=/ca\n",
         {},
         true,
         true,
         "/ca",
         Default},
        {"ssl-verify-server-cert=OFF", "[client]\nssl_verify_server_cert=OFF\n", {}, true, false, "", Default},
        {"--ssl-verify-server-cert over a file's skip-ssl",
         "[client]\nskip-ssl\n",
         {"--ssl-verify-server-cert"},
         true,
         true,
         "",
         Default},
        {"--skip-ssl over a file's verifying",
         "[client]\nssl-verify-server-cert=1\nssl-ca=/ca\n",
         {"--skip-ssl"},
         false,
         false,
         "",
         Default},
        {"compress in a file", "[client]\ncompress\n", {}, true, false, "", Default, true},
        {"skip-compress in a file", "[client]\ncompress=TRUE\nskip-compress\n", {}, true, false, "", Default, false},
        {"-C", "", {"-C"}, true, false, "", Default, true},
        {"localhost, another port", "", {"-h", "localhost", "-P", "13306"}, true, false, "", Tcp},
        {"no host, another port", "", {"-P", "13306"}, true, false, "", Tcp},
        {"localhost, the default port", "", {"-h", "localhost", "-P", "3306"}, true, false, "", Default},
        {"localhost, a port and a file's socket",
         "[client]\nsocket=/s\n",
         {"-h", "localhost", "-P", "13306"},
         true,
         false,
         "",
         Tcp},
        {"another host, another port", "", {"-h", "127.0.0.1", "-P", "13306"}, true, false, "", Default},
        {"-S", "", {"-S", "/s", "-P", "13306"}, true, false, "", Socket},
        {"--protocol=socket", "", {"--protocol=socket", "-P", "13306"}, true, false, "", Socket},
        {"--protocol=TCP", "", {"--protocol", "TCP"}, true, false, "", Tcp},
        {"protocol in a file", "[client]\nprotocol=tcp\n", {}, true, false, "", Tcp},
    };
    for (const ConnectionCase& c : cases) {
        const LoginEnvironment environment;
        // ~/.my.cnf is written even when the row's text is empty, so every case has that file.
        environment.write(QStringLiteral("~/.my.cnf"), c.myCnf);
        const CliLogin login = resolved(environment, c.arguments);
        EXPECT_EQ(login.tls.ask, c.tls) << c.name.toStdString();
        EXPECT_EQ(login.tls.verifyServer, c.verify) << c.name.toStdString();
        EXPECT_EQ(login.tls.ca, c.ca) << c.name.toStdString();
        EXPECT_EQ(login.transport, c.transport) << c.name.toStdString();
        EXPECT_EQ(login.compress, c.compress) << c.name.toStdString();
    }
}

TEST(CliLoginTest, OptionFilesAndValuesThatCannotDoAreUsageErrors)
{
    const LoginEnvironment environment;
    // These four files sit in the test folder and are reached only through --defaults-file or
    // --defaults-extra-file.
    const QString bad = environment.write(QStringLiteral("bad.cnf"), "[client]\nprotocol=memory\n");
    const QString maybe = environment.write(QStringLiteral("maybe.cnf"), "[client]\nssl=maybe\n");
    const QString bare = environment.write(QStringLiteral("bare.cnf"), "[client]\nhost\n");
    const QString key = environment.write(QStringLiteral("key.cnf"), "[client]\nssl-key=/k\n");
    // message excludes the "ferrowind-cli: " prefix and the help line, which the loop below adds.
    struct Case {
        QStringList arguments;
        QString message;
    };
    // ssl-key without ssl-cert is rejected both on the command line and in a file. The file's
    // error carries the file's path in quotes.
    const QList<Case> cases{
        {{"--protocol=pipe"}, "--protocol takes tcp or socket, not \"pipe\""},
        {{"--defaults-file", bad}, "the option file \"" + bad + "\": protocol takes tcp or socket, not \"memory\""},
        {{"--defaults-file", maybe},
         "the option file \"" + maybe + "\": ssl takes 0, 1, ON, OFF, TRUE or FALSE, not \"maybe\""},
        {{"--defaults-extra-file", bare}, "the option file \"" + bare + "\": host needs a value"},
        {{"--defaults-extra-file", "/nonexistent"}, "the option file \"/nonexistent\" is not there"},
        {{"--skip-ssl", "--ssl-verify-server-cert"},
         "--skip-ssl turns TLS off; it cannot go with --ssl-verify-server-cert"},
        {{"--skip-ssl", "--ssl-ca=/ca"}, "--skip-ssl turns TLS off; it cannot go with --ssl-ca"},
        {{"--ssl-key=/k"}, "--ssl-key needs --ssl-cert, the client certificate the key belongs to"},
        {{"--defaults-file", key},
         "the option file \"" + key + "\": ssl-key needs ssl-cert, the client certificate the key belongs to"},
    };
    // A named file that cannot be read by the time it is read (gone since the check, say).
    for (const char* option : {"--defaults-file", "--defaults-extra-file"}) {
        // gone.cnf is never written. ResolveLogin is called directly with no system files, and it
        // is expected to give the "cannot be read" message with the system's error text. For
        // /nonexistent, the whole run gives "is not there" instead.
        const QString gone = environment.path(QStringLiteral("gone.cnf"));
        try {
            ResolveLogin(ParseArguments({QStringLiteral("tables"), QLatin1String(option), gone}), {});
            // This is reached only when ResolveLogin returned without throwing.
            ADD_FAILURE() << option << ": no usage error";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.message, "the option file \"" + gone + "\" cannot be read: No such file or directory")
                << option;
        }
    }
    // Each case runs the whole program in process, while this test's LoginEnvironment still holds
    // HOME. The run must exit with UsageOrLogin, print nothing on standard output, and print
    // exactly two lines on standard error.
    for (const Case& c : cases) {
        const InProcessOutcome outcome = RunInProcess(QStringList{QStringLiteral("tables")} + c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, ExitStatus::UsageOrLogin) << label;
        EXPECT_EQ(outcome.out, QByteArray()) << label;
        EXPECT_EQ(QString::fromUtf8(outcome.err),
                  "ferrowind-cli: " + c.message +
                      "\nferrowind-cli: \"ferrowind-cli --help\" lists the commands and options\n")
            << label;
    }
}

class CliLoginRunTest : public CliFixture {
protected:
    // The program as a child process with HOME and the settings folder of the test's own, and
    // only the environment given beside the usual one.
    Outcome run(const QStringList& arguments, const QMap<QString, QString>& variables)
    {
        // The child inherits the rest of this process's environment. HOME and XDG_CONFIG_HOME are
        // replaced, and MYSQL_PWD is removed before the case's own variables are added, so a
        // password reaches the child only when a case gives one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        environment.remove(QStringLiteral("MYSQL_PWD"));
        for (const auto& [name, value] : variables.asKeyValueRange())
            environment.insert(name, value);
        return runCli(arguments, environment);
    }
    // This overwrites HOME's .my.cnf and returns its path, as writeFile gives it.
    QString myCnf(const QByteArray& text) { return writeFile(m_home.filePath(QStringLiteral(".my.cnf")), text); }
    // The indented lines after a failed login's message (and its hint), less those of this
    // machine's own option files.
    static QStringList sourceLines(const QByteArray& err)
    {
        // The first line, the message itself, is dropped. Then every non-empty line without a
        // two-space indent is removed, such as the help hint, along with lines naming files under
        // /etc/. The empty string left by the final newline stays, which is why each expected list
        // ends with "".
        QStringList lines = QString::fromUtf8(err).split(QLatin1Char('\n')).mid(1);
        lines.removeIf([](const QString& line) {
            return (!line.isEmpty() && !line.startsWith(QLatin1String("  "))) ||
                   line.contains(QLatin1String("(option file /etc/"));
        });
        return lines;
    }

    QTemporaryDir m_home, m_config;
};

// A login entirely from ~/.my.cnf reaches the server; a failed one names each value's source.
TEST_F(CliLoginRunTest, TheOptionFilesLoginAndAFailureNamesItsSources)
{
    // With this one table, a login that works makes "tables" print exactly "pictures\n".
    sql("CREATE TABLE pictures (data LONGBLOB)");
    const LoginValues values = db->login();
    // The password is quoted in the file, so characters in it that the option-file syntax treats
    // specially are kept.
    myCnf("[client]\nhost=" + values.server.toUtf8() + "\nport=" + values.port.toUtf8() +
          "\nuser=" + values.user.toUtf8() + "\npassword=\"" + values.password.toUtf8() +
          "\"\n[ferrowind-cli]\ndatabase=" + values.database.toUtf8() + "\n");
    const Outcome fromFile = run({"tables"}, {});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err.constData();
    EXPECT_EQ(fromFile.out, "pictures\n");

    // The saved login carries the wrong password and a database that does not exist. --saved-login
    // beats the right MYSQL_PWD, so the login is denied. Only -D on the command line overrides the
    // saved database. The password is reported as "given", never as its value.
    storeLoginIn(m_config.path(), {values.server, values.user, "wrong", "nosuchdb", values.port});
    const Outcome failed =
        run({"tables", "--saved-login", "-D", values.database, "--json"}, {{"MYSQL_PWD", values.password}});
    EXPECT_EQ(failed.exitCode, 2);
    EXPECT_TRUE(failed.err.startsWith("ferrowind-cli: login failed: Access denied for user")) << failed.err.constData();
    EXPECT_EQ(sourceLines(failed.err),
              (QStringList{"  host: " + values.server + " (saved login)", "  port: " + values.port + " (saved login)",
                           "  user: " + values.user + " (saved login)", "  password: given (saved login)",
                           "  database: " + values.database + " (command line)",
                           "  TLS: asked, the certificate not verified (default)", ""}));
    // The summary keeps its one line.
    EXPECT_TRUE(failed.json()["error"].toString().startsWith("login failed: Access denied")) << failed.out.constData();
    // With --json, the error text must stay on one line even though standard error lists the
    // sources below it.
    EXPECT_FALSE(failed.json()["error"].toString().contains("\n")) << failed.out.constData();

    // This replaces the earlier ~/.my.cnf, now with the wrong password, protocol=tcp and skip-ssl.
    // The database comes from an extra file in the settings folder, and host and port come from
    // the command line.
    const QString home = myCnf("[client]\nuser=" + values.user.toUtf8() + "\npassword=wrong\nprotocol=tcp\nskip-ssl\n");
    const QString extra = writeFile(m_config.filePath("extra.cnf"), "[client]\ndatabase=" + values.database.toUtf8());
    const Outcome wrong =
        run({"tables", "-h", values.server, "-P", values.port, "--defaults-extra-file", extra, "--json"}, {});
    EXPECT_EQ(wrong.exitCode, 2);
    // The hint after the server's words (the session was plain) stays on the summary's one line.
    EXPECT_TRUE(wrong.json()["error"].toString().contains("(using password: YES). This session was not encrypted"))
        << wrong.out.constData();
    EXPECT_FALSE(wrong.json()["error"].toString().contains("\n")) << wrong.out.constData();
    // Each value is reported with its own source, and the protocol and TLS lines name the HOME
    // file that set them.
    EXPECT_EQ(sourceLines(wrong.err),
              (QStringList{"  host: " + values.server + " (command line)", "  port: " + values.port + " (command line)",
                           "  user: " + values.user + " (option file " + home + ")",
                           "  password: given (option file " + home + ")",
                           "  database: " + values.database + " (option file " + extra + ")",
                           "  protocol: tcp (option file " + home + ")", "  TLS: off (option file " + home + ")", ""}));
}

// --saved-login before the login window saved a login says so, instead of logging in with the
// defaults as if they had been saved.
TEST_F(CliLoginRunTest, SavedLoginWithNoneSavedIsAUsageError)
{
    // No login was stored in this test's settings folder, so --saved-login has nothing to read.
    const Outcome result = run({"tables", "--saved-login", "--json"}, {});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.json()["error"].toString(), "--saved-login: the login window has saved no login yet");
    EXPECT_EQ(result.err, "ferrowind-cli: --saved-login: the login window has saved no login yet\n"
                          "ferrowind-cli: \"ferrowind-cli --help\" lists the commands and options\n");
}

// A ~/.my.cnf that every user can change may hold anyone's login: it is passed over, with a word,
// as the mariadb client does.
TEST_F(CliLoginRunTest, AnOptionFileEveryUserCanChangeIsPassedOver)
{
    const LoginValues values = db->login();
    const QString home = myCnf("[client]\npassword=wrong\nprotocol=tcp\n");
    // Adding write permission for others is what makes the file be passed over. Its contents are
    // otherwise valid.
    QFile::setPermissions(home, QFile::permissions(home) | QFileDevice::WriteOther);
    const Outcome result =
        run({"tables", "-h", values.server, "-P", values.port, "-u", values.user, "-D", values.database}, {});
    EXPECT_EQ(result.exitCode, 2);
    // The warning must be the very first line on standard error, ahead of the login failure that
    // ends in exit code 2.
    EXPECT_TRUE(result.err.startsWith("ferrowind-cli: the option file \"" + home.toUtf8() +
                                      "\" can be changed by every user: it is passed over\n"))
        << result.err.constData();
    // None of the passed-over file's values may be used: the password falls back to none and no
    // protocol line appears.
    EXPECT_TRUE(sourceLines(result.err).contains("  password: none (default)")) << result.err.constData();
    EXPECT_FALSE(result.err.contains("protocol")) << result.err.constData();
}

// "localhost" with the server's TCP port reaches it through TCP, which the server sees as a host
// with a port; the socket when the port is the default one or --protocol or -S say so.
TEST_F(CliLoginRunTest, LocalhostWithAPortIsTcp)
{
    // The view gives the connection's own HOST column as binary data, so download writes it
    // unchanged to a file named "1". It reads "localhost:PORT" over TCP and just "localhost" over
    // the socket.
    sql("CREATE VIEW seen AS SELECT CAST(HOST AS BINARY) AS data FROM information_schema.PROCESSLIST "
        "WHERE ID = CONNECTION_ID()");
    const LoginValues values = db->login();
    // The socket path must come from MYSQL_UNIX_PORT in this process. It is passed on to the child
    // so the socket cases can reach the server.
    const QString socket = qEnvironmentVariable("MYSQL_UNIX_PORT");
    ASSERT_FALSE(socket.isEmpty());
    struct Case {
        QStringList arguments;
        bool tcp;
    };
    const QList<Case> cases{
        {{"-h", "localhost", "-P", values.port}, true},
        {{"-P", values.port}, true},
        {{"-h", "localhost", "-P", "3306"}, false},
        {{"-h", "localhost", "-P", values.port, "--protocol=socket"}, false},
        {{"-h", "localhost", "-P", values.port, "-S", socket}, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir out;
        // --no-defaults keeps this machine's option files out, so only the arguments, MYSQL_PWD
        // and MYSQL_UNIX_PORT shape the connection.
        const Outcome result = run(QStringList{"download", "seen", "data", out.path(), "--no-defaults", "-u",
                                               values.user, "-D", values.database} +
                                       c.arguments,
                                   {{"MYSQL_PWD", values.password}, {"MYSQL_UNIX_PORT", socket}});
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, 0) << label << result.err.constData();
        const QByteArray host = readFile(out.filePath("1"));
        // Both checks are needed: the first tells TCP from socket, and the second rules out any
        // other host text.
        EXPECT_EQ(host.startsWith("localhost:"), c.tcp) << label << ": " << host.constData();
        EXPECT_EQ(host == "localhost", !c.tcp) << label << ": " << host.constData();
    }
}

} // namespace
