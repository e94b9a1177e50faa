#pragma once

#include "download/SaveRows.h"

#include <QString>
#include <vector>

class Connection;
class TransferObserver;
struct TransferReport;

// One session's share of a download: the statement that selects and numbers its rows (see
// RowRules::numberColumn), and where its files go.
struct RowShare {
    Connection* session;
    QString sql;
    RowPaths* paths;
};

// SaveRows for every share at once, each on a thread of its own with its own session. The
// observer is called by one share at a time and sees the sum of all shares in report; so is a dry
// run's callback. A stop the observer asks for, or the first share that fails, cuts every session
// off (their sockets shut down, so a row long in coming is not waited for) within a fraction of a
// second; the run then ends cancelled, or throws that failure once every share has ended.
void SaveRowsAtOnce(const std::vector<RowShare>& shares, const RowRules& rules, TransferReport& report,
                    TransferObserver& observer);
