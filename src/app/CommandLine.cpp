/*
 * Answers the informational options before any GUI starts. It scans the arguments in order and
 * prints the version or the help text to standard output. It returns exit code 0 for the first one
 * it recognises and otherwise leaves all arguments alone.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* HelpText =
    "Usage: ferrowind [--version | --help]\n"
    "\n"
    "Moves binary data between local files and one column of a MySQL or MariaDB table.\n"
    "Without an option, opens the login window.\n"
    "\n"
    "  --version   print the version and exit\n"
    "  -h, --help  print this text and exit\n"
    "\n"
    "The skin (x/o.cjs), the hand cursor (HAND-M.CUR) and the start-up picture (Splash/) are read\n"
    "from the program's own folder. Settings are kept in ~/.config/Quenbrook.ini.\n";

bool is(const char* argument, const char* option)
{
    return std::strcmp(argument, option) == 0;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char* argv[])
{
    // The first recognised option wins, so "-h --version" prints only the help; unknown arguments
    // are skipped so Qt can still take them.
    for (int i = 1; i < argc; ++i) {
        if (is(argv[i], "--version")) {
            std::printf("Ferrowind %s\n", FERROWIND_VERSION);
            return 0;
        }
        if (is(argv[i], "--help") || is(argv[i], "-h")) {
            std::fputs(HelpText, stdout);
            return 0;
        }
    }
    // No option asked: the caller goes on to start the application.
    return std::nullopt;
}
