#pragma once

struct Arguments;

namespace ExitStatus {
constexpr int Done = 0;
constexpr int SomeFailed = 1;
constexpr int UsageOrLogin = 2;
constexpr int Interrupted = 130;
} // namespace ExitStatus

// Checks the parsed command line against its command, runs it and returns the exit status.
int RunCommand(const Arguments& arguments);
