/*
 * Runs a text-protocol query and steps through its rows one by one without buffering them.
 */
#include "db/RowReader.h"

#include "db/Connection.h"
#include "db/DbError.h"

namespace {
DbError libraryError(MYSQL* mysql)
{
    return DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
}
} // namespace

RowReader::RowReader(Connection& connection, const QString& sql) : m_mysql(connection.handle())
{
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), static_cast<unsigned long>(text.size())))
        throw libraryError(m_mysql);
    m_result.reset(mysql_use_result(m_mysql));
    // A null result with error number 0 means the statement ran but returns no rows, as an UPDATE
    // does.
    if (!m_result)
        throw mysql_errno(m_mysql) ? libraryError(m_mysql)
                                   : DbError(QStringLiteral("The statement returns no rows: \"%1\".").arg(sql));
}

bool RowReader::next()
{
    m_row = mysql_fetch_row(m_result.get());
    if (m_row) {
        m_lengths = mysql_fetch_lengths(m_result.get());
        return true;
    }
    // A null row either ends the rows or reports a failure; only the error number tells which.
    if (mysql_errno(m_mysql))
        throw libraryError(m_mysql);
    return false;
}
