#pragma once

#include <QString>

struct Option;

// The --help text of the program (command empty) or of one subcommand; empty for an unknown one.
// Made from the commands' and options' declarations.
QString HelpText(const QString& command);

// How the help shows an option: "-h, --host HOST", "--verify".
QString OptionLabel(const Option& option);
