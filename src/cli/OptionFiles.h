#pragma once

#include "cli/UsageError.h"

#include <QList>
#include <QString>
#include <QStringList>

// One line of an option file's groups that ferrowind-cli reads, as the mariadb client takes it:
// "_" in the key reads as "-", a "loose-" prefix is dropped, quotes around the value are removed.
struct OptionFileEntry {
    QString key;
    QString value;
    bool hasValue = false; // false: a bare key ("ssl", "compress")
    QString file;          // the file it was read from, an included one included
};

// The groups read: the client library's, and this program's own.
bool IsReadGroup(const QString& group);

// The entries of the read groups of the file and of what it includes, in the order they come.
// A missing file gives none when it may be missing, else throws UsageError naming it; so does
// an unreadable one. An included file that is not there is passed over, as the mariadb client does.
QList<OptionFileEntry> ReadOptionFile(const QString& path, bool mayBeMissing);

// The files read on every run, in order, a later value winning: the system's, $MARIADB_HOME's
// (else $MYSQL_HOME's), the extra file when one is named, then the user's ~/.my.cnf.
QStringList UsualOptionFiles(const QStringList& systemFiles, const QString& extraFile);

// The system's option files.
QStringList SystemOptionFiles();
