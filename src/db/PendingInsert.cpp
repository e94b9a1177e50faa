/*
 * Streams one value into parameter 0 of a prepared insert. append fills the session's piece buffer
 * and sends each full piece as long data; finish sends the rest, runs the insert and gives the
 * statement back to the session's cache.
 */
#include "db/PendingInsert.h"

#include "db/StatementCache.h"
#include "db/StatementError.h"

#include <algorithm>
#include <cstring>

PendingInsert::PendingInsert(std::shared_ptr<StatementCache> session, MYSQL* mysql, QByteArray sql, StmtPtr statement)
    : m_session(std::move(session)), m_mysql(mysql), m_sql(std::move(sql)), m_statement(std::move(statement)),
      m_pieceSize(m_session->longDataPiece())
{
    // Sized to one piece. m_piece points into this buffer, so it must not be resized while this
    // row is pending.
    QByteArray& buffer = m_session->pieceBuffer();
    buffer.resize(m_pieceSize);
    m_piece = buffer.data();
}

void PendingInsert::append(const char* data, qint64 size)
{
    while (size > 0) {
        // Example: with pieces of 1000 bytes and 900 gathered, appending 250 sends a full piece
        // after 100 new bytes, then keeps 150.
        const qint64 take = std::min<qint64>(size, m_pieceSize - m_gathered);
        if (data != m_piece + m_gathered) // bytes placed in room() are where they belong
            std::memcpy(m_piece + m_gathered, data, size_t(take));
        data += take;
        size -= take;
        m_gathered += take;
        if (m_gathered == m_pieceSize) {
            if (mysql_stmt_send_long_data(m_statement.get(), 0, m_piece, static_cast<unsigned long>(m_gathered)))
                throw statementError(m_statement.get(), m_mysql);
            m_gathered = 0;
        }
    }
}

std::span<char> PendingInsert::room()
{
    return {m_piece + m_gathered, size_t(m_pieceSize - m_gathered)};
}

void PendingInsert::finish()
{
    if (m_gathered > 0 &&
        mysql_stmt_send_long_data(m_statement.get(), 0, m_piece, static_cast<unsigned long>(m_gathered)))
        throw statementError(m_statement.get(), m_mysql);
    if (mysql_stmt_execute(m_statement.get()))
        throw StoreStatementFailed(statementError(m_statement.get(), m_mysql));
    if (mysql_stmt_warning_count(m_statement.get()) > 0)
        throw DbError(QStringLiteral("The server changed the value as it stored it: ") + serverWarnings(m_mysql));
    m_session->recycle(m_sql, std::move(m_statement));
}
