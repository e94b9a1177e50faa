// The options' declarations against what a user reads and types: --help, the man page, the bash
// completion, and the parser's checks of each kind of value.
#include "FileContents.h"
#include "InProcess.h"
#include "QtPrinting.h"

#include "cli/CommonOptions.h"
#include "cli/Completion.h"
#include "cli/Help.h"
#include "cli/Registry.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mysql.h>

namespace {

// Maps each option to the label OptionLabel gives it, keeping the input order, so the result can
// be compared row for row with the help text and the man page; an empty list gives an empty list.
QStringList labels(const QList<const Option*>& options)
{
    QStringList labels;
    for (const Option* option : options)
        labels.append(OptionLabel(*option));
    return labels;
}

// The pointers point into the caller's list, so they are only usable while that list (a
// declaration's or a group's options) lives unchanged; this lets declared options go through the
// same labels() as OptionsOf's pointers.
QList<const Option*> pointers(const QList<Option>& options)
{
    QList<const Option*> pointers;
    for (const Option& option : options)
        pointers.append(&option);
    return pointers;
}

// The rows of a help text whose labels begin with a dash (options) or follow "Commands:".
QStringList helpLabels(const QString& help, bool commands)
{
    QStringList labels;
    bool inCommands = false;
    // A row counts only when it is indented by exactly two spaces, so wrapped description lines
    // (three or more spaces) are skipped; its label is the text up to the first double space, e.g.
    // "  -q, --quiet  Say less" gives "-q, --quiet".
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        // A blank line ends the "Commands:" block, so option rows after it are never read as
        // commands.
        if (line == QLatin1String("Commands:") || line.isEmpty())
            inCommands = line == QLatin1String("Commands:");
        else if ((commands ? inCommands : line.startsWith(QLatin1String("  -"))) &&
                 !line.startsWith(QLatin1String("   ")))
            labels.append(line.mid(2).section(QLatin1String("  "), 0, 0));
    }
    return labels;
}

// The man page's tags under .TP, as the help would label them, by subsection (OPTIONS) or as
// "COMMANDS" (the commands listed in DESCRIPTION).
QMap<QString, QStringList> manLabels()
{
    QFile page(QStringLiteral(FERROWIND_CLI_MAN));
    // EXPECT rather than ASSERT because the function returns a value; if the page cannot be
    // opened, readAll gives nothing and the final map comparison fails instead.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
    // A dash and one letter standing alone, after the start or whitespace and before whitespace, a
    // quote or the end; "--quiet" does not match because a second dash follows the first.
    static const QRegularExpression letter(QStringLiteral("(?:^|\\s)-([A-Za-z])(?=[\\s\"]|$)"));
    static const QRegularExpression longName(QStringLiteral("--([a-z-]+)"));
    // A quoted word after a space, e.g. a tag ending in " column=value" yields "column=value",
    // later upper-cased to COLUMN=VALUE as the help shows it.
    static const QRegularExpression value(QStringLiteral("\"\\s([\\w=/]+)\"")); // "column=value", "k/n" too
    // A .B or .BI line with a command name, optional quoted operand words and an optional trailing
    // \fR... for repetition: `.BI download " table field dir"` gives captures "download" and
    // "table field dir".
    static const QRegularExpression operands(QStringLiteral("^\\.BI? (\\w+)(?: \" ([\\w ]+)\")?( \\\\fR\\.\\.\\.)?$"));
    QMap<QString, QStringList> found;
    QString section, subsection;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Section and subsection both persist until the next heading of their kind; the subsection
        // is not reset by .SH, and only OPTIONS uses it.
        if (lines[i].startsWith(QLatin1String(".SH ")))
            section = lines[i].mid(4);
        if (lines[i].startsWith(QLatin1String(".SS ")))
            subsection = lines[i].mid(4);
        // Only .TP paragraphs carry tags, and the tag is the following line; a .TP on the last
        // line has no tag and is skipped.
        if (lines[i] != QLatin1String(".TP") || i + 1 >= lines.size())
            continue;
        // groff writes hyphens as "\-"; unescaping them lets the regexes see "--host" and "-q".
        const QString tag = QString(lines[i + 1]).replace(QLatin1String("\\-"), QLatin1String("-"));
        if (section == QLatin1String("DESCRIPTION")) {
            const QRegularExpressionMatch match = operands.match(tag);
            EXPECT_TRUE(match.hasMatch()) << tag.toStdString();
            // trimmed() drops the trailing space when there are no operands, so a command tagged
            // alone gives "tables", not "tables ".
            const QString label = (match.captured(1) + QLatin1Char(' ') + match.captured(2).toUpper()).trimmed();
            found[QStringLiteral("COMMANDS")].append(match.captured(3).isEmpty() ? label
                                                                                 : label + QStringLiteral("..."));
        } else if (section == QLatin1String("OPTIONS")) {
            // With no lone-letter match the "-x, " prefix is left out, matching the help's rows
            // for long-only options.
            const QString shortForm = letter.match(tag).captured(1);
            QString label = shortForm.isEmpty() ? QString() : QStringLiteral("-%1, ").arg(shortForm);
            label += QStringLiteral("--") + longName.match(tag).captured(1);
            if (const QString name = value.match(tag).captured(1); !name.isEmpty())
                label += QLatin1Char(' ') + name.toUpper();
            // Keyed by subsection, so each man subsection must equal one command's or one option
            // group's list.
            found[subsection].append(label);
        }
    }
    return found;
}

// What the bash completion offers after the words given.
QStringList completed(const QString& script, const QStringList& words)
{
    // In bash -c, "bash" becomes $0 and the script $1; after sourcing it and shifting,
    // "ferrowind-cli" plus the words form COMP_WORDS, with COMP_CWORD the last index: words
    // {"download","-"} give COMP_WORDS=(ferrowind-cli download -), COMP_CWORD=2.
    const QStringList arguments{
        QStringLiteral("-c"),
        QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _ferrowind_cli; "
                       "printf '%s\\n' \"${COMPREPLY[@]}\""),
        QStringLiteral("bash"), script, QStringLiteral("ferrowind-cli")};
    QProcess bash;
    bash.start(QStringLiteral("bash"), arguments + words);
    // A 20 s limit; if bash hangs the expectation fails and whatever output was read so far is
    // compared.
    EXPECT_TRUE(bash.waitForFinished(20000));
    // SkipEmptyParts makes no replies an empty list, and sorting makes comparisons independent of
    // the order replies are offered in.
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

TEST(CliOptionsTest, HelpManPageAndCompletionListWhatIsDeclared)
{
    QTemporaryDir folder;
    // The script's own path is reused later as an existing file for file-name completion.
    const QString script = writeFile(folder.filePath(QStringLiteral("ferrowind-cli")), BashCompletion().toUtf8());

    QMap<QString, QStringList> declared;
    QStringList commandLabels, commandNames;
    for (const Command* command : AllCommands()) {
        const CommandDeclaration& declaration = command->declaration();
        const QStringList own = labels(pointers(declaration.options));
        // Only commands with options of their own get a man subsection, keyed by the capitalised
        // name, e.g. "download" becomes "Download".
        if (!own.isEmpty())
            declared[declaration.name.at(0).toUpper() + declaration.name.mid(1)] = own;
        // trimmed() handles commands without operands, so "tables" has no trailing space, like the
        // man label.
        commandLabels.append((declaration.name + QLatin1Char(' ') + declaration.operands).trimmed());
        commandNames.append(declaration.name);

        const QList<const Option*> options = OptionsOf(command);
        // A command's help must list exactly the rows OptionsOf gives, in the same order.
        EXPECT_EQ(helpLabels(HelpText(declaration.name), false), labels(options)) << declaration.name.toStdString();
        QStringList words;
        for (const Option* option : options)
            words << QStringLiteral("--") + option->name
                  << (option->letter.isNull() ? QString() : QStringLiteral("-") + option->letter);
        words.removeAll(QString());
        words.sort();
        EXPECT_EQ(completed(script, {declaration.name, QStringLiteral("-")}), words) << declaration.name.toStdString();
    }
    for (const OptionGroup* group : CommonOptionGroups())
        declared[group->name] = labels(pointers(group->options));
    commandLabels.append(QStringLiteral("help COMMAND"));
    commandNames.append(QStringLiteral("help"));
    // help is appended after the declared commands, so the man page and the help must both list it
    // last.
    declared[QStringLiteral("COMMANDS")] = commandLabels;

    // Whole-map equality: the same subsection names, and in each the same labels in the same
    // order.
    EXPECT_EQ(manLabels(), declared);
    EXPECT_EQ(helpLabels(HelpText(QString()), true), commandLabels);
    EXPECT_EQ(helpLabels(HelpText(QString()), false), labels(OptionsOf(nullptr)));
    commandNames.sort();
    // An empty word right after the program name must offer every command, help included.
    EXPECT_EQ(completed(script, {QString()}), commandNames);
    // A value to type is not completed from the options; a file's is from the files.
    EXPECT_EQ(completed(script, {QStringLiteral("download"), QStringLiteral("--pad"), QString()}), QStringList());
    // The script path ends in "ferrowind-cli"; dropping the last three characters leaves a prefix
    // ending in "ferrowind-", which each file-taking option must complete to the whole path.
    for (const char* option : {"--defaults-file", "--ssl-ca", "--ssl-capath", "--ssl-key", "--ssl-crlpath", "-S"})
        EXPECT_EQ(completed(script, {QLatin1String(option), script.left(script.size() - 3)}), QStringList{script})
            << option;
}

// bash hands "--host=db" over as "--host", "=" and "db".
TEST(CliOptionsTest, CompletionReadsOptionValuesJoinedByEquals)
{
    QTemporaryDir folder;
    const QString script = writeFile(folder.filePath(QStringLiteral("ferrowind-cli")), BashCompletion().toUtf8());
    // Kept separate because bash hands the "=" over as a word of its own.
    const QString eq = QStringLiteral("=");

    // After the value "db" the next word is a command position again, so --host=db must not
    // swallow it.
    EXPECT_EQ(completed(script, {QStringLiteral("--host"), eq, QStringLiteral("db"), QString()}),
              (QStringList{QStringLiteral("download"), QStringLiteral("fields"), QStringLiteral("help"),
                           QStringLiteral("tables"), QStringLiteral("upload")}));
    EXPECT_EQ(completed(script, {QStringLiteral("--host"), eq, QStringLiteral("db"), QStringLiteral("download"),
                                 QStringLiteral("--pa")}),
              (QStringList{QStringLiteral("--pad"), QStringLiteral("--part"), QStringLiteral("--password")}));
    EXPECT_EQ(completed(script, {QStringLiteral("--defaults-file"), eq, script.left(script.size() - 3)}),
              QStringList{script});
}

// "help" takes one command; a bundle of short options ending with one that takes a value takes the
// next word as that value.
TEST(CliOptionsTest, CompletionKnowsHelpAndBundledOptions)
{
    QTemporaryDir folder;
    const QString script = writeFile(folder.filePath(QStringLiteral("ferrowind-cli")), BashCompletion().toUtf8());
    // help is left out here because it is offered only where a command position also allows it;
    // the case that expects it adds it.
    const QStringList commands{"download", "fields", "tables", "upload"};
    struct Case {
        QStringList words;
        QStringList offered;
    };
    // "-qh" ends with h, which takes a value, so the word after it offers nothing; once "db1"
    // fills it, the commands and help are offered again.
    const QList<Case> cases{
        {{"he"}, {"help"}},
        {{"help", ""}, commands},
        {{"-q", "help", "--host", "db1", "d"}, {"download"}},
        {{"help", "download", ""}, {}},
        {{"-qh", ""}, {}},
        {{"-qh", "db1", ""}, commands + QStringList{"help"}},
        {{"-rqh", "db1", "upload", "--rec"}, {"--recursive"}},
    };
    for (const Case& c : cases) {
        QStringList offered = c.offered;
        // Sorted so it matches completed()'s sorted output.
        offered.sort();
        EXPECT_EQ(completed(script, c.words), offered) << c.words.join(' ').toStdString();
    }
}

// Short options as the mariadb client takes them, "help COMMAND" as "COMMAND --help", and -V with
// any command: what the parser makes of each command line.
TEST(CliOptionsTest, CommandLinesAreReadAsTheMariadbClientReadsThem)
{
    struct Case {
        QStringList arguments;
        QString command;
        QStringList operands;
        QStringList flags;
        // Defaults to empty so cases without values can omit it.
        QMap<QString, QString> values = {};
    };
    // "-qhdb1" reads q as a flag and the rest as h's value; "help download" becomes command
    // download with the help flag; "help" alone leaves the command empty.
    const QList<Case> cases{
        {{"-rq", "upload", "t", "f", "p"}, "upload", {"t", "f", "p"}, {"quiet", "recursive"}},
        {{"upload", "t", "f", "p", "-qr"}, "upload", {"t", "f", "p"}, {"quiet", "recursive"}},
        {{"tables", "-qhdb1"}, "tables", {}, {"quiet"}, {{"host", "db1"}}},
        {{"tables", "-qh", "db1"}, "tables", {}, {"quiet"}, {{"host", "db1"}}},
        {{"-uroot", "-P3306", "tables", "-qp", "-Dshop"},
         "tables",
         {},
         {"password", "quiet"},
         {{"user", "root"}, {"port", "3306"}, {"database", "shop"}}},
        {{"-qV", "tables"}, "tables", {}, {"quiet", "version"}},
        {{"download", "-V", "--recursive"}, "download", {}, {"recursive", "version"}},
        {{"help", "download"}, "download", {}, {"help"}},
        {{"-q", "help", "upload", "--pad", "3"}, "upload", {}, {"help", "quiet"}, {{"pad", "3"}}},
        {{"help"}, "", {}, {"help"}},
    };
    for (const Case& c : cases) {
        const Arguments parsed = ParseArguments(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error, QString()) << label;
        EXPECT_EQ(parsed.command, c.command) << label;
        EXPECT_EQ(parsed.operands, c.operands) << label;
        // Sorted so the comparison does not depend on the order the flags come out in.
        QStringList flags = parsed.flags.values();
        flags.sort();
        EXPECT_EQ(flags, c.flags) << label;
        EXPECT_EQ(parsed.values, c.values) << label;
    }
}

// -V prints its one line whatever else is given, and logs in nowhere: the port here has no server.
TEST(CliOptionsTest, VersionIsOneLineWithTheLibrarysVersion)
{
    // Built from the build's version macro and the client version the linked Connector/C library
    // reports.
    const QString expected =
        QStringLiteral("ferrowind-cli %1 (MariaDB Connector/C %2)\n")
            .arg(QString::fromLatin1(FERROWIND_VERSION), QString::fromLatin1(mysql_get_client_info()));
    // The third case points at port 1 with a login; a clean exit shows -V returns before any
    // connection is tried.
    for (const QStringList& arguments :
         QList<QStringList>{{"-V"},
                            {"--version"},
                            {"tables", "-V", "-h", "127.0.0.1", "-P", "1", "-u", "nobody"},
                            {"-qV", "download"}}) {
        const InProcessOutcome outcome = RunInProcess(arguments);
        EXPECT_EQ(outcome.exitCode, ExitStatus::Done) << arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(outcome.out), expected) << arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.err, QByteArray()) << arguments.join(' ').toStdString();
    }
}

// "help COMMAND" prints what "COMMAND --help" prints; "help" alone, the program's help.
TEST(CliOptionsTest, HelpCommandPrintsTheCommandsHelp)
{
    struct Case {
        QStringList arguments;
        QStringList same;
        QString begins;
    };
    const QList<Case> cases{
        {{"help", "download"}, {"download", "--help"}, "Usage: ferrowind-cli download TABLE FIELD DIR [OPTIONS]\n"},
        {{"help", "tables", "-q"}, {"tables", "--help"}, "Usage: ferrowind-cli tables [OPTIONS]\n"},
        {{"help"}, {"--help"}, "Usage: ferrowind-cli COMMAND [OPTIONS] ...\n"},
        {{"help", "--help"}, {"--help"}, "Usage: ferrowind-cli COMMAND [OPTIONS] ...\n"},
    };
    for (const Case& c : cases) {
        const InProcessOutcome outcome = RunInProcess(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, ExitStatus::Done) << label;
        // Both runs' standard output must match byte for byte; the prefix check below rules out
        // both being empty or both wrong.
        EXPECT_EQ(outcome.out, RunInProcess(c.same).out) << label;
        EXPECT_TRUE(outcome.out.startsWith(c.begins.toUtf8())) << label << outcome.out.left(80).constData();
        EXPECT_EQ(outcome.err, QByteArray()) << label;
    }
}

TEST(CliOptionsTest, EachKindOfValueIsCheckedBeforeTheLogin)
{
    QTemporaryDir folder;
    const QString dir = folder.path();
    struct Case {
        QStringList arguments;
        QString message; // the whole usage error
    };
    // The pad range is 0 to 40 inclusive, so 41, -1, "two" and an empty value all fail alike; a
    // directory given as the option file counts as not there.
    const QList<Case> cases{
        {{"download", "t", "f", dir, "--pad", "41"}, "--pad takes a number of digits from 0 to 40"},
        {{"download", "t", "f", dir, "--pad=-1"}, "--pad takes a number of digits from 0 to 40"},
        {{"download", "t", "f", dir, "--pad", "two"}, "--pad takes a number of digits from 0 to 40"},
        {{"download", "t", "f", dir, "--pad="}, "--pad takes a number of digits from 0 to 40"},
        {{"tables", "--defaults-file", dir}, "the option file \"" + dir + "\" is not there"},
        {{"tables", "--defaults-file=/nonexistent"}, "the option file \"/nonexistent\" is not there"},
        {{"tables", "--json=yes"}, "the option \"--json=yes\" takes no value"},
        {{"tables", "-psecret"},
         "a password is never taken from the command line: -p asks for it, or set MYSQL_PWD or use --defaults-file"},
        {{"tables", "-qpsecret"},
         "a password is never taken from the command line: -p asks for it, or set MYSQL_PWD or use --defaults-file"},
        {{"tables", "-rqx"}, "unknown option \"-x\" in \"-rqx\""},
        {{"tables", "-qu"}, "the option \"-u\" needs a value"},
        {{"help", "nosuch"}, "unknown command \"nosuch\""},
        {{"help", "tables", "fields"}, "help takes one COMMAND at most"},
        {{"tables", "--password="},
         "a password is never taken from the command line: -p asks for it, or set MYSQL_PWD or use --defaults-file"},
        {{"tables", "--host"}, "the option \"--host\" needs a value"},
        {{"tables", "-u"}, "the option \"-u\" needs a value"},
        {{"tables", "--nope"}, "unknown option \"--nope\""},
        {{"tables", "-x"}, "unknown option \"-x\""},
        {{"tables", "--pad", "3"}, "the option \"--pad\" does not belong to \"tables\""},
        {{"-r", "download", "t", "f", dir}, "the option \"--recursive\" does not belong to \"download\""},
        // The operands are checked first, then the values in the order the options are declared.
        {{"download", "t", "f", "--pad", "41"}, "download takes TABLE FIELD DIR"},
        {{"download", "t", "f", dir, "--defaults-file", "/nonexistent", "--pad", "41"},
         "--pad takes a number of digits from 0 to 40"},
    };
    for (const Case& c : cases) {
        const InProcessOutcome outcome = RunInProcess(c.arguments);
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, ExitStatus::UsageOrLogin) << label;
        EXPECT_EQ(outcome.out, QByteArray()) << label;
        // The whole standard error is two lines: the prefixed message, then the pointer to --help.
        EXPECT_EQ(QString::fromUtf8(outcome.err),
                  QStringLiteral("ferrowind-cli: ") + c.message +
                      QStringLiteral("\nferrowind-cli: \"ferrowind-cli --help\" lists the commands and options\n"))
            << label;
    }
    // A number in range reaches the command as a number.
    for (const int pad : {0, 7, 40}) {
        // 0 and 40 are the two ends of the range, 7 a value inside it.
        Arguments arguments = ParseArguments({"download", "t", "f", dir, "--pad", QString::number(pad)});
        // ASSERT ends the test here, so number() is never read from arguments that failed the
        // check.
        ASSERT_EQ(ReadValues(DownloadCommand(), arguments), QString()) << pad;
        EXPECT_EQ(arguments.number(QStringLiteral("pad")), pad);
    }
}

} // namespace
