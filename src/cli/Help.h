#pragma once

#include <QString>

// The --help text of the program (command empty) or of one subcommand; empty for an unknown one.
QString HelpText(const QString& command);
