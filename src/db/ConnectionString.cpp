/*
 * Builds the connection string from the login values and tries a login with it. The outcome
 * becomes true or false, and a refused login also gives its advice.
 */
#include "db/ConnectionString.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LoginFailure.h"
#include "db/OdbcString.h"

QString BuildConnectionString(const LoginValues& login)
{
    using OdbcString::quoteValue;
    return QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};") + QStringLiteral("SERVER=") + quoteValue(login.server) +
           QStringLiteral(";USER=") + quoteValue(login.user) + QStringLiteral(";PASSWORD=") +
           quoteValue(login.password) + QStringLiteral(";DATABASE=") + quoteValue(login.database) +
           QStringLiteral(";PORT=") + quoteValue(login.port) + QLatin1Char(';');
}

bool TestMySQLConnection(const LoginValues& login)
{
    QString hint;
    return TestMySQLConnection(login, hint);
}

bool TestMySQLConnection(const LoginValues& login, QString& hint)
{
    hint.clear();
    Connection connection;
    try {
        // The Connection is destroyed on every return, which ends the test session.
        connection.open(BuildConnectionString(login));
        return true;
    } catch (const LoginFailed& failure) {
        hint = failure.hint();
        return false;
    } catch (const DbError&) {
        return false;
    }
}
