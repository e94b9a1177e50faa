#pragma once

#include "db/RecordSet.h"

#include <QString>
#include <QStringList>
#include <functional>

class Connection;
struct TransferReport;
class TransferObserver;

// A file to upload, and its name as --name-to stores it: its path relative to the folder it was
// found in, or its file name when it was named itself.
struct UploadItem {
    QString path;
    QString name;
};

// What a dry run would do with one file.
struct PlannedFile {
    QString path;
    QString name;
    qint64 bytes = 0;
    QString skipped; // why it would be left out; empty: it would be stored
};

struct UploadOptions {
    QString table;
    QString field;
    bool verify = false;            // compare each stored value's SHA-256 with the file's
    QList<ColumnValue> values = {}; // other columns of every new row
    QString nameColumn = {};        // set: each file's name is stored in this column
    bool skipExisting = false;      // with nameColumn: a file whose name is there already is left out
    // Set: a dry run. Nothing is stored and no row is made; each file is told here instead.
    std::function<void(const PlannedFile&)> dryRun = {};
};

// The files a folder gives, as the window's "Add All Files In Folder" walks it: the folder, then
// its subfolders level by level (with recurse; hidden folders and links to folders are not
// walked), in each the files matching pattern in name order; hidden names and names beginning
// with "~" are left out. Paths are folder + name.
QStringList FolderUploadFiles(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer);

// The files of the paths given, in order: a folder's as FolderUploadFiles walks it, each named by
// its path below the folder; any other path as it is, named by its file name.
QList<UploadItem> UploadItems(const QStringList& paths, const QString& pattern, bool recurse,
                              TransferObserver& observer);

// Why the table cannot take the options' other columns (one it does not have), or the empty
// text. Reads the table's fields only, no row.
QString UploadColumnsProblem(Connection& connection, const UploadOptions& options);

// Why a path cannot be uploaded, as the window refuses it (hidden, gone, not a regular file), or
// the empty text when it can.
QString UploadRefusal(const QString& path);

// The upload of the command line: one new row per file; a refused or failed file is reported and
// the run goes on. Each session given takes the next files from one queue (the first session's
// alone: in the order given), small files several to a statement where the table and server allow
// (upload/UploadSession.h), each batch stored whole or not at all. Observer calls come from the
// sessions' threads one at a time; the stop question also comes from the calling thread, which
// cuts off any session that waits on the server once a stop was asked for. A stop drops what each
// session has in hand: the report counts only rows that are lasting, and a row whose fate the stop
// left open (the server was making it lasting) is reported as such.
// With verify, the table needs an AUTO_INCREMENT column to find each new row: without one it
// throws DbError before storing anything.
// With skipExisting, the files' names are looked up in nameColumn just before they would be stored
// (a batch's in one statement, so no table of names is held): found, the file is skipped.
void RunUpload(const QList<Connection*>& sessions, const UploadOptions& options, const QList<UploadItem>& items,
               TransferReport& report, TransferObserver& observer);
// On one session.
void RunUpload(Connection& connection, const UploadOptions& options, const QList<UploadItem>& items,
               TransferReport& report, TransferObserver& observer);
// The files named by their file names.
void RunUpload(Connection& connection, const UploadOptions& options, const QStringList& paths, TransferReport& report,
               TransferObserver& observer);
