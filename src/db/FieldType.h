#pragma once

#include <mysql.h>

// Field type numbers as ADO reports them through a MySQL ODBC driver, so that messages show the
// numbers users of such tools know ("Type: 201"). Only the two binary kinds count as binary for a
// download.
namespace FieldType {

constexpr int SmallInt = 2;          // SMALLINT, YEAR
constexpr int Integer = 3;           // MEDIUMINT, INT
constexpr int Single = 4;            // FLOAT
constexpr int Double = 5;            // DOUBLE
constexpr int Boolean = 11;          // BIT(1)
constexpr int TinyInt = 16;          // TINYINT
constexpr int UnsignedTinyInt = 17;  // TINYINT UNSIGNED
constexpr int UnsignedSmallInt = 18; // SMALLINT UNSIGNED
constexpr int UnsignedInt = 19;      // MEDIUMINT, INT UNSIGNED
constexpr int BigInt = 20;           // BIGINT
constexpr int UnsignedBigInt = 21;   // BIGINT UNSIGNED
constexpr int Binary = 128;          // BINARY, BIT wider than 1
constexpr int Char = 129;            // CHAR, ENUM, SET
constexpr int Numeric = 131;         // DECIMAL
constexpr int DBDate = 133;          // DATE
constexpr int DBTime = 134;          // TIME
constexpr int DBTimeStamp = 135;     // DATETIME, TIMESTAMP
constexpr int VarChar = 200;         // VARCHAR
constexpr int LongVarChar = 201;     // the TEXT kinds, JSON
constexpr int VarBinary = 204;       // VARBINARY
constexpr int LongVarBinary = 205;   // the BLOB kinds, the spatial types

int of(const MYSQL_FIELD& field);

inline bool isBinary(int type)
{
    return type == VarBinary || type == LongVarBinary;
}

} // namespace FieldType
