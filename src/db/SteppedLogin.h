#pragma once

#include <functional>
#include <mysql.h>

// mysql_real_connect, done in the library's non-blocking steps while this side waits on the
// socket: the wait ends when stopRequested (if given) says so, as well as when the library's
// connect timeout runs out. Returns false when the login fails (mysql_error() tells why); throws
// DbError when a stop request ended it.
bool SteppedLogin(MYSQL* mysql, const char* host, const char* user, const char* password, const char* database,
                  unsigned port, unsigned long flags, const std::function<bool()>& stopRequested);
