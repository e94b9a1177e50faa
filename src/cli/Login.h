#pragma once

#include "base/LoginValues.h"

struct Arguments;
class Connection;

// The login of one run, as the mariadb client takes it: -h -P -u -D, -p asks for the password
// without echo, else MYSQL_PWD; the option files' [client] group (or --defaults-file) fill what
// is left. With no login option at all, the values saved by the login window are used as they are.
struct CliLogin {
    LoginValues values;
    bool readOptionFiles = false;
    QString optionFile;
};

// Throws DbError when the password cannot be read.
CliLogin ResolveLogin(const Arguments& arguments);

// Sets the connection up to read the option files, when the login asks for it.
void PrepareConnection(Connection& connection, const CliLogin& login);
