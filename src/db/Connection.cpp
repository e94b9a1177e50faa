#include "db/Connection.h"

#include "db/DbError.h"
#include "db/LoginCheck.h"
#include "db/LoginFailure.h"
#include "db/OdbcString.h"
#include "db/RecordSet.h"
#include "db/StatementCache.h"
#include "db/SteppedLogin.h"

#include <optional>
#include <sys/socket.h>
#include <utility>

namespace {

const QString KnownDriver = QStringLiteral("MySQL ODBC 5.1 Driver");
constexpr unsigned OptionCompress = 2048;
constexpr unsigned long MaxPacket = 1024UL * 1024 * 1024;
constexpr unsigned DefaultPort = 3306;
// A server lets an account whose password has expired log in, then refuses every statement but
// one that sets a new password (1820). Run as the login's last step, this statement turns such a
// login into a failure that says why, instead of a session that fails at its first statement.
const char* const ExpiredPasswordCheck = "DO 0";

unsigned parsePort(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0; // the library's default port
    bool ok = false;
    const unsigned port = text.trimmed().toUInt(&ok);
    if (!ok || port > 65535)
        throw DbError(QStringLiteral("The port \"%1\" is not a number from 0 to 65535.").arg(text));
    return port;
}

// A server on this machine gains nothing from compression: it only costs time on both ends.
bool isLocal(const QString& host)
{
    const QString h = host.trimmed().toLower();
    return h.isEmpty() || h == QLatin1String("localhost") || h.startsWith(QLatin1String("127.")) ||
           h == QLatin1String("::1");
}

// The library takes "localhost" (and no server) for the local socket whatever the port. Another
// port than the default names another server on this machine, a second one or a tunnel, which
// only TCP reaches.
bool isLocalTcp(const QString& server, unsigned port)
{
    const bool local = server == QLatin1String("localhost") || server.isEmpty();
    return local && port != 0 && port != DefaultPort;
}

// The protocol the library is told to use, or none to leave it its own choice. A socket path given
// keeps "localhost" on the socket, as the mariadb client's -S does.
std::optional<unsigned> protocolFor(Transport transport, const QString& server, unsigned port, bool socketGiven)
{
    switch (transport) {
    case Transport::Tcp:
        return MYSQL_PROTOCOL_TCP;
    case Transport::Socket:
        return MYSQL_PROTOCOL_SOCKET;
    case Transport::Default:
        break;
    }
    if (!socketGiven && isLocalTcp(server, port))
        return MYSQL_PROTOCOL_TCP;
    return std::nullopt;
}

// TLS is asked for through the library's "enforce" switch, which only asks: the session is
// encrypted when the server offers TLS and stays plain when it does not, unless the certificate
// is to be verified, which refuses a server without TLS. The library copies the paths it is given.
void applyTls(MYSQL* mysql, const TlsSettings& tls)
{
    const my_bool ask = tls.ask ? 1 : 0;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &ask);
    if (!tls.ask)
        return;
    const my_bool verify = tls.verifyServer ? 1 : 0;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
    const std::pair<mysql_option, const QString*> paths[] = {
        {MYSQL_OPT_SSL_CA, &tls.ca},         {MYSQL_OPT_SSL_CAPATH, &tls.caPath}, {MYSQL_OPT_SSL_CERT, &tls.cert},
        {MYSQL_OPT_SSL_KEY, &tls.key},       {MYSQL_OPT_SSL_CRL, &tls.crl},       {MYSQL_OPT_SSL_CRLPATH, &tls.crlPath},
        {MYSQL_OPT_SSL_CIPHER, &tls.cipher},
    };
    for (const auto& [option, value] : paths)
        if (!value->isEmpty())
            mysql_optionsv(mysql, option, value->toLocal8Bit().constData());
}

} // namespace

void Connection::open(const QString& connectionString)
{
    if (m_mysql)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    const auto keys = OdbcString::parse(connectionString);
    const QString driver = keys.value(QStringLiteral("DRIVER"));
    if (driver.compare(KnownDriver, Qt::CaseInsensitive) != 0)
        throw DbError(QStringLiteral("Data source name not found and no default driver specified: the driver "
                                     "\"%1\" is not known (the one known driver is \"%2\").")
                          .arg(driver, KnownDriver));
    const unsigned port = parsePort(keys.value(QStringLiteral("PORT")));
    const unsigned options = keys.value(QStringLiteral("OPTION")).toUInt();

    MysqlPtr mysql(mysql_init(nullptr));
    if (!mysql)
        throw DbError(QStringLiteral("Out of memory while preparing a connection."));
    const unsigned connectTimeout = unsigned(m_connectionTimeout);
    const unsigned commandTimeout = unsigned(m_commandTimeout);
    mysql_options(mysql.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(mysql.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_options(mysql.get(), MYSQL_OPT_READ_TIMEOUT, &commandTimeout);
    mysql_options(mysql.get(), MYSQL_OPT_WRITE_TIMEOUT, &commandTimeout);
    mysql_options(mysql.get(), MYSQL_OPT_MAX_ALLOWED_PACKET, &MaxPacket);
    mysql_options(mysql.get(), MYSQL_INIT_COMMAND, ExpiredPasswordCheck);

    const QString server = keys.value(QStringLiteral("SERVER"));
    LoginCheck::requireServerName(server);
    LoginCheck::requirePlainValue(keys.value(QStringLiteral("USER")), QStringLiteral("user name"));
    LoginCheck::requirePlainValue(keys.value(QStringLiteral("PASSWORD")), QStringLiteral("password"));
    LoginCheck::requirePlainValue(keys.value(QStringLiteral("DATABASE")), QStringLiteral("database name"));
    const QByteArray host = server.toUtf8();
    const QByteArray user = keys.value(QStringLiteral("USER")).toUtf8();
    const QByteArray password = keys.value(QStringLiteral("PASSWORD")).toUtf8();
    const QByteArray database = keys.value(QStringLiteral("DATABASE")).toUtf8();
    const bool compress = m_compress || ((options & OptionCompress) && !isLocal(server));
    const unsigned long flags = compress ? CLIENT_COMPRESS : 0;
    const QByteArray socketPath = m_socketPath.toLocal8Bit();
    if (!socketPath.isEmpty())
        mysql_optionsv(mysql.get(), MARIADB_OPT_UNIXSOCKET, socketPath.constData());
    if (const auto protocol = protocolFor(m_transport, server, port, !socketPath.isEmpty()))
        mysql_options(mysql.get(), MYSQL_OPT_PROTOCOL, &*protocol);
    applyTls(mysql.get(), m_tls);
    if (!SteppedLogin(mysql.get(), host.constData(), user.constData(), password.constData(),
                      database.isEmpty() ? nullptr : database.constData(), port, flags, m_loginStop))
        throw LoginFailure(mysql.get(), m_tls);
    m_statements = std::make_shared<StatementCache>(mysql.get());
    m_mysql = std::move(mysql);
    m_connectionString = connectionString;
}

void Connection::openLike(const Connection& model)
{
    m_mode = model.m_mode;
    m_cursorLocation = model.m_cursorLocation;
    m_commandTimeout = model.m_commandTimeout;
    m_connectionTimeout = model.m_connectionTimeout;
    m_loginStop = model.m_loginStop;
    m_tls = model.m_tls;
    m_transport = model.m_transport;
    m_socketPath = model.m_socketPath;
    m_compress = model.m_compress;
    open(model.m_connectionString);
}

Connection::~Connection()
{
    m_statements.reset();
}

void Connection::close()
{
    if (!m_mysql)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_statements.reset();
    m_mysql.reset();
    m_strict = false;
    m_connectionString.clear();
}

void Connection::prepareForStoring(const char* alsoSet)
{
    QByteArrayList settings;
    // Added to the session's own mode, so that nothing else of it changes.
    if (!m_strict)
        settings.append(
            "sql_mode = IF(@@sql_mode = '', 'STRICT_ALL_TABLES', CONCAT(@@sql_mode, ',STRICT_ALL_TABLES'))");
    // The status the server gave with its last answer tells whether autocommit is on: no round trip.
    unsigned int status = SERVER_STATUS_AUTOCOMMIT;
    mariadb_get_infov(handle(), MARIADB_CONNECTION_SERVER_STATUS, &status);
    if (alsoSet)
        settings.append(alsoSet);
    else if (!(status & SERVER_STATUS_AUTOCOMMIT))
        settings.append("autocommit = 1");
    if (settings.isEmpty())
        return;
    const QByteArray sql = "SET SESSION " + settings.join(", ");
    if (mysql_query(handle(), sql.constData()))
        throw DbError(QString::fromUtf8(mysql_error(m_mysql.get())), mysql_errno(m_mysql.get()));
    m_strict = true;
}

void Connection::abandon()
{
    if (!m_mysql)
        return;
    // With the socket shut, the library's reads fail at once instead of draining the result. The
    // handle stays until the connection is closed, since results and statements still point at it.
    if (const auto socket = mysql_get_socket(m_mysql.get()); socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

QString Connection::tlsCipher() const
{
    const char* cipher = m_mysql ? mysql_get_ssl_cipher(m_mysql.get()) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

int Connection::socket() const
{
    return m_mysql ? int(mysql_get_socket(m_mysql.get())) : -1;
}

MYSQL* Connection::handle() const
{
    if (!m_mysql)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    return m_mysql.get();
}

RecordSet Connection::execute(const QString& statement)
{
    RecordSet records;
    records.open(statement, *this);
    records.eof(); // runs the statement now, as an execute must
    return records;
}
