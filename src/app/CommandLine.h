#pragma once

#include <optional>

// The questions answered from the command line alone, before any window or display is touched:
// --version and --help (-h). Returns the exit code when one of them was asked; otherwise nothing,
// and the program starts as usual (Qt takes its own options, such as -platform).
std::optional<int> answerCommandLine(int argc, char* argv[]);
