#include "db/FieldType.h"

namespace FieldType {

namespace {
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
        return binary ? LongVarBinary : 201;
    case MYSQL_TYPE_GEOMETRY:
        return LongVarBinary;
    case MYSQL_TYPE_JSON:
        return 201;
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        return binary ? VarBinary : 200;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        if (field.flags & (ENUM_FLAG | SET_FLAG))
            return 129;
        return binary ? 128 : 129;
    case MYSQL_TYPE_TINY:
        return isUnsigned ? 17 : 16;
    case MYSQL_TYPE_YEAR:
        return 2;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? 18 : 2;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        return isUnsigned ? 19 : 3;
    case MYSQL_TYPE_LONGLONG:
        return isUnsigned ? 21 : 20;
    case MYSQL_TYPE_FLOAT:
        return 4;
    case MYSQL_TYPE_DOUBLE:
        return 5;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return 131;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return 133;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return 134;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return 135;
    case MYSQL_TYPE_BIT:
        return field.length == 1 ? 11 : 128;
    default:
        return binary ? VarBinary : 200;
    }
}

} // namespace FieldType
