#pragma once

#include "db/DbError.h"

#include <mysql.h>

// The failure of a prepared statement in the library's or the server's words: the statement's
// own, or the session's where the library put the cause there (a lost or killed connection fails
// a fetch with an empty statement error). mysql may be null when the session is gone.
DbError statementError(MYSQL_STMT* statement, MYSQL* mysql);

// What the server said in the warnings of the last statement of the session.
QString serverWarnings(MYSQL* mysql);
