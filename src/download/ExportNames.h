#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>

// The names of the files of a download whose names come from a column, each used at most once in
// the run (a run without a name column is numbered by NumberedPaths):
// <prefix><value><end>, the value read as UTF-8 (a byte that is not becomes U+FFFD) and the end
// being the extension with its dot, or nothing, where
//   - a NULL or empty value gives the row's number instead, zero-padded to `pad` digits (0: no
//     padding);
//   - every "/" and NUL becomes "_", and a leading "." becomes "_", so a name never leaves the
//     folder and is never hidden ("." and ".." become "_" and "_.");
//   - a name already used in this run gets "~2", "~3", ... before the extension, the first that
//     is free, so no file of the run is written over.
class ExportNames {
public:
    ExportNames(QString prefix, int pad);

    QString fromValue(QByteArrayView value, bool isNull, qint64 number, const QString& end);

    // The value made safe as one file name part (no "/", no NUL, no leading ".").
    static QString safePart(const QString& value);

private:
    QString unique(const QString& stem, const QString& end);
    QString number(qint64 n) const;

    QString m_prefix;
    int m_pad;
    QSet<QString> m_used;
};
