#pragma once

#include "download/SaveRows.h"

#include <QString>

class Connection;
struct TransferReport;
class TransferObserver;

struct DownloadOptions {
    QString table;
    QString field;
    QString folder; // made, with its parents, when missing
    QString prefix;
    QString extension;   // without its dot; empty: a name ends at its number or value
    bool sniff = false;  // each file's extension told from its value's first bytes instead
    int pad = 0;         // digits of the numbers; 0: as the window numbers
    QString nameFrom;    // a column whose value names each file instead of its number
    bool verify = false; // compare each file's SHA-256 with the server's
    QString where;       // the user's condition selecting rows (see ConditionProblem), or empty
    QString orderBy;     // a column ordering the rows, or empty: as the server gives them
    bool descending = false;
    // Leave a file that holds the value already (see RowRules).
    bool skipExisting = false;
    // Sessions at once (the one given and jobs - 1 more like it) and part `part` of `parts` (from
    // 1; parts 0: the whole table). Either needs a primary key of one column, whose order then
    // numbers the rows (see NumberedStatement); orderBy is then empty or that key, ascending.
    int jobs = 1;
    int part = 0;
    int parts = 0;
    // Set: a dry run. Nothing is written and the folder is not made; each row is told here.
    std::function<void(const PlannedRow&)> dryRun = {};
};

// The download's statement: the field, its hash with verify, the name column, then the condition
// and the order. Numbers count its rows from 1 in the order they come.
QString DownloadStatement(const DownloadOptions& options);

// The download of the command line, through the window's loop (download/SaveRows): the window's
// numbering, type check and atomic files, plus names from a column, padding, verification and
// stopping when the observer asks. Each row's failure to be written or verified is reported and
// the run goes on; a failure of the server ends it by throwing DbError (the session is dropped),
// the row in hand counted as failed. A failure after a stop request is the stop's doing: the run
// ends cancelled. With jobs or parts, the rows are shared out among sessions as SaveRowsAtOnce
// does; a table without a primary key of one column throws DbError (KeyProblem). Returns false, writing nothing, when
// the field is not binary (typeOut then holds its type). The folder is made once the field is known to be binary (not
// in a dry run); a folder that cannot be made throws FileError before any row.
bool RunDownload(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferObserver& observer, int& typeOut);
