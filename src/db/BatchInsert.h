#pragma once

#include "db/Handles.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// A multi-row INSERT prepared once on a session and run again for each batch of as many rows:
// "INSERT INTO `t` (`field`, `a`) VALUES (?, ?),(?, ?)...". Each row's field is sent as long data,
// piece by piece, so that no value needs to be held whole; the other columns go as text. With a
// returning column the statement ends in "RETURNING `key`" and execute() gives each new row's
// value of it, in the order of the rows: exact whatever other sessions insert at the same time.
class BatchInsert {
public:
    BatchInsert(Connection& connection, const QString& table, const QString& field, const QStringList& others, int rows,
                const QString& returning);
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    int rows() const { return m_rows; }

    // Starts a batch: every row's other columns, row after row (rows() times the columns given).
    // Whatever an earlier batch sent and never executed is dropped first. Throws DbError.
    void start(QByteArrayList others);
    // Adds bytes to the value of a row; a row's pieces go in order, before the next row's.
    void sendPiece(int row, const char* data, qint64 size);
    // Inserts the rows; the keys when a returning column was named, else nothing. A warning of the
    // server means a value not stored as sent: a failure (the statement's rows stay until the
    // transaction they are in ends). Throws StoreStatementFailed when the statement fails.
    QList<qint64> execute();

private:
    Connection& m_connection;
    StmtPtr m_statement;
    int m_rows;
    int m_columns;
    QByteArrayList m_others;
    // Pieces went to the server since the last execute: the server adds further pieces to them.
    bool m_piecesSent = false;
};

// Whether the server takes "INSERT ... RETURNING" (MariaDB 10.5 and later).
bool HasInsertReturning(Connection& connection);

// Runs a statement that gives no rows ("COMMIT"). Throws DbError.
void RunCommand(Connection& connection, const char* sql);

// The AUTO_INCREMENT key of the session's last row inserted by a single-row INSERT; 0: none.
qint64 LastInsertId(Connection& connection);
