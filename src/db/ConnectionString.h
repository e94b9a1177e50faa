#pragma once

#include "base/LoginValues.h"

// The one rule that turns the login values into a connection string. The upload adds
// UploadOption to the end.
QString BuildConnectionString(const LoginValues& login);

inline const QString UploadOption = QStringLiteral("OPTION=133121;");

// Opens a connection with the login values and answers whether that worked; shows nothing.
bool TestMySQLConnection(const LoginValues& login);
