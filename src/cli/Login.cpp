/*
 * Resolves one run's login by layering its sources into LoginSources: option files, then a
 * non-empty MYSQL_PWD, then the saved login when --saved-login is given, then the command line. A
 * later set of a key replaces the earlier one. It then derives the transport, the TLS settings and
 * the plain values from the merged keys, and refuses combinations that cannot work with
 * UsageError. PrepareConnection applies a resolved login to a Connection. DescribeLogin prints
 * each value with the source that won it and never shows the password itself.
 */
#include "cli/Login.h"

#include "base/Cancel.h"
#include "base/Settings.h"
#include "cli/Arguments.h"
#include "cli/PasswordPrompt.h"
#include "db/Connection.h"

namespace {

const QString Environment = QStringLiteral("environment MYSQL_PWD");
const QString SavedLogin = QStringLiteral("saved login");
constexpr auto DefaultPort = "3306";

QList<OptionFileEntry> optionFileEntries(const Arguments& arguments, const QStringList& systemFiles)
{
    // --no-defaults reads no file at all, not even a --defaults-extra-file.
    if (arguments.has(QStringLiteral("no-defaults")))
        return {};
    // --defaults-file replaces the whole usual list with that one file.
    if (arguments.has(QStringLiteral("defaults-file")))
        return ReadOptionFile(arguments.value(QStringLiteral("defaults-file")), false);
    const QString extra = arguments.value(QStringLiteral("defaults-extra-file"));
    QList<OptionFileEntry> entries;
    for (const QString& file : UsualOptionFiles(systemFiles, extra))
        entries += ReadOptionFile(file, file != extra);
    return entries;
}

void takeSavedLogin(LoginSources& sources)
{
    // Before the login window saved one, the defaults would pass for a saved login.
    const QString noneSaved = QStringLiteral("\n"); // no server name holds a line break
    if (Settings::get(Settings::Key::Server, noneSaved) == noneSaved)
        throw UsageError{QStringLiteral("--saved-login: the login window has saved no login yet")};
    // All five values are set, even empty ones, so each replaces what the option files and
    // MYSQL_PWD gave. Only the command line, taken afterwards, can still override them.
    const std::pair<QString, QString> saved[] = {
        {QStringLiteral("host"), Settings::get(Settings::Key::Server, QStringLiteral("localhost"))},
        {QStringLiteral("port"), Settings::get(Settings::Key::Port, QString::fromLatin1(DefaultPort))},
        {QStringLiteral("user"), Settings::get(Settings::Key::User)},
        {QStringLiteral("password"), Settings::get(Settings::Key::Password)},
        {QStringLiteral("database"), Settings::get(Settings::Key::Database)},
    };
    for (const auto& [key, value] : saved)
        sources.set(key, value, SavedLogin);
}

// --skip-ssl beside an option that asks for TLS says two things at once.
void refuseContradiction(const Arguments& arguments)
{
    if (!arguments.has(QStringLiteral("skip-ssl")))
        return;
    // These are the options that ask for TLS: each TLS path, --ssl and --ssl-verify-server-cert.
    QStringList asking = TlsPathKeys();
    asking << QStringLiteral("ssl") << QStringLiteral("ssl-verify-server-cert");
    for (const QString& key : std::as_const(asking))
        if (arguments.has(key))
            throw UsageError{QStringLiteral("--skip-ssl turns TLS off; it cannot go with --%1").arg(key)};
}

void takeCommandLine(const Arguments& arguments, LoginSources& sources)
{
    // The contradiction is refused before anything is set, so --skip-ssl can never be overridden
    // by a later --ssl here.
    refuseContradiction(arguments);
    // Text keys are copied only when the command line gave them a value. --password is a flag here
    // and is handled below.
    for (const QString& key : LoginTextKeys())
        if (arguments.values.contains(key))
            sources.set(key, arguments.value(key), LoginSources::CommandLine);
    if (arguments.has(QStringLiteral("password")))
        sources.set(QStringLiteral("password"), AskPassword(), LoginSources::CommandLine);
    if (arguments.has(QStringLiteral("compress")))
        sources.set(QStringLiteral("compress"), QStringLiteral("1"), LoginSources::CommandLine);
    if (arguments.has(QStringLiteral("ssl")))
        sources.set(QStringLiteral("ssl"), QStringLiteral("1"), LoginSources::CommandLine);
    if (arguments.has(QStringLiteral("skip-ssl")))
        sources.set(QStringLiteral("ssl"), QStringLiteral("0"), LoginSources::CommandLine);
    // setTls also marks ssl as "1" with the command line as its source whenever the path is not
    // empty.
    for (const QString& key : TlsPathKeys())
        if (arguments.values.contains(key))
            sources.setTls(key, arguments.value(key), LoginSources::CommandLine);
    if (arguments.has(QStringLiteral("ssl-verify-server-cert")))
        sources.setTls(QStringLiteral("ssl-verify-server-cert"), QStringLiteral("1"), LoginSources::CommandLine);
}

TlsSettings tlsOf(const LoginSources& sources)
{
    TlsSettings tls;
    // TLS is asked for unless some source set ssl to "0". For example, an option file with a bare
    // skip-ssl makes ask false, and every other field keeps its default.
    tls.ask = !sources.has(QStringLiteral("ssl")) || sources.isOn(QStringLiteral("ssl"));
    if (!tls.ask)
        return tls;
    tls.verifyServer = sources.isOn(QStringLiteral("ssl-verify-server-cert"));
    tls.ca = sources.value(QStringLiteral("ssl-ca"));
    tls.caPath = sources.value(QStringLiteral("ssl-capath"));
    tls.cert = sources.value(QStringLiteral("ssl-cert"));
    tls.key = sources.value(QStringLiteral("ssl-key"));
    tls.crl = sources.value(QStringLiteral("ssl-crl"));
    tls.crlPath = sources.value(QStringLiteral("ssl-crlpath"));
    tls.cipher = sources.value(QStringLiteral("ssl-cipher"));
    return tls;
}

// A client key goes with the certificate it belongs to; without one the library only says "no
// start line".
void requireCertificateBeside(const LoginSources& sources, const TlsSettings& tls)
{
    // The check fails only for a key without a certificate. When TLS is off, tlsOf leaves key
    // empty, so nothing is checked.
    if (tls.key.isEmpty() || !tls.cert.isEmpty())
        return;
    const QString source = sources.source(QStringLiteral("ssl-key"));
    // The message names the option or the option file that set the key, so the user can find it.
    throw UsageError{source == LoginSources::CommandLine
                         ? QStringLiteral("--ssl-key needs --ssl-cert, the client certificate the key belongs to")
                         : QStringLiteral("the option file \"%1\": ssl-key needs ssl-cert, the client certificate the "
                                          "key belongs to")
                               .arg(OptionFileOf(source))};
}

// --protocol decides, then -S on the command line (an option file's socket only says where the
// socket is). Otherwise "localhost" with another port than the default is TCP to that port, which
// the library would take for the socket whenever a socket path is known.
Transport transportOf(const LoginSources& sources)
{
    if (sources.has(QStringLiteral("protocol"))) {
        // The comparison ignores case, so "TCP" and "Socket" are accepted. Any other value throws,
        // naming where it came from.
        const QString protocol = sources.value(QStringLiteral("protocol")).toLower();
        if (protocol == QLatin1String("tcp"))
            return Transport::Tcp;
        if (protocol == QLatin1String("socket"))
            return Transport::Socket;
        const QString source = sources.source(QStringLiteral("protocol"));
        const QString option = source == LoginSources::CommandLine
                                   ? QStringLiteral("--protocol")
                                   : QStringLiteral("the option file \"%1\": protocol").arg(OptionFileOf(source));
        throw UsageError{QStringLiteral("%1 takes tcp or socket, not \"%2\"")
                             .arg(option, sources.value(QStringLiteral("protocol")))};
    }
    // A socket from an option file only supplies the path; only a command-line -S forces a socket.
    if (sources.source(QStringLiteral("socket")) == LoginSources::CommandLine)
        return Transport::Socket;
    const QString host = sources.value(QStringLiteral("host"));
    const QString port = sources.value(QStringLiteral("port")).trimmed();
    const bool local = host.isEmpty() || host == QLatin1String("localhost");
    // For example, with host empty or "localhost", port 3307 gives Tcp, while port 3306 or no port
    // gives Default.
    if (local && !port.isEmpty() && port != QLatin1String(DefaultPort))
        return Transport::Tcp;
    return Transport::Default;
}

// "value (source)", or "none (source)" for an empty value.
QString line(const QString& name, const QString& value, const QString& source)
{
    // Produces, for example, "\n  host: localhost (default)". Each entry starts with a line break,
    // which DescribeLogin trims from the first one.
    return QStringLiteral("\n  %1: %2 (%3)").arg(name, value.isEmpty() ? QStringLiteral("none") : value, source);
}

QString tlsLine(const CliLogin& login)
{
    const LoginSources& sources = login.sources;
    QString text;
    // With TLS off, the source shown is the one that set ssl to "0". With verification on, it is
    // the one that set the verification.
    if (!login.tls.ask)
        text = QStringLiteral("off (%1)").arg(sources.source(QStringLiteral("ssl")));
    else if (login.tls.verifyServer)
        text = QStringLiteral("verified (%1)").arg(sources.source(QStringLiteral("ssl-verify-server-cert")));
    else
        text = QStringLiteral("asked, the certificate not verified (%1)").arg(sources.source(QStringLiteral("ssl")));
    if (login.tls.ask && !login.tls.ca.isEmpty())
        text += QStringLiteral(" with CA %1 (%2)").arg(login.tls.ca, sources.source(QStringLiteral("ssl-ca")));
    if (login.tls.ask && !login.tls.caPath.isEmpty())
        text += QStringLiteral(" with CA folder %1 (%2)")
                    .arg(login.tls.caPath, sources.source(QStringLiteral("ssl-capath")));
    return QStringLiteral("\n  TLS: ") + text;
}

} // namespace

CliLogin ResolveLogin(const Arguments& arguments, const QStringList& systemFiles)
{
    CliLogin login;
    LoginSources& sources = login.sources;
    for (const OptionFileEntry& entry : optionFileEntries(arguments, systemFiles))
        sources.take(entry);
    // An empty MYSQL_PWD is ignored entirely, so it leaves an option file's password in place.
    if (!qEnvironmentVariable("MYSQL_PWD").isEmpty()) // an empty one clears nothing, as before
        sources.set(QStringLiteral("password"), qEnvironmentVariable("MYSQL_PWD"), Environment);
    if (arguments.has(QStringLiteral("saved-login")))
        takeSavedLogin(sources);
    takeCommandLine(arguments, sources);

    // Host defaults to "localhost" with source "default" before the transport is decided, so
    // transportOf and DescribeLogin both see that value.
    if (!sources.has(QStringLiteral("host")))
        sources.set(QStringLiteral("host"), QStringLiteral("localhost"), LoginSources::Default);
    login.transport = transportOf(sources);
    login.values.server = sources.value(QStringLiteral("host"));
    login.values.port = sources.value(QStringLiteral("port"));
    login.values.user = sources.value(QStringLiteral("user"));
    login.values.password = sources.value(QStringLiteral("password"));
    login.values.database = sources.value(QStringLiteral("database"));
    login.socket = sources.value(QStringLiteral("socket"));
    login.compress = sources.isOn(QStringLiteral("compress"));
    login.tls = tlsOf(sources);
    // This runs after tlsOf, because the check depends on whether TLS is asked for.
    requireCertificateBeside(sources, login.tls);
    return login;
}

void PrepareConnection(Connection& connection, const CliLogin& login)
{
    connection.setTls(login.tls);
    connection.setTransport(login.transport, login.socket);
    connection.setCompress(login.compress);
    // Cancel::requested is passed as the stop check, so a pending stop can end the login attempt.
    connection.setLoginStop(&Cancel::requested); // a stop signal never waits on a silent server
}

QString DescribeLogin(const CliLogin& login)
{
    const LoginSources& sources = login.sources;
    // An empty port is shown as 3306. Its source stays "default" unless some source set the port.
    const QString port = login.values.port.isEmpty() ? QString::fromLatin1(DefaultPort) : login.values.port;
    QString text = line(QStringLiteral("host"), login.values.server, sources.source(QStringLiteral("host")));
    text += line(QStringLiteral("port"), port, sources.source(QStringLiteral("port")));
    text += line(QStringLiteral("user"), login.values.user, sources.source(QStringLiteral("user")));
    // The password is shown only as "given", or "empty" when a source set it to empty text, or
    // "none" when no source set it.
    const QString password = !login.values.password.isEmpty()          ? QStringLiteral("given")
                             : sources.has(QStringLiteral("password")) ? QStringLiteral("empty")
                                                                       : QString();
    text += line(QStringLiteral("password"), password, sources.source(QStringLiteral("password")));
    text += line(QStringLiteral("database"), login.values.database, sources.source(QStringLiteral("database")));
    for (const QString& key : {QStringLiteral("socket"), QStringLiteral("protocol")})
        if (sources.has(key))
            text += line(key, sources.value(key), sources.source(key));
    // mid(1) drops the leading line break of the first entry. The TLS line always comes last.
    return text.mid(1) + tlsLine(login);
}
