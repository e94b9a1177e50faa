#pragma once

#include "db/Handles.h"

#include <QByteArrayView>
#include <QString>

class Connection;

// The rows of a query, read one at a time as the server sends them, so memory does not grow
// with the number of rows. Values come over the text protocol and are handed out where the
// client library received them: a value goes to a file without being copied on the way. The
// library receives a row whole, so the largest row sets the memory used.
class RowReader {
public:
    // Runs the statement at once. Throws DbError with the server's message.
    RowReader(Connection& connection, const QString& sql);

    // Moves to the next row (the first, on the first call); false after the last one. Throws
    // DbError with the library's message when the rows stop coming before the end.
    bool next();

    // The current row's values, valid until the next call of next().
    bool isNull(int column) const { return m_row[column] == nullptr; }
    QByteArrayView value(int column) const { return {m_row[column], qsizetype(m_lengths[column])}; }

private:
    MYSQL* m_mysql;
    ResultPtr m_result; // freeing it reads and drops the rows not yet read
    MYSQL_ROW m_row = nullptr;
    unsigned long* m_lengths = nullptr;
};
