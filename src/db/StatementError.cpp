/*
 * Turns a failed prepared statement into a DbError and gathers the session's warnings into one
 * line of text.
 */
#include "db/StatementError.h"

#include "db/Handles.h"

#include <QStringList>

DbError statementError(MYSQL_STMT* statement, MYSQL* mysql)
{
    // The statement's own error wins only when it has both a number and text; an empty message
    // falls through to the session's error.
    if (mysql_stmt_errno(statement) != 0 && *mysql_stmt_error(statement))
        return DbError(QString::fromUtf8(mysql_stmt_error(statement)), mysql_stmt_errno(statement));
    if (mysql && mysql_errno(mysql) != 0 && *mysql_error(mysql))
        return DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
    // When neither side says anything, the message still carries the statement's error number,
    // which may be 0.
    return DbError(QStringLiteral("The server or the client library failed without saying why (error %1).")
                       .arg(mysql_stmt_errno(statement)),
                   mysql_stmt_errno(statement));
}

QString serverWarnings(MYSQL* mysql)
{
    QStringList lines;
    if (mysql_query(mysql, "SHOW WARNINGS") == 0) {
        ResultPtr result(mysql_store_result(mysql));
        // Each row of SHOW WARNINGS is level, code and message, and it becomes "Level Code:
        // Message".
        while (MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr)
            lines.append(QStringLiteral("%1 %2: %3")
                             .arg(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])));
    }
    // A failed query or an empty list still gives a phrase, so the caller always has text to show.
    return lines.isEmpty() ? QStringLiteral("it gave a warning") : lines.join(QLatin1String("; "));
}
