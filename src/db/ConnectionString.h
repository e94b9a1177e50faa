#pragma once

#include "base/LoginValues.h"

// The one rule that turns the login values into a connection string. The upload adds
// UploadOption to the end.
QString BuildConnectionString(const LoginValues& login);

inline const QString UploadOption = QStringLiteral("OPTION=133121;");

// Opens a connection with the login values and answers whether that worked; shows nothing.
bool TestMySQLConnection(const LoginValues& login);
// The same, and when the login failed, the advice for its failure in hint (db/LoginFailure); an
// empty hint where there is none.
bool TestMySQLConnection(const LoginValues& login, QString& hint);
