#include "db/LoginCheck.h"

#include "db/DbError.h"

#include <QStringList>
#include <algorithm>
#include <arpa/inet.h>

namespace LoginCheck {

namespace {

constexpr unsigned UnknownHost = 2005; // the client library's own number for an unknown host

bool isNameCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
}

bool isLabel(const QString& label)
{
    return !label.isEmpty() && label.size() <= 63 && !label.startsWith(QLatin1Char('-')) &&
           !label.endsWith(QLatin1Char('-')) && std::all_of(label.begin(), label.end(), isNameCharacter);
}

// An IPv4 or IPv6 address; an IPv6 one may name its zone after "%" ("fe80::1%eth0").
bool isAddress(const QString& text)
{
    if (text.contains(QChar(0)))
        return false; // the library would read only the part before it
    const qsizetype percent = text.indexOf(QLatin1Char('%'));
    const QString address = percent < 0 ? text : text.left(percent);
    if (percent >= 0 && !isLabel(text.mid(percent + 1)))
        return false;
    const QByteArray bytes = address.toLatin1();
    unsigned char parsed[sizeof(in6_addr)];
    if (percent < 0 && inet_pton(AF_INET, bytes.constData(), parsed) == 1)
        return true;
    return inet_pton(AF_INET6, bytes.constData(), parsed) == 1;
}

bool isHostName(const QString& name)
{
    QString body = name;
    if (body.endsWith(QLatin1Char('.')))
        body.chop(1); // a fully qualified name may end with the root's dot
    if (body.isEmpty() || body.size() > 253)
        return false;
    const QStringList labels = body.split(QLatin1Char('.'));
    return std::all_of(labels.begin(), labels.end(), isLabel);
}

} // namespace

void requireServerName(const QString& server)
{
    if (server.isEmpty() || isHostName(server) || isAddress(server))
        return;
    throw DbError(
        QStringLiteral("Unknown server host '%1': a server is a host name, an IP address or localhost.").arg(server),
        UnknownHost);
}

void requirePlainValue(const QString& value, const QString& what)
{
    if (value.contains(QChar(0)))
        throw DbError(QStringLiteral("The %1 holds a NUL character, which no server accepts.").arg(what));
}

} // namespace LoginCheck
