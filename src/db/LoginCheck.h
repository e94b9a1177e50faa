#pragma once

#include <QString>

// The client library reads more into some login values than the value itself: a server name
// holding "=" or ";" is taken as a string of client options, one holding "://" names a plugin to
// load, and every value ends at its first NUL. These checks run before a value reaches the
// library, so that what the user typed stays plain data. Each throws DbError when it refuses.
namespace LoginCheck {

// Empty, "localhost", a host name, or an IPv4 or IPv6 address.
void requireServerName(const QString& server);

// User name, password or database: anything but a NUL.
void requirePlainValue(const QString& value, const QString& what);

} // namespace LoginCheck
