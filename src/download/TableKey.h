#pragma once

#include <QString>

class Connection;

// The one column of a table's primary key, which a download split over sessions or machines
// orders and divides its rows by.
struct TableKey {
    QString column;       // empty: the table has no primary key of one column
    bool integer = false; // an integer column: parts are the key's value modulo their count
    int columns = 0;      // the primary key's columns (0: none)
};

// Reads the table's primary key from the server. Throws DbError.
TableKey PrimaryKeyOf(Connection& connection, const QString& table);
