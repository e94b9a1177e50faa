#pragma once

#include <QString>

struct Option;

// "help COMMAND" prints the command's help, "help" alone the program's.
inline const QString HelpCommandName = QStringLiteral("help");

// The --help text of the program (command empty, or "help") or of one subcommand; empty for an
// unknown one. Made from the commands' and options' declarations.
QString HelpText(const QString& command);

// How the help shows an option: "-h, --host HOST", "--verify".
QString OptionLabel(const Option& option);

// The -V line: "ferrowind-cli 0.1 (MariaDB Connector/C 3.3.20)", ended by a line break.
QString VersionLine();
