#pragma once

#include "base/LoginValues.h"
#include "cli/LoginSources.h"
#include "db/TlsSettings.h"

#include <QStringList>

struct Arguments;
class Connection;

// The login of one run, as the mariadb client makes it, and where each value came from. The
// option files are read on every run; MYSQL_PWD wins over them, and the command line over both.
// The values the login window saved are used only with --saved-login: they replace MYSQL_PWD's
// and the option files' five login values, and -h -P -u -D -p still win over them.
struct CliLogin {
    LoginValues values;
    QString socket; // empty: the option files named none, the library's (MYSQL_UNIX_PORT or its own)
    Transport transport = Transport::Default;
    TlsSettings tls;
    bool compress = false;
    LoginSources sources;
};

// Reads the option files (the system's ones are these, unless the command line names others),
// asks for the password when -p is given, and resolves the login. Throws UsageError for an option
// file or value that cannot do, DbError when the password cannot be read.
CliLogin ResolveLogin(const Arguments& arguments, const QStringList& systemFiles = SystemOptionFiles());

// Sets the connection up as the login says: encryption, transport, compression, stop signals.
void PrepareConnection(Connection& connection, const CliLogin& login);

// The lines that follow a failed login's message: each value and where it came from; the password
// only as given or not.
QString DescribeLogin(const CliLogin& login);
