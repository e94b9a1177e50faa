/*
 * Prepares one INSERT for a fixed number of rows and runs it once per batch. The constructor
 * builds and prepares the statement. start() binds a batch's text columns, sendPiece() streams
 * each row's first column as long data, and execute() runs the statement and collects any returned
 * keys. start() must come before its batch's pieces, and m_piecesSent tells a new start() whether
 * the server still holds pieces it must drop.
 */
#include "db/BatchInsert.h"

#include "db/Connection.h"
#include "db/SqlName.h"
#include "db/StatementError.h"

#include <vector>

// With table t, field f, others {a}, 2 rows and returning id, the text is INSERT INTO t (f, a)
// VALUES (?, ?),(?, ?) RETURNING id, each name quoted by SqlName, and m_columns is 2.
BatchInsert::BatchInsert(Connection& connection, const QString& table, const QString& field, const QStringList& others,
                         int rows, const QString& returning)
    : m_connection(connection), m_rows(rows), m_columns(int(others.size()) + 1)
{
    QString columns = SqlName(field).quoted();
    QString row = QStringLiteral("?");
    for (const QString& other : others) {
        columns += QStringLiteral(", ") + SqlName(other).quoted();
        row += QStringLiteral(", ?");
    }
    QString sql = QStringLiteral("INSERT INTO ") + SqlName(table).quoted() + QStringLiteral(" (") + columns +
                  QStringLiteral(") VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += (i > 0 ? QStringLiteral(",(") : QStringLiteral("(")) + row + QLatin1Char(')');
    if (!returning.isEmpty())
        sql += QStringLiteral(" RETURNING ") + SqlName(returning).quoted();
    MYSQL* mysql = connection.handle();
    m_statement.reset(mysql_stmt_init(mysql));
    if (!m_statement)
        throw DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(m_statement.get(), text.constData(), static_cast<unsigned long>(text.size())))
        throw statementError(m_statement.get(), mysql);
}

void BatchInsert::start(QByteArrayList others)
{
    // Resetting discards the long data the server already holds. Without it, a new batch's pieces
    // would be appended to the old ones.
    if (m_piecesSent && mysql_stmt_reset(m_statement.get()))
        throw statementError(m_statement.get(), m_connection.handle());
    m_piecesSent = false;
    // Kept as a member because the string parameters bound below point into these bytes until
    // execute().
    m_others = std::move(others);
    // An empty value unless long data arrives: an empty buffer, not a missing one, which would be NULL.
    static char nothing = 0;
    // Value-initialized, so is_null, length and every field not set below start at zero.
    std::vector<MYSQL_BIND> params(size_t(m_rows * m_columns));
    for (int row = 0; row < m_rows; ++row) {
        MYSQL_BIND& value = params[size_t(row * m_columns)];
        value.buffer_type = MYSQL_TYPE_LONG_BLOB;
        value.buffer = &nothing;
        for (int column = 1; column < m_columns; ++column) {
            // With 3 columns, row 1 column 2 reads m_others[1*2+1] = 3 and binds parameter 1*3+2 =
            // 5.
            const QByteArray& text = m_others[row * (m_columns - 1) + column - 1];
            MYSQL_BIND& param = params[size_t(row * m_columns + column)];
            param.buffer_type = MYSQL_TYPE_STRING;
            param.buffer = const_cast<char*>(text.constData());
            param.buffer_length = static_cast<unsigned long>(text.size());
        }
    }
    if (mysql_stmt_bind_param(m_statement.get(), params.data()))
        throw statementError(m_statement.get(), m_connection.handle());
}

void BatchInsert::sendPiece(int row, const char* data, qint64 size)
{
    m_piecesSent = true;
    // A row's value is parameter row*m_columns, the first of that row: row 2 of 3 columns is
    // parameter 6.
    if (mysql_stmt_send_long_data(m_statement.get(), unsigned(row * m_columns), data, static_cast<unsigned long>(size)))
        throw statementError(m_statement.get(), m_connection.handle());
}

QList<qint64> BatchInsert::execute()
{
    MYSQL_STMT* statement = m_statement.get();
    const int failed = mysql_stmt_execute(statement);
    m_piecesSent = failed != 0; // a failed execute may leave the pieces with the server
    if (failed)
        throw StoreStatementFailed(statementError(statement, m_connection.handle()));
    QList<qint64> keys;
    if (mysql_stmt_field_count(statement) > 0) {
        long long key = 0;
        my_bool isNull = 0;
        MYSQL_BIND result{};
        result.buffer_type = MYSQL_TYPE_LONGLONG;
        result.buffer = &key;
        result.is_null = &isNull;
        if (mysql_stmt_bind_result(statement, &result))
            throw statementError(statement, m_connection.handle());
        int rc = 0;
        // Keys arrive in the rows' order, and a NULL key is stored as 0. A fetch result of 1 is an
        // error; any other result ends the loop.
        while ((rc = mysql_stmt_fetch(statement)) == 0 || rc == MYSQL_DATA_TRUNCATED)
            keys.append(isNull ? 0 : qint64(key));
        if (rc == 1)
            throw statementError(statement, m_connection.handle());
        mysql_stmt_free_result(statement);
    }
    // This check runs after the rows were inserted and the keys read, so the throw reports values
    // the server altered and does not undo them.
    if (mysql_stmt_warning_count(statement) > 0)
        throw DbError(QStringLiteral("The server changed the value as it stored it: ") +
                      serverWarnings(m_connection.handle()));
    return keys;
}

bool HasInsertReturning(Connection& connection)
{
    MYSQL* mysql = connection.handle();
    // The version number is major*10000+minor*100+patch, so 10.5.0 is 100500; the info string must
    // also name MariaDB.
    return QByteArray(mysql_get_server_info(mysql)).contains("MariaDB") && mysql_get_server_version(mysql) >= 100500;
}

void RunCommand(Connection& connection, const char* sql)
{
    MYSQL* mysql = connection.handle();
    if (mysql_query(mysql, sql))
        throw DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
}

qint64 LastInsertId(Connection& connection)
{
    return qint64(mysql_insert_id(connection.handle()));
}
