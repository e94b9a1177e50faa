#pragma once

#include <QString>
#include <QStringList>

class Connection;
struct TransferReport;
class TransferObserver;

struct UploadOptions {
    QString table;
    QString field;
    bool verify = false; // compare each stored value's SHA-256 with the file's
};

// The files a folder gives, as the window's "Add All Files In Folder" walks it: the folder, then
// its subfolders level by level (with recurse; hidden folders and links to folders are not
// walked), in each the files matching pattern in name order; hidden names and names beginning
// with "~" are left out. Paths are folder + name.
QStringList FolderUploadFiles(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer);

// Why a path cannot be uploaded, as the window refuses it (hidden, gone, not a regular file), or
// the empty text when it can.
QString UploadRefusal(const QString& path);

// The upload of the command line: one new row per file through the window's streaming insert,
// in the order given; a refused or failed file is reported and the run goes on. Stops between
// pieces when the observer asks to, dropping the session so that the row in hand is not stored;
// a failure of the session after a stop request is the stop's doing.
// With verify, the table needs an AUTO_INCREMENT column to find each new row: without one it
// throws DbError before storing anything.
void RunUpload(Connection& connection, const UploadOptions& options, const QStringList& paths, TransferReport& report,
               TransferObserver& observer);
