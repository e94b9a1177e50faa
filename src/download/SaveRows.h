#pragma once

#include <QString>
#include <functional>

class Connection;
class RowReader;
class Stream;
class TransferObserver;
struct TransferReport;

// Where each row's file goes: the window numbers its files, the command line may pad the numbers
// or take the names from a column.
class RowPaths {
public:
    virtual ~RowPaths() = default;
    // Throws FileError when no file of the run could get its name (a NUL in a part of it).
    virtual void check() const = 0;
    // The path for the row the reader holds, `number` counting rows from 1. Valid until the next
    // call.
    virtual const QString& at(const RowReader& row, qint64 number) = 0;
};

// What a dry run would do with one row.
struct PlannedRow {
    qint64 number = 0;
    QString path; // empty for a NULL value
    qint64 bytes = 0;
    QString skipped; // why it would be left out; empty: it would be written
};

struct RowRules {
    bool stopAtFirstFailure = true; // throw at a file's failure; false: note it and go on
    int hashColumn = -1;            // the server's SHA-256 of the value, in hex; -1: none
    // The row's number, in decimal, when the statement numbers its rows itself (rows shared out
    // among sessions); -1: rows are numbered from 1 in the order they come.
    int numberColumn = -1;
    // A regular file already at the row's path with the value's size (and, with a hash column, the
    // server's SHA-256) is left as it is and counted as skipped, "already there".
    bool skipExisting = false;
    // Set: a dry run. No file is written; each row is told here instead.
    std::function<void(const PlannedRow&)> dryRun = {};
};

// The download's rows: the first column of every row of the statement into the row's file, through
// the stream (opened and closed for each row); a NULL uses up its number and writes nothing. The
// caller has prepared the statement and checked that the first column is binary. Each value goes
// to its file in one write, straight from the client library's row, and the file appears under
// its name only when whole; with a hash column, only when the value matches it, checked before
// the file is touched.
// With skipExisting, a file that holds the value already is skipped (report.skipReason says why);
// with dryRun, nothing is written and each row is told to it, a skipped one with its reason.
//
// The observer is asked whether to stop before each row and before a written file is kept; a stop
// leaves the row in hand unkept (a file written in place is finished), drops the session and ends
// with report.cancelled. A failure of the session after a stop is the stop's doing. Any other
// failure of the session drops it and throws DbError, the rows so far kept; with the rules'
// stopAtFirstFailure, so does a file's failure (FileError), and otherwise it is noted and the
// run goes on.
void SaveRows(Connection& connection, const QString& sql, Stream& stream, RowPaths& paths, const RowRules& rules,
              TransferReport& report, TransferObserver& observer);
