#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The command line of ferrowind-cli: a subcommand, its operands and its options, mariadb-style
// login options included. Options may come before or after the subcommand; "--" ends them.
struct Arguments {
    QString command;
    QStringList operands;
    QMap<QString, QString> values; // long option name -> value ("host", "prefix", ...)
    QSet<QString> flags;           // "password", "verify", "json", ...
    QString error;                 // set: a usage error, the program ends with status 2

    bool has(const QString& name) const { return flags.contains(name) || values.contains(name); }
    QString value(const QString& name, const QString& fallback = QString()) const
    {
        return values.value(name, fallback);
    }
};

Arguments ParseArguments(const QStringList& arguments);
