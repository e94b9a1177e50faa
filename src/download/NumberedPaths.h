#pragma once

#include "download/SaveRows.h"

#include <QString>

// folder/<prefix><n>.<extension>, n zero-padded to `pad` digits (0: none), built in one string
// that is reused row after row, so that a row costs no allocation for its name. Numbers never
// repeat, so neither do the names.
class NumberedPaths : public RowPaths {
public:
    NumberedPaths(const QString& folder, const QString& prefix, const QString& extension, int pad = 0);

    // The system ends a name at a NUL: the file would be written under a cut name.
    void check() const override;
    const QString& at(const RowReader&, qint64 number) override { return at(number); }
    const QString& at(qint64 number);

private:
    QString m_path;
    qsizetype m_start;
    QString m_end;
    int m_pad;
};
