#pragma once

#include "download/SaveRows.h"

#include <QString>

// folder/<prefix><n><end>, n zero-padded to `pad` digits (0: none), built in one string that is
// reused row after row, so that a row costs no allocation for its name. The end is what follows
// the number: the window's "." and extension, or the command line's extension, dot and all, or
// nothing. Numbers never repeat, so neither do the names.
class NumberedPaths : public RowPaths {
public:
    NumberedPaths(const QString& folder, const QString& prefix, const QString& end, int pad = 0);

    // The system ends a name at a NUL: the file would be written under a cut name.
    void check() const override;
    const QString& at(const RowReader&, qint64 number) override { return at(number, m_end); }
    const QString& at(qint64 number) { return at(number, m_end); }
    // With an end of the row's own (an extension told from its value).
    const QString& at(qint64 number, const QString& end);

private:
    QString m_path;
    qsizetype m_start;
    QString m_end;
    int m_pad;
};
