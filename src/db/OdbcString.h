#pragma once

#include <QMap>
#include <QString>

// ODBC connection-string rules: "KEY=value;" pairs, keys in any case, values that hold special
// characters in braces with "}}" standing for "}".
namespace OdbcString {

// Quotes a value only when it needs it, so ordinary values stay exactly as typed.
QString quoteValue(const QString& value);

// Reads a connection string back into upper-case keys and unquoted values.
// Throws DbError on a brace that is never closed.
QMap<QString, QString> parse(const QString& connectionString);

} // namespace OdbcString
