#pragma once

#include "db/SqlName.h"

#include <QList>
#include <QString>

// Every statement that lists, reads or stores values, in one place, built from names that quote
// themselves. The texts do not change: the windows send exactly these, and the server's log and
// process list show them.
namespace Statements {

// "SHOW TABLES;": one row per table, its name in field 0.
QString tableList();

// "SELECT * FROM `table`": its description names every field, whatever the rows.
QString fieldList(const SqlName& table);

// "Select `field` FROM `table`": the field of every row, field 0. With withHash, the server's
// SHA-256 of it in hex follows as field 1; with a nameColumn, that column comes last. A condition
// (the user's own SQL, checked by ConditionProblem) selects rows: "WHERE (condition)"; an orderBy
// column orders them: "ORDER BY `column`", with " DESC" when descending.
QString selectValues(const SqlName& table, const SqlName& field, bool withHash = false,
                     const SqlName& nameColumn = SqlName(), const QString& condition = QString(),
                     const SqlName& orderBy = SqlName(), bool descending = false);

// "SELECT COUNT(*) FROM `table`", with "WHERE (condition)" as selectValues has it: the number of
// rows that statement gives, in field 0 of the one row.
QString countRows(const SqlName& table, const QString& condition = QString());

// "INSERT INTO `database`.`table` (`field`) VALUES (?)", the value its one parameter; without a
// database, the table of the session's database. Other columns follow the field, each with a
// parameter of its own: "(`field`, `sku`) VALUES (?, ?)".
QString insertValue(const SqlName& database, const SqlName& table, const SqlName& field,
                    const QList<SqlName>& others = {});

// The values of the column equal to its one parameter, as the column's collation compares them.
QString valuesEqualTo(const SqlName& table, const SqlName& column);

// The table's AUTO_INCREMENT column, its name in field 0 of the one row; no row when it has none.
QString autoIncrementColumn(const SqlName& table);

// The server's SHA-256 in hex of the field of the row just inserted, found by its AUTO_INCREMENT
// column key.
QString insertedHash(const SqlName& table, const SqlName& field, const SqlName& key);

// The values of the column among the given number of parameters, as the column's collation
// compares them: "... WHERE `column` IN (?, ?)".
QString valuesAmong(const SqlName& table, const SqlName& column, int count);

// The key and the server's SHA-256 in hex of the field of the rows whose key is among the given
// number of parameters.
QString hashesOfKeys(const SqlName& table, const SqlName& field, const SqlName& key, int count);

} // namespace Statements
