/*
 * Builds each statement by joining fixed SQL text with names quoted by SqlName::quoted(). Only a
 * condition goes in as it is given. Values never appear in the text: each one is a "?" that the
 * caller binds, one per parameter, in the order the text lists them.
 */
#include "db/Statements.h"

namespace Statements {

QString tableList()
{
    return QStringLiteral("SHOW TABLES;");
}

QString fieldList(const SqlName& table)
{
    return QStringLiteral("SELECT * FROM ") + table.quoted();
}

QString selectValues(const SqlName& table, const SqlName& field, bool withHash, const SqlName& nameColumn,
                     const QString& condition, const SqlName& orderBy, bool descending)
{
    // The fields come in a fixed order of value, hash, then name, so the name column's index
    // depends on withHash: it is field 2 with the hash and field 1 without it.
    QString sql = QStringLiteral("Select ") + field.quoted();
    if (withHash)
        sql += QStringLiteral(", SHA2(") + field.quoted() + QStringLiteral(", 256)");
    if (!nameColumn.isEmpty())
        sql += QStringLiteral(", ") + nameColumn.quoted();
    sql += QStringLiteral(" FROM ") + table.quoted();
    // The parentheses keep the user's condition one expression inside the WHERE clause.
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
    // An empty orderBy adds nothing, so the rows come in whatever order the server gives;
    // descending counts only when there is a column.
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy.quoted() + (descending ? QStringLiteral(" DESC") : QString());
    return sql;
}

QString countRows(const SqlName& table, const QString& condition)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + table.quoted();
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
    return sql;
}

QString insertValue(const SqlName& database, const SqlName& table, const SqlName& field, const QList<SqlName>& others)
{
    // An empty database gives just `table`; otherwise the target is `database`.`table`.
    const QString target = (database.isEmpty() ? QString() : database.quoted() + QLatin1Char('.')) + table.quoted();
    QString columns = field.quoted();
    QString parameters = QStringLiteral("?");
    // Each extra column adds one parameter, so the columns and the "?" always match in count: two
    // others give "(`field`, `a`, `b`) VALUES (?, ?, ?)".
    for (const SqlName& other : others) {
        columns += QStringLiteral(", ") + other.quoted();
        parameters += QStringLiteral(", ?");
    }
    return QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") +
           parameters + QLatin1Char(')');
}

QString valuesEqualTo(const SqlName& table, const SqlName& column)
{
    return QStringLiteral("SELECT ") + column.quoted() + QStringLiteral(" FROM ") + table.quoted() +
           QStringLiteral(" WHERE ") + column.quoted() + QStringLiteral(" = ?");
}

QString autoIncrementColumn(const SqlName& table)
{
    // The match on Extra is by substring, because Extra can hold other words beside
    // auto_increment.
    return QStringLiteral("SHOW COLUMNS FROM ") + table.quoted() +
           QStringLiteral(" WHERE Extra LIKE '%auto_increment%'");
}

QString insertedHash(const SqlName& table, const SqlName& field, const SqlName& key)
{
    // LAST_INSERT_ID() belongs to the session, so this must run on the connection that inserted,
    // before another insert there changes it.
    return QStringLiteral("SELECT SHA2(") + field.quoted() + QStringLiteral(", 256) FROM ") + table.quoted() +
           QStringLiteral(" WHERE ") + key.quoted() + QStringLiteral(" = LAST_INSERT_ID()");
}

namespace {

// Gives count placeholders in parentheses: 1 gives "(?)" and 3 gives "(?, ?, ?)".
QString placeholders(int count)
{
    QString text = QStringLiteral("(");
    for (int i = 0; i < count; ++i)
        text += i > 0 ? QStringLiteral(", ?") : QStringLiteral("?");
    return text + QLatin1Char(')');
}

} // namespace

QString valuesAmong(const SqlName& table, const SqlName& column, int count)
{
    return QStringLiteral("SELECT ") + column.quoted() + QStringLiteral(" FROM ") + table.quoted() +
           QStringLiteral(" WHERE ") + column.quoted() + QStringLiteral(" IN ") + placeholders(count);
}

QString hashesOfKeys(const SqlName& table, const SqlName& field, const SqlName& key, int count)
{
    // The key comes back as field 0 next to its hash, so each row can be matched to its key
    // whatever order the server returns them in.
    return QStringLiteral("SELECT ") + key.quoted() + QStringLiteral(", SHA2(") + field.quoted() +
           QStringLiteral(", 256) FROM ") + table.quoted() + QStringLiteral(" WHERE ") + key.quoted() +
           QStringLiteral(" IN ") + placeholders(count);
}

} // namespace Statements
