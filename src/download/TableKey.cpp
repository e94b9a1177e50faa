/*
 * Finds a table's primary key and whether its single column is an integer, by asking the server
 * first for the key's rows and then for the table's columns; both queries use the table name
 * quoted as an SQL name.
 */
#include "download/TableKey.h"

#include "db/Connection.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

#include <QRegularExpression>

TableKey PrimaryKeyOf(Connection& connection, const QString& table)
{
    TableKey key;
    const QString quoted = SqlName(table).quoted();
    RecordSet keys =
        connection.execute(QStringLiteral("SHOW KEYS FROM ") + quoted + QStringLiteral(" WHERE Key_name = 'PRIMARY'"));
    for (; !keys.eof(); keys.moveNext()) {
        ++key.columns;
        key.column = QString::fromUtf8(keys.field(QStringLiteral("Column_name")).value());
    }
    // A key of two or more columns, or none, leaves column empty while columns still tells how
    // many.
    if (key.columns != 1) {
        key.column.clear();
        return key;
    }
    static const QRegularExpression integerType(QStringLiteral("^(tiny|small|medium|big)?int\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    RecordSet columns = connection.execute(QStringLiteral("SHOW COLUMNS FROM ") + quoted);
    for (; !columns.eof(); columns.moveNext())
        if (QString::fromUtf8(columns.field(QStringLiteral("Field")).value()) == key.column)
            key.integer =
                integerType.match(QString::fromUtf8(columns.field(QStringLiteral("Type")).value())).hasMatch();
    return key;
}
