#pragma once

#include <mysql.h>

// Field type numbers as ADO reports them through a MySQL ODBC driver, so that messages show the
// numbers users of such tools know. Only the two binary kinds count as binary for a download.
namespace FieldType {

constexpr int VarBinary = 204;
constexpr int LongVarBinary = 205;

int of(const MYSQL_FIELD& field);

inline bool isBinary(int type)
{
    return type == VarBinary || type == LongVarBinary;
}

} // namespace FieldType
