/*
 * Turns option-file entries and command-line values into the sourced keys of LoginSources. Each
 * key keeps its value and the source that set it last. Booleans are normalized to "1" or "0", and
 * skip-, disable- and enable- prefixes are folded onto their base key. setTls turns ssl on at the
 * same source whenever a TLS path or certificate verification asks for it. That way the order of
 * entries decides whether a later skip-ssl wins. Keys that are not login keys are passed over.
 */
#include "cli/LoginSources.h"

namespace {

const QStringList BooleanKeys{QStringLiteral("ssl"), QStringLiteral("compress"),
                              QStringLiteral("ssl-verify-server-cert")};

// "1" or "0" for the boolean's value, or the empty text when it is none.
QString booleanValue(const QString& text)
{
    const QString value = text.trimmed().toLower();
    // Case and surrounding spaces are ignored, so " On " gives "1". Any other text, including
    // empty text, gives the empty result, which take reports as an error.
    if (value == QLatin1String("1") || value == QLatin1String("on") || value == QLatin1String("true"))
        return QStringLiteral("1");
    if (value == QLatin1String("0") || value == QLatin1String("off") || value == QLatin1String("false"))
        return QStringLiteral("0");
    return QString();
}

// The key without a skip-, disable- or enable- prefix, and whether the prefix turns it off.
std::pair<QString, bool> withoutPrefix(const QString& key)
{
    for (const char* prefix : {"skip-", "disable-"})
        if (key.startsWith(QLatin1String(prefix)) && BooleanKeys.contains(key.mid(qsizetype(strlen(prefix)))))
            return {key.mid(qsizetype(strlen(prefix))), true};
    // 7 is the length of "enable-". The prefix strips the key but does not invert the value.
    if (key.startsWith(QLatin1String("enable-")) && BooleanKeys.contains(key.mid(7)))
        return {key.mid(7), false};
    return {key, false};
}

} // namespace

const QStringList& LoginTextKeys()
{
    static const QStringList keys{QStringLiteral("host"),     QStringLiteral("port"),     QStringLiteral("user"),
                                  QStringLiteral("password"), QStringLiteral("database"), QStringLiteral("socket"),
                                  QStringLiteral("protocol")};
    return keys;
}

const QStringList& TlsPathKeys()
{
    static const QStringList keys{QStringLiteral("ssl-ca"),    QStringLiteral("ssl-capath"),
                                  QStringLiteral("ssl-cert"),  QStringLiteral("ssl-key"),
                                  QStringLiteral("ssl-crl"),   QStringLiteral("ssl-crlpath"),
                                  QStringLiteral("ssl-cipher")};
    return keys;
}

void LoginSources::set(const QString& key, const QString& value, const QString& source)
{
    m_values.insert(key, {value, source});
}

void LoginSources::setTls(const QString& key, const QString& value, const QString& source)
{
    set(key, value, source);
    // Verification asks for TLS only when it is "1". A path asks for TLS whenever it is not empty,
    // so an empty --ssl-ca leaves ssl alone.
    const bool asks = key == QLatin1String("ssl-verify-server-cert") ? value == QLatin1String("1") : !value.isEmpty();
    if (asks)
        set(QStringLiteral("ssl"), QStringLiteral("1"), source);
}

void LoginSources::take(const OptionFileEntry& entry)
{
    const QString source = QStringLiteral("option file ") + entry.file;
    const auto [key, off] = withoutPrefix(entry.key);
    if (BooleanKeys.contains(key)) {
        // A bare boolean key means on.
        QString on = entry.hasValue ? booleanValue(entry.value) : QStringLiteral("1");
        if (on.isEmpty())
            throw UsageError{QStringLiteral("the option file \"%1\": %2 takes 0, 1, ON, OFF, TRUE or FALSE, not \"%3\"")
                                 .arg(entry.file, entry.key, entry.value)};
        // An off prefix inverts the value. For example, bare skip-ssl gives "1" and then "0",
        // while disable-compress=0 gives "0" and then "1".
        if (off)
            on = on == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1");
        // Verification goes through setTls, so verifying the certificate also turns ssl on at this
        // entry's place in the order.
        if (key == QLatin1String("ssl-verify-server-cert"))
            setTls(key, on, source);
        else
            set(key, on, source);
        return;
    }
    if (!LoginTextKeys().contains(key) && !TlsPathKeys().contains(key))
        return; // [client] is shared by many programs: their keys are theirs
    // A key that takes text but has no value is an error, except password, which is skipped
    // without a prompt.
    if (!entry.hasValue) {
        if (key == QLatin1String("password"))
            return; // the mariadb client asks for the password then; this program asks only with -p
        throw UsageError{QStringLiteral("the option file \"%1\": %2 needs a value").arg(entry.file, key)};
    }
    if (TlsPathKeys().contains(key))
        setTls(key, entry.value, source);
    else
        set(key, entry.value, source);
}
