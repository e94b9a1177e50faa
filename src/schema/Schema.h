#pragma once

#include <QString>
#include <QStringList>

class Connection;
class RecordSet;

// The queries that name what a transfer can read from or write to: the tables of the login's
// database and the fields of a table. The windows fill their lists from these, one step at a time;
// scripts take the whole lists.
namespace Schema {

// Tables whose names begin with "sys", in any letter case, are not offered.
bool isListedTable(const QString& name);

// "SHOW TABLES;", whose rows are read one at a time; tableName() reads the current row's.
RecordSet openTableList(Connection& connection);
QString tableName(RecordSet& tables);

// Every offered table, sorted as the lists show them (ignoring letter case).
QStringList tableNames(Connection& connection);

// The fields of a table, in the table's order, learnt from the statement's description alone:
// no row is read, however large the table.
QStringList fieldNames(Connection& connection, const QString& table);

// The order of the lists: letter case does not decide it ("apple" before "Banana").
bool lessForPeople(const QString& a, const QString& b);

} // namespace Schema
