#pragma once

#include "base/TransferReport.h"
#include "cli/ItemLog.h"
#include "cli/Output.h"

struct Arguments;
class Connection;

// A transfer: its report, shown as it goes and summed up at the end.
class Transfer {
public:
    // An upload names its session, whose inserts give each new row's key.
    explicit Transfer(const Arguments& arguments, Connection* uploadSession = nullptr);
    TransferReport report;
    ConsoleWatcher& watcher() { return m_watcher; }

    // Prints the summary and returns the exit status.
    int finish(const QString& fatal = QString());

private:
    const Arguments& m_arguments;
    ConsoleWatcher m_watcher;
    ItemLog m_items;
};

// Ends a run that could not start (a usage error, a login refused, a check failed): the message on
// standard error (unless it was shown already), and with --json the one object, holding the error
// on one line. Returns status 2.
int NotStarted(const Arguments& arguments, const QString& error, bool shown = false);
