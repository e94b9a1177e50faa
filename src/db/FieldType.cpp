/*
 * Maps a result column's client-library type, with its flags and character set, to the ADO-style
 * numbers of FieldType.h. The character set alone tells binary strings from text of the same
 * storage type.
 */
#include "db/FieldType.h"

namespace FieldType {

namespace {
// The server's character set number for binary data. BLOB and TEXT, and BINARY and CHAR, share a
// type and differ only in it.
constexpr unsigned BinaryCharset = 63;
}

int of(const MYSQL_FIELD& field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    const bool binary = field.charsetnr == BinaryCharset;
    switch (field.type) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return binary ? LongVarBinary : LongVarChar;
    case MYSQL_TYPE_GEOMETRY:
        return LongVarBinary;
    case MYSQL_TYPE_JSON:
        return LongVarChar;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? VarBinary : VarChar;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        // ENUM and SET columns arrive as MYSQL_TYPE_STRING with these flags, and they are Char
        // even when binary.
        if (field.flags & (ENUM_FLAG | SET_FLAG))
            return Char;
        return binary ? Binary : Char;
    case MYSQL_TYPE_TINY:
        return isUnsigned ? UnsignedTinyInt : TinyInt;
    case MYSQL_TYPE_YEAR:
        return SmallInt;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? UnsignedSmallInt : SmallInt;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        return isUnsigned ? UnsignedInt : Integer;
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? UnsignedBigInt : BigInt;
    case MYSQL_TYPE_FLOAT:
        return Single;
    case MYSQL_TYPE_DOUBLE:
        return Double;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return Numeric;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return DBDate;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return DBTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return DBTimeStamp;
    case MYSQL_TYPE_BIT:
        // BIT(1) reports length 1 and reads as Boolean, while BIT(8) has length 8 and is Binary.
        return field.length == 1 ? Boolean : Binary;
    default:
        // Any other type, such as a NULL-typed column, falls back to VarChar or VarBinary.
        return binary ? VarBinary : VarChar;
    }
}

} // namespace FieldType
