#pragma once

#include "base/TransferObserver.h"

#include <QString>

class Connection;

struct ExportOutcome {
    bool binary = false;    // false: the field was refused and nothing written
    int type = 0;           // the field's type number
    int rows = 0;           // rows read, each using up its number
    bool cancelled = false; // the observer asked to stop; the row in hand was not kept
};

// Saves the field of every row of the table into folder/<prefix><n>.<extension>, n counting
// rows from 1; a null value uses up its number and writes nothing. Only binary fields (types 204
// and 205) are saved. A file appears under its name only when complete. Throws on any failure,
// leaving the files written so far. The window's observer is the one that does nothing: the
// download neither yields nor moves a bar.
ExportOutcome SaveBlobsToFiles(Connection& connection, const QString& table, const QString& field,
                               const QString& prefix, const QString& folder, const QString& extension,
                               TransferObserver& observer = TransferObserver::none());

QString ExportFilePath(const QString& folder, const QString& prefix, int number, const QString& extension);

// The message for a field that is not binary; it ends with "Type: " and the number.
QString NotBinaryMessage(int type);
