#pragma once

#include <QString>

// The shell completions of ferrowind-cli, made from the commands' and options' declarations: the
// build writes them out (CompletionMain.cpp) for the package to install.
QString BashCompletion();
QString ZshCompletion();
