#pragma once

#include <QString>

// The bash completion of ferrowind-cli, made from the commands' and options' declarations: the
// build writes it out (CompletionMain.cpp) for the package to install.
QString BashCompletion();
