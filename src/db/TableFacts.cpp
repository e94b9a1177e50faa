#include "db/TableFacts.h"

#include "db/Connection.h"
#include "db/StatementCache.h"
#include "db/StatementError.h"

#include <array>

namespace {

// One row whatever the table: a view has no engine, a missing table neither.
const char* const FactsQuery =
    "SELECT @@max_allowed_packet,"
    " (SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?),"
    " (SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?"
    " AND EXTRA LIKE '%auto_increment%' LIMIT 1)";

// A result column read as text: names are at most 64 characters of up to 4 bytes.
struct TextColumn {
    std::array<char, 256> buffer{};
    unsigned long length = 0;
    my_bool isNull = 1;
    QString text() const { return isNull ? QString() : QString::fromUtf8(buffer.data(), qsizetype(length)); }
};

} // namespace

TableFacts LearnTableFacts(Connection& connection, const QString& table)
{
    MYSQL* mysql = connection.handle();
    StmtPtr statement(mysql_stmt_init(mysql));
    if (!statement)
        throw DbError(QString::fromUtf8(mysql_error(mysql)), mysql_errno(mysql));
    const QByteArray name = table.toUtf8();
    std::array<MYSQL_BIND, 2> params{};
    for (MYSQL_BIND& param : params) {
        param.buffer_type = MYSQL_TYPE_STRING;
        param.buffer = const_cast<char*>(name.constData());
        param.buffer_length = static_cast<unsigned long>(name.size());
    }
    // Prepared and run in one round trip where the server can (MariaDB 10.2 and later); the
    // library prepares first elsewhere.
    unsigned int count = params.size();
    if (mysql_stmt_attr_set(statement.get(), STMT_ATTR_PREBIND_PARAMS, &count) ||
        mysql_stmt_bind_param(statement.get(), params.data()) ||
        mariadb_stmt_execute_direct(statement.get(), FactsQuery, size_t(-1)))
        throw statementError(statement.get(), mysql);

    long long packet = 0;
    TextColumn engine;
    TextColumn key;
    std::array<MYSQL_BIND, 3> results{};
    results[0].buffer_type = MYSQL_TYPE_LONGLONG;
    results[0].buffer = &packet;
    for (int i = 1; i < 3; ++i) {
        TextColumn& column = i == 1 ? engine : key;
        results[size_t(i)].buffer_type = MYSQL_TYPE_STRING;
        results[size_t(i)].buffer = column.buffer.data();
        results[size_t(i)].buffer_length = column.buffer.size();
        results[size_t(i)].length = &column.length;
        results[size_t(i)].is_null = &column.isNull;
    }
    if (mysql_stmt_bind_result(statement.get(), results.data()))
        throw statementError(statement.get(), mysql);
    int rc = mysql_stmt_fetch(statement.get());
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
        throw rc == MYSQL_NO_DATA ? DbError(QStringLiteral("The server told nothing of the table \"%1\".").arg(table))
                                  : statementError(statement.get(), mysql);
    while (rc == 0 || rc == MYSQL_DATA_TRUNCATED) // to the end of the result, as the protocol wants
        rc = mysql_stmt_fetch(statement.get());

    TableFacts facts;
    facts.packetLimit = packet;
    facts.transactions = engine.text().compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
    facts.autoIncrement = key.text();
    if (const auto statements = connection.statements().lock())
        statements->knowPacketLimit(packet);
    return facts;
}
