#include "TestServer.h"

#include "db/ConnectionString.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

#include <QRandomGenerator>

namespace TestServer {

bool available()
{
    return !qEnvironmentVariableIsEmpty("FERROWIND_TEST_PORT");
}

LoginValues login(const QString& database)
{
    return LoginValues{qEnvironmentVariable("FERROWIND_TEST_HOST", QStringLiteral("127.0.0.1")),
                       qEnvironmentVariable("FERROWIND_TEST_USER"), qEnvironmentVariable("FERROWIND_TEST_PASSWORD"),
                       database, qEnvironmentVariable("FERROWIND_TEST_PORT")};
}

} // namespace TestServer

ScratchDatabase::ScratchDatabase()
    : m_name(QStringLiteral("ferro_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
{
    Connection admin;
    admin.open(BuildConnectionString(TestServer::login()));
    admin.execute(QStringLiteral("CREATE DATABASE ") + quoteName(m_name));
    m_connection.open(BuildConnectionString(login()));
}

ScratchDatabase::~ScratchDatabase()
{
    try {
        m_connection.close();
        Connection admin;
        admin.open(BuildConnectionString(TestServer::login()));
        admin.execute(QStringLiteral("DROP DATABASE ") + quoteName(m_name));
    } catch (...) {
    }
}

void ScratchDatabase::exec(const QString& sql)
{
    m_connection.execute(sql);
}
