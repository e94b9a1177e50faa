/*
 * Runs the server queries for table and field names and applies the listing filter and people's
 * sort order to the results.
 */
#include "schema/Schema.h"

#include "db/Connection.h"
#include "db/RecordSet.h"
#include "db/Statements.h"

#include <algorithm>

namespace Schema {

bool isListedTable(const QString& name)
{
    // A name shorter than three letters is compared whole, so "sy" is listed.
    return name.left(3).toLower() != QLatin1String("sys");
}

RecordSet openTableList(Connection& connection)
{
    return connection.execute(Statements::tableList());
}

QString tableName(RecordSet& tables)
{
    return QString::fromUtf8(tables.field(0).value());
}

QStringList tableNames(Connection& connection)
{
    QStringList names;
    for (RecordSet tables = openTableList(connection); !tables.eof(); tables.moveNext())
        if (const QString name = tableName(tables); isListedTable(name))
            names.append(name);
    // Sorted after filtering, in the same order that NameList items use.
    std::sort(names.begin(), names.end(), lessForPeople);
    return names;
}

QStringList fieldNames(Connection& connection, const QString& table)
{
    RecordSet records;
    records.open(Statements::fieldList(SqlName(table)), connection);
    QStringList names;
    for (int i = 0; i < records.fieldCount(); ++i)
        names.append(records.field(i).name());
    return names;
}

bool lessForPeople(const QString& a, const QString& b)
{
    // Among names equal when case is ignored, "B" (code 66) comes before "b" (98).
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace Schema
