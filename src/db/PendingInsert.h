#pragma once

#include "db/Handles.h"

#include <QByteArray>
#include <memory>
#include <span>

class StatementCache;

// One row being added: its prepared INSERT, and the bytes of its value gathered into pieces
// before they go to the server as long data, since the server handles a few large pieces much
// faster than many small ones. The piece buffer is the session's, kept from row to row so that no
// row allocates one. finish() writes the row once; a row never finished is dropped with this.
class PendingInsert {
public:
    PendingInsert(std::shared_ptr<StatementCache> session, MYSQL* mysql, QByteArray sql, StmtPtr statement);
    PendingInsert(const PendingInsert&) = delete;
    PendingInsert& operator=(const PendingInsert&) = delete;

    // Adds bytes to the value; each full piece goes to the server at once.
    void append(const char* data, qint64 size);
    // The free end of the current piece (never empty). Bytes put at its start and then appended,
    // at most as many as it holds, are not copied: a file can be read straight into it.
    std::span<char> room();

    // Sends the rest, inserts the row and gives the statement back to the session. A warning of
    // the server means a value not stored as sent: a failure, never a success.
    void finish();

private:
    std::shared_ptr<StatementCache> m_session;
    MYSQL* m_mysql;
    QByteArray m_sql;
    StmtPtr m_statement;
    char* m_piece;
    qsizetype m_pieceSize;
    qsizetype m_gathered = 0; // the first bytes of the piece that belong to the value
};
