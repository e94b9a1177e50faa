#pragma once

#include "cli/OptionFiles.h"

#include <QMap>
#include <QString>

// Where each value of the login came from, with the value: the sources are laid one over the
// other, the option files first and the command line last, and a later value wins.
class LoginSources {
public:
    static inline const QString Default = QStringLiteral("default");
    static inline const QString CommandLine = QStringLiteral("command line");

    // Keys as the option files and the long options spell them: "host", "ssl-ca", ... A boolean
    // ("ssl", "compress", "ssl-verify-server-cert") is "1" or "0".
    void set(const QString& key, const QString& value, const QString& source);
    bool has(const QString& key) const { return m_values.contains(key); }
    QString value(const QString& key) const { return m_values.value(key).value; }
    bool isOn(const QString& key) const { return value(key) == QLatin1String("1"); }
    // "command line", "environment MYSQL_PWD", "option file PATH", "saved login" or "default".
    QString source(const QString& key) const { return m_values.value(key, {QString(), Default}).source; }

    // An option file's entry, read as the mariadb client reads it: a boolean as a bare key, =0/1/
    // ON/OFF/TRUE/FALSE or with a skip-, disable- or enable- prefix; a TLS path asks for TLS, as
    // does verifying the certificate. A key that is not a login value is passed over; a value
    // that cannot do throws UsageError naming the file.
    void take(const OptionFileEntry& entry);

    // A TLS path or the certificate's check turns TLS on where it is set, so that a later
    // "skip-ssl" still turns it off and an earlier one does not.
    void setTls(const QString& key, const QString& value, const QString& source);

private:
    struct Sourced {
        QString value;
        QString source;
    };
    QMap<QString, Sourced> m_values;
};

// The login values taken from option files and the command line, in the order they are shown.
const QStringList& LoginTextKeys();
// The TLS paths taken, each of which asks for TLS.
const QStringList& TlsPathKeys();
