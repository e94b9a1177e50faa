#pragma once

#include <QChar>
#include <QList>
#include <QString>

// What an option takes; the parser checks it once and hands the command the value as its type.
enum class ValueKind {
    Flag,         // no value
    Text,         // any text
    Number,       // a whole number from minimum to maximum
    ExistingFile, // the path of a file that is there
};

// One option, declared once: the parser, --help, the shell completions and the man page's check
// all read it from here.
struct Option {
    QString name; // the long form, without "--"
    QChar letter; // the short form, or none
    ValueKind kind = ValueKind::Flag;
    QString valueName; // the value in the help: "HOST", "N"
    QString help;      // its lines in the help; each line after the first continues under the first
    QString what = {}; // the value in messages: "a number of digits", "option file"
    int minimum = 0;
    int maximum = 0;
    QString refused = {}; // a flag's message when a value is given anyway; empty: the usual one

    bool takesValue() const { return kind != ValueKind::Flag; }
};

// Options shown together under a title in the help ("Login", "Output").
struct OptionGroup {
    QString name;  // as the man page's subsection names it
    QString title; // the help's heading
    QList<Option> options;
    QString note = {}; // help lines after the options
};
