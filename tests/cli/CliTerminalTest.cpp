// ferrowind-cli as a person sees it on a terminal: a progress line that fits, and a stop that
// takes effect at once, a large row arriving included.
#include "CliFixture.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Shown {
    int status = -1; // as waitpid gives it
    QByteArray output;
};

// The program on a pseudo-terminal of that width, with the password in its environment; what the
// terminal shows until it ends (or is ended after two minutes).
Shown runOnTerminal(const QStringList& arguments, unsigned short columns, const QString& password)
{
    std::vector<QByteArray> words{QByteArray(FERROWIND_CLI)};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray passwordSetting = "MYSQL_PWD=" + password.toLocal8Bit();
    winsize size{24, columns, 0, 0};
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0)
        return {};
    if (child == 0) { // only calls that are safe after a fork, up to the exec
        ::putenv(const_cast<char*>(passwordSetting.constData()));
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Shown shown;
    char buffer[4096];
    QElapsedTimer waited;
    waited.start();
    pollfd output{terminal, POLLIN, 0};
    while (::waitpid(child, &shown.status, WNOHANG) == 0) {
        if (waited.elapsed() > 120000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &shown.status, 0);
            break;
        }
        if (::poll(&output, 1, 20) > 0)
            if (const ssize_t got = ::read(terminal, buffer, sizeof buffer); got > 0)
                shown.output.append(buffer, got);
    }
    for (ssize_t got; ::poll(&output, 1, 0) > 0 && (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        shown.output.append(buffer, got);
    ::close(terminal);
    return shown;
}

// Columns a line takes, for the scripts the names below use: CJK ideographs take two.
int columnsTaken(const QString& line)
{
    int columns = 0;
    for (const uint c : line.toUcs4())
        columns += c >= 0x4e00 && c <= 0x9fff ? 2 : 1;
    return columns;
}

class CliTerminalTest : public CliFixture {};

TEST_F(CliTerminalTest, ProgressFitsANarrowTerminal)
{
    sql("CREATE TABLE docs (id INT PRIMARY KEY, name VARCHAR(200) CHARACTER SET utf8mb4, data LONGBLOB)");
    const QStringList names{
        QStringLiteral("a rather long name for a product manual, second edition.pdf"),
        QStringLiteral("製品カタログ二〇二六年版の写真と仕様と価格表のすべて.pdf"),
        QStringLiteral("Übersicht über alle Ersatzteile und Zubehörteile des Sortiments.pdf"),
        QStringLiteral("short.pdf"),
    };
    for (int i = 0; i < 8; ++i)
        sql(QStringLiteral("INSERT INTO docs VALUES (%1, '%2 %1', REPEAT('x', 100000))").arg(i).arg(names[i % 4]));
    // Rows that take a while, so that the line is drawn again and again.
    sql("CREATE VIEW slow_docs AS SELECT name, IF(SLEEP(0.15) = 0, data, NULL) AS data FROM docs");
    QTemporaryDir out;
    const Shown shown =
        runOnTerminal(QStringList{"download", "slow_docs", "data", out.path(), "--name-from", "name"} + login(), 40,
                      db->login().password);
    ASSERT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0) << shown.output.constData();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 8);
    int drawn = 0;
    QString output = QString::fromUtf8(shown.output).remove(QStringLiteral("\033[K"));
    output.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("download: "))) // the summary, a message like any other
            continue;
        EXPECT_LE(columnsTaken(line), 40) << line.toStdString();
        drawn += line.contains(QStringLiteral(" rows, ")) && line.contains(QChar(0x2026)) ? 1 : 0;
    }
    EXPECT_GE(drawn, 1) << shown.output.constData(); // the names were shortened, not left out
}

// A stop while a 300 MB row arrives ends the program at once, with no file for that row.
TEST_F(CliTerminalTest, StopDuringALargeRow)
{
    // The server reads the large value from a file of the folder it may read from.
    const QString files = qEnvironmentVariable("FERROWIND_TEST_FILES");
    ASSERT_FALSE(files.isEmpty()) << "scripts/test names the folder the server reads files from";
    const QString large = QDir(files).filePath(QStringLiteral("large-%1").arg(db->name()));
    QFile file(large);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(300000000)); // sparse: quick to make
    file.close();
    const auto removeLarge = qScopeGuard([&] { QFile::remove(large); });
    sql("CREATE TABLE two (id INT PRIMARY KEY)");
    sql("INSERT INTO two VALUES (1), (2)");
    sql(QStringLiteral("CREATE VIEW large AS SELECT IF(id = 1, 'small', LOAD_FILE('%1')) AS data FROM two").arg(large));
    QTemporaryDir out;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), db->login().password);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(FERROWIND_CLI),
                  QStringList{"download", "large", "data", out.path(), "--json"} + login());
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(out.filePath("1")) && waited.elapsed() < 20000)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(out.filePath("1")));
    QThread::msleep(300); // the large row is on its way
    ::kill(pid_t(process.processId()), SIGINT);
    waited.restart();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_LT(waited.elapsed(), 2500); // it took 15 s and more before
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 130);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"1"});
    const QJsonObject summary = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_TRUE(summary["cancelled"].toBool());
    EXPECT_EQ(summary["files"].toInt(), 1);
}

} // namespace
