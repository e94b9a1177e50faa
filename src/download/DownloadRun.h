#pragma once

#include <QString>

class Connection;
struct TransferReport;
class TransferObserver;

struct DownloadOptions {
    QString table;
    QString field;
    QString folder;
    QString prefix;
    QString extension;
    int pad = 0;         // digits of the numbers; 0: as the window numbers
    QString nameFrom;    // a column whose value names each file instead of its number
    bool verify = false; // compare each file's SHA-256 with the server's
};

// The download of the command line, through the window's loop (download/SaveRows): the window's
// numbering, type check and atomic files, plus names from a column, padding, verification and
// stopping when the observer asks. Each row's failure to be written or verified is reported and
// the run goes on; a failure of the server ends it by throwing DbError (the session is dropped),
// the row in hand counted as failed. A failure after a stop request is the stop's doing: the run
// ends cancelled. Returns false, writing nothing, when the field is not binary (typeOut then holds
// its type).
bool RunDownload(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferObserver& observer, int& typeOut);
