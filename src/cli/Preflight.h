#pragma once

#include <QString>

class Connection;

// What a transfer needs before its first row moves. Each check returns why the run cannot start,
// or the empty text; none of them writes or stores anything.
struct TransferTarget {
    QString table;
    QString field;
    bool upload = false;  // the field receives files; else it is read into files
    QString nameFrom;     // a column naming each downloaded file, or empty
    bool verify = false;  // an upload then finds each new row by the table's AUTO_INCREMENT column
    QString orderBy = {}; // a column ordering a download's rows, or empty
};

// The table is there.
QString CheckTable(Connection& connection, const QString& table);

// The table is there, the field too and of a type the transfer moves (a download reads binary
// fields only, as the window does; an upload stores into binary and text fields), and a
// --name-from column is there and holds text. Learnt from the statement's description alone: no
// row is read.
QString CheckTarget(Connection& connection, const TransferTarget& target);

// A download's files can be created in the folder; a folder that is not there yet can be made in
// the nearest folder above it that is.
QString CheckFolder(const QString& folder);

// The server takes the statement that selects a download's rows with the user's --where condition:
// it is prepared, never run. A refusal is the server's own words.
QString CheckCondition(Connection& connection, const QString& sql, const QString& condition);
