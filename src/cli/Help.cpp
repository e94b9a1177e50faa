/*
 * Builds the help and version text from the declarations of the commands and of the common option
 * groups. Each option or command becomes one row whose help starts at a fixed column. HelpText
 * picks the program's help or one command's help and always appends the common options and the
 * exit status text. It returns an empty string for a name FindCommand does not know, so the caller
 * can tell an unknown command apart. OptionLabel is the shared way an option is spelled in those
 * rows.
 */
#include "cli/Help.h"

#include "cli/CommonOptions.h"
#include "cli/Registry.h"
#include "db/ClientLibrary.h"

namespace {

// The column where the help of an option or command begins.
constexpr qsizetype HelpColumn = 28;

const char* const ExitStatusHelp = R"(
Exit status: 0 all done, 1 some rows or files failed (each reported on standard
error), 2 nothing could start (usage, login, or a table, field or folder that
cannot do, checked before the first row), 130 interrupted (Ctrl-C, SIGTERM or
SIGHUP).
)";

// "  label    help", the help's further lines under its first.
QString row(const QString& label, const QString& help)
{
    QString text = QStringLiteral("  ") + label;
    // Pads to HelpColumn but always leaves at least two spaces. For example, "  -h, --host HOST"
    // is 17 characters and gets 11 spaces, while a 30-character label gets 2, so its help starts
    // past the column.
    text += QString(std::max<qsizetype>(2, HelpColumn - text.size()), QLatin1Char(' '));
    // Later lines of a multi-line help are indented by HelpColumn spaces, so they line up under
    // the first line.
    text += QString(help).replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(HelpColumn, QLatin1Char(' ')));
    return text + QLatin1Char('\n');
}

QString optionRows(const QList<Option>& options)
{
    QString text;
    for (const Option& option : options)
        text += row(OptionLabel(option), option.help);
    return text;
}

QString commonHelp()
{
    QString text;
    for (const OptionGroup* group : CommonOptionGroups())
        text += QLatin1Char('\n') + group->title + QLatin1Char('\n') + optionRows(group->options) + group->note;
    return text + QString::fromUtf8(ExitStatusHelp);
}

QString nameAndOperands(const CommandDeclaration& command)
{
    // With no operands only the name is shown, which avoids a trailing space.
    return command.operands.isEmpty() ? command.name : command.name + QLatin1Char(' ') + command.operands;
}

QString programHelp()
{
    QString text = QStringLiteral("Usage: ferrowind-cli COMMAND [OPTIONS] ...\n\n"
                                  "Moves binary data between files and one column of a MySQL or MariaDB table.\n\n"
                                  "Commands:\n");
    for (const Command* command : AllCommands())
        text += row(nameAndOperands(command->declaration()), command->declaration().summary);
    // The help row is added after every listed command, with its own wording.
    text +=
        row(HelpCommandName + QStringLiteral(" COMMAND"), QStringLiteral("the help of COMMAND, as \"COMMAND --help\""));
    return text + QStringLiteral("\n\"ferrowind-cli COMMAND --help\" tells more about each.\n");
}

QString commandHelp(const CommandDeclaration& command)
{
    QString text = QStringLiteral("Usage: ferrowind-cli %1 [OPTIONS]\n\n").arg(nameAndOperands(command));
    text += command.description;
    if (!command.options.isEmpty())
        text += QLatin1Char('\n') + optionRows(command.options);
    return text;
}

} // namespace

QString OptionLabel(const Option& option)
{
    // A null letter means the option has no short form, so only "--name" is shown.
    QString label = option.letter.isNull() ? QString() : QStringLiteral("-%1, ").arg(option.letter);
    label += QStringLiteral("--") + option.name;
    return option.valueName.isEmpty() ? label : label + QLatin1Char(' ') + option.valueName;
}

QString HelpText(const QString& command)
{
    // An empty name and "help" both lead to the program's help.
    if (command.isEmpty() || command == HelpCommandName)
        return programHelp() + commonHelp();
    if (const Command* found = FindCommand(command))
        return commandHelp(found->declaration()) + commonHelp();
    return QString();
}

QString VersionLine()
{
    return QStringLiteral("ferrowind-cli %1 (MariaDB Connector/C %2)\n")
        .arg(QString::fromLatin1(FERROWIND_VERSION), ClientLibraryVersion());
}
