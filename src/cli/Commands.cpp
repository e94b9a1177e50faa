/*
 * Runs a parsed command line through its checks in a fixed order: the parse error, version, help,
 * a missing or unknown command, the operand count and the option values, then the command itself.
 * Each failed check ends in usageError.
 */
#include "cli/Commands.h"

#include "cli/Arguments.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/PrintOut.h"
#include "cli/Registry.h"
#include "cli/Transfer.h"

namespace {

int usageError(const Arguments& arguments, const QString& text)
{
    PrintError(text);
    PrintError(QStringLiteral("\"ferrowind-cli --help\" lists the commands and options"));
    // Two lines go to standard error, then the exit status comes from NotStarted, given the same
    // text and true.
    return NotStarted(arguments, text, true);
}

} // namespace

int RunCommand(const Arguments& parsed)
{
    if (!parsed.error.isEmpty())
        return usageError(parsed, parsed.error);
    // Version is tested before help, so a line that asks for both prints only the version.
    if (parsed.has(QStringLiteral("version"))) {
        PrintOut(VersionLine().toUtf8());
        return ExitStatus::Done;
    }
    if (parsed.has(QStringLiteral("help"))) {
        const QString help = HelpText(parsed.command);
        // HelpText gives empty text for a command it does not know, so "help nosuch" is a usage
        // error.
        if (help.isEmpty())
            return usageError(parsed, QStringLiteral("unknown command \"%1\"").arg(parsed.command));
        PrintOut(help.toUtf8());
        return ExitStatus::Done;
    }
    if (parsed.command.isEmpty())
        return usageError(parsed, QStringLiteral("no command given"));
    const Command* command = FindCommand(parsed.command);
    if (!command)
        return usageError(parsed, QStringLiteral("unknown command \"%1\"").arg(parsed.command));
    if (const QString problem = command->checkOperands(parsed); !problem.isEmpty())
        return usageError(parsed, problem);
    // A copy, since ReadValues adds the checked numbers and parsed is const.
    Arguments arguments = parsed;
    if (const QString problem = ReadValues(*command, arguments); !problem.isEmpty())
        return usageError(parsed, problem);
    return command->run(arguments);
}
