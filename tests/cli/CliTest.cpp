// ferrowind-cli run as a user runs it: a child process against the throwaway server, real files.
// Here are what only a process shows: stop signals, exit status, the password prompt on standard
// input and a terminal, and which output goes where; the rest runs in process (CliInProcessTest).
#include "CliFixture.h"
#include "Login.h"
#include "LoopbackProxy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <mysql.h>
#include <numeric>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

class CliTest : public CliFixture {
protected:
    // The login options follow the arguments, unless the arguments hold "--no-login": then the
    // login values the windows saved wait, in a settings folder of the test's own, for
    // --saved-login.
    QProcessEnvironment prepare(QStringList& arguments, const QString& password)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), password.isNull() ? db->login().password : password);
        if (arguments.removeAll(QStringLiteral("--no-login")) == 0)
            arguments += login();
        else
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), storeLoginIn(m_config.path(), db->login()));
        return environment;
    }

    void start(QProcess& process, QStringList arguments, const QString& password = QString())
    {
        process.setProcessEnvironment(prepare(arguments, password));
        process.start(QStringLiteral(FERROWIND_CLI), arguments);
        ASSERT_TRUE(process.waitForStarted());
    }

    Outcome run(QStringList arguments, const QString& password = QString(), const QByteArray& input = {})
    {
        const QProcessEnvironment environment = prepare(arguments, password);
        return runCli(arguments, environment, input);
    }

    QTemporaryDir m_config;
};

TEST_F(CliTest, InterruptLeavesNoPartialFileOrRow)
{
    // A view that hands out its rows slowly, so that the signal comes in the middle.
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", patterned(100000 + i, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER slow_insert BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(0.05)");
    QTemporaryDir files;
    QList<QByteArray> sent;
    for (int i = 0; i < 40; ++i) {
        sent.append(patterned(2 * 1024 * 1024 + i, i));
        writeFile(files.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))), sent.last());
    }

    QTemporaryDir out;
    struct Case {
        QStringList arguments;
        std::function<qsizetype()> done;
    };
    const QList<Case> cases{
        {{"download", "slow", "data", out.path(), "--json"}, [&] { return QDir(out.path()).count() - 2; }},
        {{"upload", "target", "data", files.path(), "--json"},
         [&] { return column("SELECT COUNT(*) FROM target").value(0).toLongLong(); }},
    };
    for (const Case& c : cases) {
        QProcess process;
        start(process, c.arguments);
        QElapsedTimer waited;
        waited.start();
        while (c.done() < 3 && waited.elapsed() < 20000)
            QThread::msleep(20);
        ::kill(pid_t(process.processId()), SIGINT);
        waited.restart();
        ASSERT_TRUE(process.waitForFinished(5000)) << c.arguments[0].toStdString();
        EXPECT_LT(waited.elapsed(), 2500) << c.arguments[0].toStdString(); // a second, and room for a busy machine
        EXPECT_EQ(process.exitCode(), 130) << c.arguments[0].toStdString();
        const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        EXPECT_TRUE(summary["cancelled"].toBool()) << c.arguments[0].toStdString();
        EXPECT_TRUE(process.readAllStandardError().contains("interrupted")) << c.arguments[0].toStdString();
        EXPECT_GE(c.done(), 3) << c.arguments[0].toStdString();
        EXPECT_LT(c.done(), 40) << c.arguments[0].toStdString();
    }
    // Every file and every row is whole: the first ones, in order.
    const QMap<QString, QByteArray> written = filesBelow(out.path());
    for (const auto& [name, bytes] : written.asKeyValueRange()) {
        const int row = name.toInt(); // "<n>"
        EXPECT_EQ(bytes, patterned(100000 + row - 1, row - 1)) << name.toStdString();
    }
    EXPECT_EQ(column("SELECT data FROM target ORDER BY id"), sent.mid(0, column("SELECT data FROM target").size()));
}

TEST_F(CliTest, ExitStatusAndJson)
{
    QTemporaryDir files;
    createStatusExamples(files);
    const LoginValues values = db->login();
    writeFile(files.filePath("wrong.cnf"), "[client]\npassword=wrong\n");
    const QList<StatusCase> cases{
        {{}, 2, "", "no command"},
        {{"--help"}, 0, "Usage: ferrowind-cli COMMAND", ""},
        {{"tables", "-psecret"}, 2, "", "never taken from the command line"},
        {{"tables", "--json"}, 2, "\"error\":\"login failed: ", "login failed", "wrong password"},
        {{"tables", "-p"},
         0,
         "apples\nmysys\nPics\n",
         "Enter password",
         "wrong password",
         values.password.toUtf8() + "\n"},
        // The option file alone is a login option: the login the windows saved is not used.
        {{"tables", "--no-login", "--defaults-file", files.filePath("wrong.cnf")}, 2, "", "login failed", ""},
        {{"tables", "--no-login", "--saved-login"}, 0, "apples\nmysys\nPics\n", "", "wrong password"},
        {{"upload", "Pics", "data", files.filePath("good"), "--json", "--quiet"}, 0, "\"rows\":1", ""},
    };
    for (const StatusCase& c : cases) {
        const Outcome result = run(c.arguments, c.password, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString() << result.err.constData();
        EXPECT_TRUE(result.out.contains(c.out)) << c.arguments.join(' ').toStdString() << result.out.constData();
        EXPECT_TRUE(result.err.contains(c.err)) << c.arguments.join(' ').toStdString() << result.err.constData();
        if (c.arguments.contains("--quiet")) {
            EXPECT_EQ(result.err, QByteArray());
        }
    }
}

TEST_F(CliTest, ASessionKilledMidDownloadIsCountedAsAFailedRow)
{
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", patterned(100000, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    QTemporaryDir out;
    QProcess process;
    start(process, {"download", "slow", "data", out.path(), "--json"});
    QElapsedTimer waited;
    waited.start();
    while (QDir(out.path()).count() - 2 < 3 && waited.elapsed() < 20000)
        QThread::msleep(20);
    const QByteArray id = column(QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                                                "AND INFO LIKE 'Select%slow%' AND ID <> CONNECTION_ID()")
                                     .arg(db->name()))
                              .value(0);
    ASSERT_FALSE(id.isEmpty());
    sql("KILL CONNECTION " + id);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 1);
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    const QJsonArray failed = summary["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject()["item"].toString(), QStringLiteral("row %1").arg(summary["rows"].toInt() + 1));
    EXPECT_FALSE(summary["error"].toString().isEmpty());
    EXPECT_FALSE(summary["cancelled"].toBool());
    EXPECT_TRUE(process.readAllStandardError().contains(" 1 failed"));
}

// The stop cuts the session off: a server that went silent, at the login or halfway, holds nothing up.
TEST_F(CliTest, AStopEndsTheRunPromptlyWhenTheServerIsSilent)
{
    sql("CREATE TABLE source (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    for (int i = 0; i < 40; ++i)
        insertHex("source", patterned(100000, i));
    sql("CREATE VIEW slow AS SELECT IF(SLEEP(0.05) = 0, data, NULL) AS data FROM source ORDER BY id");
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    sql("CREATE TRIGGER slow_insert BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(0.05)");
    QTemporaryDir files, out;
    for (int i = 0; i < 40; ++i)
        writeFile(files.filePath(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'))), patterned(1024 * 1024, i));
    struct Case {
        const char* phase;
        QStringList arguments;
        int signal;
        std::function<qsizetype()> done; // null: silent from the start
    };
    const QList<Case> cases{
        {"login", {"download", "slow", "data", out.path(), "--json"}, SIGHUP, nullptr},
        {"download",
         {"download", "slow", "data", out.path(), "--json"},
         SIGINT,
         [&] { return QDir(out.path()).count() - 2; }},
        {"upload",
         {"upload", "target", "data", files.path(), "--json"},
         SIGTERM,
         [&] { return column("SELECT COUNT(*) FROM target").value(0).toLongLong(); }},
    };
    for (const Case& c : cases) {
        LoopbackProxy proxy(db->login().port.toInt());
        m_port = QString::number(proxy.port());
        if (!c.done)
            proxy.goSilent();
        QProcess process;
        start(process, c.arguments);
        QElapsedTimer waited;
        waited.start();
        while (c.done && c.done() < 2 && waited.elapsed() < 20000)
            QThread::msleep(20);
        proxy.goSilent();
        QThread::msleep(500); // the program now waits on the server
        ::kill(pid_t(process.processId()), c.signal);
        waited.restart();
        ASSERT_TRUE(process.waitForFinished(20000)) << c.phase;
        EXPECT_LT(waited.elapsed(), 5000) << c.phase; // it waited 30 s and more before
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.phase;
        EXPECT_EQ(process.exitCode(), 130) << c.phase;
        const QByteArray err = process.readAllStandardError();
        EXPECT_TRUE(err.contains("(interrupted)")) << c.phase << err.constData();
        EXPECT_FALSE(err.contains("Lost connection")) << c.phase << err.constData();
        const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        EXPECT_TRUE(summary["cancelled"].toBool()) << c.phase;
        // Cut off while the server stored a row, the upload cannot tell whether it is there.
        for (const QJsonValue& failure : summary["failed"].toArray())
            EXPECT_TRUE(failure.toObject()["reason"].toString().contains(QStringLiteral("may have been stored")))
                << c.phase;
    }
}

// A stop cuts the session off while the server stores a row, which it may finish all the same:
// the file is reported as neither stored nor not stored. (A table without transactions: a table
// with them has its rows committed, and its stops land before or after that.)
TEST_F(CliTest, AStopWhileARowIsStoredLeavesItsOutcomeOpen)
{
    sql("CREATE TABLE target (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB) ENGINE=MyISAM");
    sql("CREATE TRIGGER slow_store BEFORE INSERT ON target FOR EACH ROW SET @pause = SLEEP(1.5)");
    QTemporaryDir files;
    writeFile(files.filePath("a"), "first");
    writeFile(files.filePath("b"), "second");
    const QString storing =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1' "
                       "AND (INFO LIKE 'INSERT%' OR INFO LIKE '%SLEEP(1.5)%') AND ID <> CONNECTION_ID()")
            .arg(db->name());
    QProcess process;
    start(process, {"upload", "target", "data", files.path(), "--json"});
    QElapsedTimer waited;
    waited.start();
    while (column(storing).value(0) == "0" && waited.elapsed() < 20000)
        QThread::msleep(20);
    ::kill(pid_t(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 130);
    while (column(storing).value(0) != "0" && waited.elapsed() < 20000) // the server's own pace
        QThread::msleep(20);
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(summary["files"].toInt(), 0);
    const QJsonArray failed = summary["failed"].toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].toObject()["reason"].toString().contains(QStringLiteral("may have been stored")));
    EXPECT_EQ(column("SELECT COUNT(*) FROM target").value(0), QByteArray("1")); // it was
}

// On a terminal: what is typed is not shown, and Ctrl-C at the prompt stops with the echo back on.
TEST_F(CliTest, PasswordPromptOnATerminal)
{
    const QByteArray password = db->login().password.toUtf8();
    std::vector<QByteArray> arguments;
    for (const QString& argument : QStringList{QStringLiteral(FERROWIND_CLI), "tables", "-p"} + login())
        arguments.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& each : arguments)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    struct Case {
        QByteArray typed;
        int exitCode;
    };
    for (const Case& c : {Case{password + "\n", 0}, Case{"\x03", 130}}) {
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) { // only calls that are safe after a fork, up to the exec
            ::unsetenv("MYSQL_PWD");
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Type once the program has turned the echo off (or after a while, when it never does).
        QElapsedTimer waited;
        waited.start();
        termios settings{};
        while (waited.elapsed() < 3000 && (tcgetattr(terminal, &settings) != 0 || (settings.c_lflag & ECHO)))
            QThread::msleep(10);
        ASSERT_EQ(::write(terminal, c.typed.constData(), size_t(c.typed.size())), c.typed.size());
        // Read what the terminal shows until the program ends, or end it after a while.
        QByteArray shown;
        char buffer[4096];
        int status = 0;
        waited.restart();
        pollfd output{terminal, POLLIN, 0};
        while (::waitpid(child, &status, WNOHANG) == 0 && waited.elapsed() < 10000)
            if (::poll(&output, 1, 20) > 0)
                if (const ssize_t got = ::read(terminal, buffer, sizeof buffer); got > 0)
                    shown.append(buffer, got);
        if (waited.elapsed() >= 10000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        for (ssize_t got; ::poll(&output, 1, 0) > 0 && (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        ASSERT_EQ(tcgetattr(terminal, &settings), 0);
        ::close(terminal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << status << shown.constData();
        EXPECT_TRUE(shown.contains("Enter password")) << shown.constData();
        EXPECT_FALSE(shown.contains(password)) << shown.constData();
        EXPECT_TRUE(settings.c_lflag & ECHO);
    }
}

} // namespace
