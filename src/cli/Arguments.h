#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class Command;

// The command line of ferrowind-cli: a subcommand, its operands and its options, mariadb-style
// login options included. Options may come before or after the subcommand; "--" ends them.
struct Arguments {
    QString command;
    QStringList operands;
    QMap<QString, QString> values;    // long option name -> value ("host", "prefix", ...)
    QMap<QString, QStringList> lists; // every value given to each option, in order: --set repeats
    QSet<QString> flags;              // "password", "verify", "json", ...
    QMap<QString, int> numbers;       // the values of number options, once ReadValues has checked them
    QString error;                    // set: a usage error, the program ends with status 2

    bool has(const QString& name) const { return flags.contains(name) || values.contains(name); }
    QString value(const QString& name, const QString& fallback = QString()) const
    {
        return values.value(name, fallback);
    }
    // Every value given to the option, in order; the value above is the last.
    QStringList all(const QString& name) const { return lists.value(name); }
    // A number option's value; 0 when it is not given.
    int number(const QString& name) const { return numbers.value(name); }
};

// Splits the command line into the command, its operands and its options, each option known and
// belonging to the command (unless --help is given).
Arguments ParseArguments(const QStringList& arguments);

// Checks each given value against its option's type and range, in the order the options are
// declared, and keeps the numbers; returns why a value cannot do, or the empty text.
QString ReadValues(const Command& command, Arguments& arguments);
