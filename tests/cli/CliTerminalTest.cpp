// ferrowind-cli as a person sees it on a terminal: a progress line that fits, and a stop that
// takes effect at once, a large row arriving included.
#include "CliFixture.h"

#include <QElapsedTimer>
#include <QRegularExpression>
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
// terminal shows until it ends (or is ended after two minutes). Once the terminal shows stopAt,
// the program is sent SIGINT.
Shown runOnTerminal(const QStringList& arguments, unsigned short columns, const QString& password,
                    const QByteArray& stopAt = {})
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
    bool stopped = false;
    while (::waitpid(child, &shown.status, WNOHANG) == 0) {
        if (waited.elapsed() > 120000) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &shown.status, 0);
            break;
        }
        if (::poll(&output, 1, 20) > 0)
            if (const ssize_t got = ::read(terminal, buffer, sizeof buffer); got > 0)
                shown.output.append(buffer, got);
        if (!stopAt.isEmpty() && shown.output.contains(stopAt) && !stopped)
            stopped = ::kill(child, SIGINT) == 0;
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

class CliTerminalTest : public CliFixture {
protected:
    // The view "large": 'small' in row 1, 300 MB in row 2, read by the server from a file of the
    // folder it may read from: large, for the test to remove.
    void createLargeView(QString& large)
    {
        const QString files = qEnvironmentVariable("FERROWIND_TEST_FILES");
        ASSERT_FALSE(files.isEmpty()) << "scripts/test names the folder the server reads files from";
        large = QDir(files).filePath(QStringLiteral("large-%1").arg(db->name()));
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(300000000)); // sparse: quick to make
        file.close();
        sql("CREATE TABLE two (id INT PRIMARY KEY)");
        sql("INSERT INTO two VALUES (1), (2)");
        sql(QStringLiteral("CREATE VIEW large AS SELECT IF(id = 1, 'small', LOAD_FILE('%1')) AS data FROM two")
                .arg(large));
    }
};

// On a 40-column terminal the progress line counts towards the totals, known beforehand (a
// download's selected rows counted by the server, an upload's files and bytes from the file
// system), with the time left once a few seconds have passed, and neither it nor the summary ever
// wraps: long names are shortened in the middle, the summary is broken after its commas.
TEST_F(CliTerminalTest, ProgressFitsANarrowTerminal)
{
    sql("CREATE TABLE docs (id INT PRIMARY KEY, name VARCHAR(200) CHARACTER SET utf8mb4, data LONGBLOB)");
    sql("CREATE TABLE stored (id INT AUTO_INCREMENT PRIMARY KEY, data LONGBLOB)");
    const QStringList names{
        QStringLiteral("a rather long name for a product manual, second edition.pdf"),
        QStringLiteral("製品カタログ二〇二六年版の写真と仕様と価格表のすべて.pdf"),
        QStringLiteral("Übersicht über alle Ersatzteile und Zubehörteile des Sortiments.pdf"),
        QStringLiteral("short.pdf"),
    };
    QTemporaryDir files;
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(names[i % 4]).arg(i);
        sql(QStringLiteral("INSERT INTO docs VALUES (%1, '%2', REPEAT('x', 100000))").arg(i).arg(name));
        writeFile(files.filePath(name), QByteArray(100000, 'x'));
    }
    // Rows that take a while, so that the line is drawn again and again, long enough for an
    // estimate of the time left.
    sql("CREATE VIEW slow_docs AS SELECT id, name, IF(SLEEP(0.7) = 0, data, NULL) AS data FROM docs");
    const struct {
        QStringList arguments;
        QString totals;  // in a line that shows a shortened name
        bool timeLeft;   // a line says how long is left
        QString summary; // as broken to the width
        int written;     // files in OUT
    } cases[] = {
        {{"download", "slow_docs", "data", "OUT", "--name-from", "name", "--where", "id >= 2"},
         "/6 rows, ",
         true,
         "download: 6 rows, 6 files, 0.6 MB,\n  0 skipped, 0 failed in ",
         6},
        {{"upload", "stored", "data", files.path()},
         "/8 files, 0.0/0.8 MB",
         false,
         "upload: 8 rows, 8 files, 0.8 MB,\n  0 skipped, 0 failed in ",
         0},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.join(' ').toStdString();
        QTemporaryDir out;
        QStringList arguments = c.arguments;
        arguments.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), out.path());
        const Shown shown = runOnTerminal(arguments + login(), 40, db->login().password);
        ASSERT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 0) << shown.output.constData();
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), c.written) << label;
        QString output = QString::fromUtf8(shown.output).remove(QStringLiteral("\033[K"));
        output.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        int drawn = 0;
        int left = 0;
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            EXPECT_LE(columnsTaken(line), 40) << label << ": " << line.toStdString();
            drawn += line.contains(c.totals) && line.contains(QChar(0x2026)) ? 1 : 0;
            left += line.contains(QRegularExpression(QStringLiteral("\\d:\\d\\d left"))) ? 1 : 0;
        }
        EXPECT_GE(drawn, 1) << label << shown.output.constData(); // the names were shortened, not left out
        EXPECT_EQ(left > 0, c.timeLeft) << label << shown.output.constData();
        EXPECT_TRUE(output.contains(c.summary)) << label << shown.output.constData();
    }
    EXPECT_EQ(db->value("SELECT COUNT(*) FROM stored").toInt(), 8);
}

// While a 300 MB row arrives the line says how much of it came so far; a stop then ends the run.
TEST_F(CliTerminalTest, ALargeRowShowsItsBytesAsTheyArrive)
{
    QString large;
    const auto removeLarge = qScopeGuard([&] { QFile::remove(large); });
    ASSERT_NO_FATAL_FAILURE(createLargeView(large));
    QTemporaryDir out;
    const Shown shown = runOnTerminal(QStringList{"download", "large", "data", out.path()} + login(), 60,
                                      db->login().password, " MB received, ");
    EXPECT_TRUE(WIFEXITED(shown.status) && WEXITSTATUS(shown.status) == 130) << shown.output.constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("row 2: [0-9]+\\.[0-9] MB received, [0-9]+ s"))
                    .match(QString::fromUtf8(shown.output))
                    .hasMatch())
        << shown.output.constData();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"1"});
}

// A stop while a 300 MB row arrives ends the program at once, with no file for that row.
TEST_F(CliTerminalTest, StopDuringALargeRow)
{
    QString large;
    const auto removeLarge = qScopeGuard([&] { QFile::remove(large); });
    ASSERT_NO_FATAL_FAILURE(createLargeView(large));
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
