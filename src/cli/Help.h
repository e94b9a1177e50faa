#pragma once

#include <QString>

struct Option;

// The --help text of the program (command empty) or of one subcommand; empty for an unknown one.
// Made from the commands' and options' declarations.
QString HelpText(const QString& command);

// How the help shows an option: "-h, --host HOST", "--verify".
QString OptionLabel(const Option& option);

// The -V line: "ferrowind-cli 0.1 (MariaDB Connector/C 3.3.20)", ended by a line break.
QString VersionLine();
