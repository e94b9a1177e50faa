/*
 * Finds the throwaway database servers through FERROWIND_ environment variables and manages one
 * scratch database per test on them. ScratchDatabase creates its database over a separate admin
 * connection and keeps its own connection to it for the test's statements. It drops the database
 * again when destroyed. rows sends SQL straight through the MySQL C API and hands back every value
 * as bytes; exec, column and value build on it.
 */
#include "TestServer.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Handles.h"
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
    // Only the host has a default; an unset user or password comes back empty.
    return LoginValues{qEnvironmentVariable("FERROWIND_TEST_HOST", QStringLiteral("127.0.0.1")),
                       qEnvironmentVariable("FERROWIND_TEST_USER"), qEnvironmentVariable("FERROWIND_TEST_PASSWORD"),
                       database, qEnvironmentVariable("FERROWIND_TEST_PORT")};
}

} // namespace TestServer

namespace TlsServer {

bool available()
{
    return !qEnvironmentVariableIsEmpty("FERROWIND_TLS_TEST_PORT");
}

LoginValues login(const QString& database)
{
    return LoginValues{QStringLiteral("localhost"), qEnvironmentVariable("FERROWIND_TLS_TEST_USER"),
                       qEnvironmentVariable("FERROWIND_TLS_TEST_PASSWORD"), database,
                       qEnvironmentVariable("FERROWIND_TLS_TEST_PORT")};
}

QString socket()
{
    return qEnvironmentVariable("FERROWIND_TLS_TEST_SOCKET");
}

QString ca()
{
    return qEnvironmentVariable("FERROWIND_TLS_TEST_CA");
}

QString wrongCa()
{
    return qEnvironmentVariable("FERROWIND_TLS_TEST_WRONG_CA");
}

} // namespace TlsServer

// The name is "ferro_" and eight zero-padded hex digits: a draw of 0x1a2b gives ferro_00001a2b.
ScratchDatabase::ScratchDatabase(const LoginValues& server)
    : m_server(server),
      m_name(QStringLiteral("ferro_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')))
{
    Connection admin;
    admin.open(BuildConnectionString(m_server));
    admin.execute(QStringLiteral("CREATE DATABASE ") + quoteName(m_name));
    m_connection.open(BuildConnectionString(login()));
}

ScratchDatabase::~ScratchDatabase()
{
    // The test's own connection closes before the drop; any failure is swallowed, since a throw
    // from a destructor would end the program.
    try {
        m_connection.close();
        Connection admin;
        admin.open(BuildConnectionString(m_server));
        admin.execute(QStringLiteral("DROP DATABASE ") + quoteName(m_name));
    } catch (...) {
    }
}

void ScratchDatabase::exec(const QString& sql)
{
    rows(sql);
}

QList<QByteArrayList> ScratchDatabase::rows(const QString& sql)
{
    MYSQL* mysql = m_connection.handle();
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0)
        throw DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
    // A null result means either a statement without rows or a failed fetch; mysql_field_count
    // tells the two apart.
    const ResultPtr result(mysql_store_result(mysql));
    if (!result) {
        if (mysql_field_count(mysql) != 0) // rows were due but did not come
            throw DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
        return {};
    }
    const unsigned columns = mysql_num_fields(result.get());
    QList<QByteArrayList> rows;
    while (const MYSQL_ROW row = mysql_fetch_row(result.get())) {
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        QByteArrayList values;
        for (unsigned i = 0; i < columns; ++i)
            values.append(row[i] ? QByteArray(row[i], qsizetype(lengths[i])) : QByteArray());
        rows.append(values);
    }
    return rows;
}

QByteArrayList ScratchDatabase::column(const QString& sql)
{
    QByteArrayList values;
    for (const QByteArrayList& row : rows(sql))
        values.append(row.value(0));
    return values;
}

QByteArray ScratchDatabase::value(const QString& sql)
{
    // The first column of the first row, or a null QByteArray when no row or column came back.
    return rows(sql).value(0).value(0);
}
