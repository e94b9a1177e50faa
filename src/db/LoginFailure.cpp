#include "db/LoginFailure.h"

#include "db/TlsSettings.h"

#include <QRegularExpression>

namespace {

constexpr unsigned AccessDenied = 1045;       // the server's refusal of user and password
constexpr unsigned MustChangePassword = 1820; // a statement of a session whose password expired
constexpr unsigned PasswordExpired = 1862;    // a login with an expired password, refused at once
constexpr unsigned PluginCannotLoad = 2059;   // the library's CR_AUTH_PLUGIN_CANNOT_LOAD

// The library words a plugin that could not be loaded as 2059 does, but after it has tried the
// login with a stand-in it keeps these words with the server's number (1045): the words tell.
const QRegularExpression PluginNotLoaded(QStringLiteral("^Plugin (\\S+) could not be loaded"));

QString expiredHint()
{
    return QStringLiteral("The password of this account has expired: the server lets it in only to set a new one. "
                          "Set a new password with the mariadb client (ALTER USER CURRENT_USER() IDENTIFIED BY "
                          "'new password';) or ask the server's administrator to, then log in with it.");
}

QString pluginHint(const QString& plugin)
{
    QString hint = QStringLiteral("This account logs in with a method whose client plugin%1 could not be loaded. "
                                  "Install the client library's plugins (on Debian the package libmariadb3 holds "
                                  "them).")
                       .arg(plugin.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(plugin));
    const QString folder = qEnvironmentVariable("MARIADB_PLUGIN_DIR");
    if (!folder.isEmpty())
        hint += QStringLiteral(" MARIADB_PLUGIN_DIR is set to \"%1\": it must name the folder that holds them, or "
                               "be unset.")
                    .arg(folder);
    return hint;
}

QString plainSessionHint()
{
    return QStringLiteral("This session was not encrypted, as asked: a server or account that requires TLS refuses "
                          "a plain login in these same words. If this one does, log in without turning TLS off.");
}

QString hintFor(unsigned number, const QString& words, const TlsSettings& tls)
{
    const QRegularExpressionMatch plugin = PluginNotLoaded.match(words);
    if (number == PluginCannotLoad || plugin.hasMatch())
        return pluginHint(plugin.captured(1));
    if (number == PasswordExpired || number == MustChangePassword)
        return expiredHint();
    if (number == AccessDenied && !tls.ask)
        return plainSessionHint();
    return QString();
}

} // namespace

LoginFailed::LoginFailed(const QString& words, unsigned number, const QString& hint)
    : DbError(hint.isEmpty() ? words : words + QLatin1Char('\n') + hint, number), m_hint(hint)
{}

LoginFailed LoginFailure(MYSQL* mysql, const TlsSettings& tls)
{
    const QString words = QString::fromUtf8(mysql_error(mysql));
    const unsigned number = mysql_errno(mysql);
    return LoginFailed(words, number, hintFor(number, words, tls));
}
