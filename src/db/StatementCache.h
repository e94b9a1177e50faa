#pragma once

#include "db/Handles.h"

#include <QByteArray>
#include <map>

// Prepared statements that are free to be used again on one connection. An upload opens the same
// record set and inserts the same way once per file; taking the statement from here saves the
// server two round trips a file.
class StatementCache {
public:
    explicit StatementCache(MYSQL* mysql) : m_mysql(mysql) {}

    // A statement prepared for sql: a free one when there is one. Throws DbError.
    StmtPtr prepare(const QByteArray& sql);
    // Gives back a statement that holds no result and no pending data.
    void recycle(const QByteArray& sql, StmtPtr statement);

    // How many bytes of a long value to send in one packet: large pieces spare the server work,
    // but a piece must stay well below the server's packet limit.
    qsizetype longDataPiece();
    // The server's packet limit, learned by the caller: longDataPiece() then asks nothing.
    void knowPacketLimit(qint64 serverLimit);
    // The buffer that gathers appended bytes into pieces, kept for the next row of the session.
    QByteArray& pieceBuffer() { return m_buffer; }

private:
    QByteArray m_buffer;
    MYSQL* m_mysql;
    qsizetype m_piece = 0;
    std::map<QByteArray, StmtPtr> m_free;
};
