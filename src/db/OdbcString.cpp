/*
 * Writes and reads ODBC connection-string values: quoteValue wraps a value in braces only when a
 * plain reading would misread it, and parse walks the text pair by pair and undoes that quoting.
 */
#include "db/OdbcString.h"

#include "db/DbError.h"

namespace OdbcString {

QString quoteValue(const QString& value)
{
    // Example: "a;b" becomes "{a;b}", "x}y" becomes "{x}}y}", and "abc" is returned as it is.
    const bool needsBraces = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
                             value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('=')) ||
                             value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    if (!needsBraces)
        return value;
    QString inner = value;
    inner.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

QMap<QString, QString> parse(const QString& text)
{
    QMap<QString, QString> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break; // trailing text without "=" carries no pair
        // Keys are trimmed and upper-cased, so " uid " and "UID" are the same key; plain values
        // are not trimmed.
        const QString key = text.mid(i, eq - i).trimmed().toUpper();
        i = eq + 1;
        QString value;
        // Braces count only right after '=': "K= {x}" gives the plain value " {x}".
        if (i < n && text.at(i) == QLatin1Char('{')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text.at(i) == QLatin1Char('}')) {
                    // Example: "PWD={a}}b};UID=x" gives PWD "a}b" and UID "x".
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += text.at(i++);
            }
            if (!closed)
                throw DbError(
                    QStringLiteral("The connection string has a value in braces that is never closed (%1).").arg(key));
            // Whatever follows the closing brace, up to the next ';', is skipped.
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            const qsizetype end = semi < 0 ? n : semi;
            value = text.mid(i, end - i);
            i = end + 1;
        }
        // The first occurrence of a key wins, and pairs with an empty key are dropped.
        if (!key.isEmpty() && !pairs.contains(key))
            pairs.insert(key, value);
    }
    return pairs;
}

} // namespace OdbcString
