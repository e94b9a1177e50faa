// The shell completions as a shell runs them against the real server: table and field names
// fetched with the login options of the command line, and the zsh function loaded by zsh itself.
#include "CliFixture.h"
#include "QtPrinting.h"

#include "cli/Completion.h"
#include "cli/Registry.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

struct Shell {
    QStringList offered; // sorted
    QByteArray err;
};

// Runs the shell with that script; whatever it prints, one word a line, sorted.
Shell runShell(const QString& shell, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(shell, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << shell.toStdString();
    QStringList offered =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return {offered, process.readAllStandardError()};
}

class CliCompletionTest : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        if (!db)
            return;
        sql("CREATE TABLE Pics (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(20), data LONGBLOB)");
        sql("CREATE TABLE apples (data LONGBLOB)");
        sql("CREATE TABLE `order lines` (`unit price` INT, data LONGBLOB)");
        m_bash = writeFile(m_folder.filePath(QStringLiteral("ferrowind-cli")), BashCompletion().toUtf8());
        m_zsh = writeFile(m_folder.filePath(QStringLiteral("_ferrowind-cli")), ZshCompletion().toUtf8());
    }

    // The password in MYSQL_PWD, as a user keeps it out of the command line; HOME without option files.
    QProcessEnvironment environment(const QString& password = QString()) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), password.isNull() ? db->login().password : password);
        environment.insert(QStringLiteral("HOME"), m_folder.path());
        return environment;
    }

    // What bash offers after the words, the built program being the command word.
    Shell bash(const QStringList& words, const QString& password = QString()) const
    {
        return runShell(QStringLiteral("bash"),
                        QStringList{QStringLiteral("-c"),
                                    QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); "
                                                   "_ferrowind_cli; printf '%s\\n' \"${COMPREPLY[@]}\""),
                                    QStringLiteral("bash"), m_bash, QStringLiteral(FERROWIND_CLI)} +
                            words,
                        environment(password));
    }

    QTemporaryDir m_folder;
    QString m_bash, m_zsh;
};

TEST_F(CliCompletionTest, BashCompletesTableAndFieldNamesWithTheLoginOfTheCommandLine)
{
    const QStringList tables{"Pics", "apples", "order lines"};
    const QStringList dbLogin = login();
    struct Case {
        QStringList words;
        QStringList offered;
        QString password = QString();
    };
    const QList<Case> cases{
        {dbLogin + QStringList{"download", ""}, tables},
        {QStringList{"fields"} + dbLogin + QStringList{""}, tables},
        {QStringList{"-q", "upload"} + dbLogin + QStringList{"a"}, {"apples"}},
        {dbLogin + QStringList{"download", "Pics", ""}, {"data", "id", "name"}},
        {dbLogin + QStringList{"upload", "order lines", "u"}, {"unit price"}},
        {QStringList{"--host", "=", dbLogin[1]} + dbLogin.mid(2) + QStringList{"download", "Pics", "n"}, {"name"}},
        // No names where they cannot be had: -p would prompt, a refused login or a wrong table.
        {dbLogin + QStringList{"-p", "download", ""}, {}},
        {dbLogin + QStringList{"-qp", "download", ""}, {}},
        {dbLogin + QStringList{"--password", "download", ""}, {}},
        {dbLogin + QStringList{"download", ""}, {}, "wrong"},
        {dbLogin + QStringList{"download", "nosuch", ""}, {}},
    };
    for (const Case& c : cases) {
        const std::string label = c.words.join(' ').toStdString();
        QElapsedTimer timer;
        timer.start();
        const Shell offered = bash(c.words, c.password);
        EXPECT_EQ(offered.offered, c.offered) << label;
        EXPECT_EQ(offered.err, QByteArray()) << label;
        EXPECT_LT(timer.elapsed(), 10000) << label;
    }
}

// Names come from the server and are offered as they are: never expanded by the shell, so a
// name that reads as a command substitution, a glob or a brace list runs and matches nothing.
TEST_F(CliCompletionTest, BashOffersOddNamesAsTheyAreAndRunsNothingInThem)
{
    const QString marker = m_folder.filePath(QStringLiteral("ran"));
    const QString substitution = QStringLiteral("$(touch %1)").arg(marker);
    sql(QStringLiteral("CREATE TABLE `%1` (data LONGBLOB)").arg(substitution));
    sql("CREATE TABLE `a*` (`it's` INT, `back``tick \"x\"` INT, data LONGBLOB)");
    sql("CREATE TABLE `tab{1,2}` (data LONGBLOB)");
    const QStringList dbLogin = login();
    struct Case {
        QStringList words;
        QStringList offered;
    };
    const QList<Case> cases{
        {dbLogin + QStringList{"download", "$"}, {substitution}},
        {dbLogin + QStringList{"download", "a"}, {"a*", "apples"}},
        {dbLogin + QStringList{"download", "t"}, {"tab{1,2}"}},
        {dbLogin + QStringList{"upload", "a*", ""}, {"back`tick \"x\"", "data", "it's"}},
        {dbLogin + QStringList{"upload", "a*", "i"}, {"it's"}},
    };
    for (const Case& c : cases) {
        const Shell offered = bash(c.words);
        EXPECT_EQ(offered.offered, c.offered) << c.words.join(' ').toStdString();
        EXPECT_EQ(offered.err, QByteArray()) << c.words.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// zsh loads the function through compinit, as from the package's folder, and it offers the
// commands with their help, an option's help, files, and names from the server.
TEST_F(CliCompletionTest, ZshLoadsTheFunctionAndOffersCommandsOptionsAndNames)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
        GTEST_SKIP() << "zsh is not installed (scripts/setup test)";
    // The completion system's own functions stand in for the listing: they print what they are given.
    const QString script = QStringLiteral("fpath=(\"$1\" $fpath); shift; autoload -Uz compinit; compinit -u -D\n"
                                          "[[ $_comps[ferrowind-cli] == _ferrowind-cli ]] || { print -u2 \"not "
                                          "registered: $_comps[ferrowind-cli]\"; exit 1 }\n"
                                          "_describe() { print -rl -- \"${(@P)4}\" }\n"
                                          "compadd() { [[ $1 == -- ]] && shift; print -rl -- \"$@\" }\n"
                                          "_files() { print -r -- \"<files $*>\" }\n"
                                          "words=(\"$@\"); CURRENT=$#words\n"
                                          "_ferrowind-cli\n");
    const auto zsh = [&](const QStringList& words) {
        return runShell(QStringLiteral("zsh"),
                        QStringList{QStringLiteral("-f"), QStringLiteral("-c"), script, QStringLiteral("zsh"),
                                    m_folder.path(), QStringLiteral(FERROWIND_CLI)} +
                            words,
                        environment());
    };

    QStringList commands;
    for (const Command* command : AllCommands())
        commands.append(command->name() + QLatin1Char(':') + command->declaration().summary);
    commands.sort();
    QStringList withHelp = commands + QStringList{QStringLiteral("help:the help of ferrowind-cli or of one COMMAND")};
    withHelp.sort();
    struct Case {
        QStringList words;
        QStringList offered;
    };
    const QStringList dbLogin = login();
    const QList<Case> cases{
        {{""}, withHelp},
        {{"help", ""}, commands},
        {{"--ssl-ca", ""}, {"<files >"}},
        {{"--ssl-capath", ""}, {"<files -/>"}},
        {{"--host", ""}, {}},
        {dbLogin + QStringList{"download", ""}, {"Pics", "apples", "order lines"}},
        {dbLogin + QStringList{"upload", "'order lines'", ""}, {"data", "unit price"}},
        {dbLogin + QStringList{"-p", "upload", ""}, {}},
        {dbLogin + QStringList{"download", "Pics", "data", ""}, {"<files >"}},
    };
    for (const Case& c : cases) {
        const Shell offered = zsh(c.words);
        EXPECT_EQ(offered.offered, c.offered) << c.words.join(' ').toStdString();
        EXPECT_EQ(offered.err, QByteArray()) << c.words.join(' ').toStdString();
    }
    const Shell options = zsh({QStringLiteral("download"), QStringLiteral("--pa")});
    const auto help = [](const QString& name) {
        for (const Option* option : OptionsOf(FindCommand(QStringLiteral("download"))))
            if (option->name == name)
                return option->help.section(QLatin1Char('\n'), 0, 0);
        return QString();
    };
    EXPECT_TRUE(options.offered.contains(QStringLiteral("--pad:") + help(QStringLiteral("pad"))));
    EXPECT_TRUE(options.offered.contains(QStringLiteral("-h:") + help(QStringLiteral("host"))));
    EXPECT_EQ(options.err, QByteArray());
}

} // namespace
