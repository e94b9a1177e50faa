#pragma once

#include "base/TransferReport.h"
#include "cli/Output.h"

struct Arguments;

// A transfer: its report, shown as it goes and summed up at the end.
class Transfer {
public:
    explicit Transfer(const Arguments& arguments);
    TransferReport report;
    ConsoleWatcher& watcher() { return m_watcher; }

    // Prints the summary and returns the exit status.
    int finish(const QString& fatal = QString());

private:
    const Arguments& m_arguments;
    ConsoleWatcher m_watcher;
};
