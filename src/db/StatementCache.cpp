/*
 * Keeps at most one idle prepared statement for each SQL text on one connection, and hands it out
 * again before it prepares a new one. A statement taken by prepare() leaves the map until
 * recycle() puts it back. The long-data piece size is worked out once from the server's packet
 * limit and then kept.
 */
#include "db/StatementCache.h"

#include "db/DbError.h"

#include <algorithm>

StmtPtr StatementCache::prepare(const QByteArray& sql)
{
    // Taking the statement out of the map means two users of the same SQL never share one: a
    // second prepare() while the first is out prepares a fresh statement.
    if (auto found = m_free.find(sql); found != m_free.end()) {
        StmtPtr statement = std::move(found->second);
        m_free.erase(found);
        return statement;
    }
    StmtPtr statement(mysql_stmt_init(m_mysql));
    if (!statement)
        throw DbError(QString::fromUtf8(mysql_error(m_mysql)), mysql_errno(m_mysql));
    if (mysql_stmt_prepare(statement.get(), sql.constData(), static_cast<unsigned long>(sql.size())))
        throw DbError(QString::fromUtf8(mysql_stmt_error(statement.get())), mysql_stmt_errno(statement.get()));
    return statement;
}

void StatementCache::recycle(const QByteArray& sql, StmtPtr statement)
{
    // Assignment replaces any statement already free for this text, so at most one stays per text.
    m_free[sql] = std::move(statement);
}

qsizetype StatementCache::longDataPiece()
{
    // A value of 0 means not learned yet; once it is set, the server is never queried again.
    if (m_piece > 0)
        return m_piece;
    qint64 serverLimit = 0;
    if (mysql_query(m_mysql, "SELECT @@max_allowed_packet") == 0) {
        ResultPtr result(mysql_store_result(m_mysql));
        if (MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr; row && row[0])
            serverLimit = QByteArray(row[0]).toLongLong();
    }
    // A failed query or a missing row leaves serverLimit at 0, which the clamp turns into the
    // 1024-byte floor.
    knowPacketLimit(serverLimit);
    return m_piece;
}

void StatementCache::knowPacketLimit(qint64 serverLimit)
{
    constexpr qint64 Smallest = 1024;
    constexpr qint64 Largest = 1024 * 1024;
    // A quarter of the limit, kept between 1 KiB and 1 MiB: a 16 MiB limit gives 4 MiB, which is
    // cut to 1 MiB, and a 64 KiB limit gives 16 KiB.
    m_piece = qsizetype(std::clamp(serverLimit / 4, Smallest, Largest));
}
