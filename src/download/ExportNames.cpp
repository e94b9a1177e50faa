/*
 * Builds file names from a column's values and keeps the set of names handed out, so that no name
 * repeats within a run.
 */
#include "download/ExportNames.h"

ExportNames::ExportNames(QString prefix, int pad) : m_prefix(std::move(prefix)), m_pad(pad) {}

QString ExportNames::number(qint64 n) const
{
    // With pad 4, row 7 gives "0007"; with pad 0 it gives "7".
    return QStringLiteral("%1").arg(n, m_pad, 10, QLatin1Char('0'));
}

QString ExportNames::fromValue(QByteArrayView value, bool isNull, qint64 n, const QString& end)
{
    if (isNull || value.isEmpty())
        return unique(number(n), end);
    return unique(safePart(QString::fromUtf8(value)), end);
}

QString ExportNames::safePart(const QString& value)
{
    QString safe = value;
    if (safe.startsWith(QLatin1Char('.'))) // ".", ".." and hidden names
        safe[0] = QLatin1Char('_');
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QChar(0), QLatin1Char('_'));
    return safe;
}

QString ExportNames::unique(const QString& stem, const QString& end)
{
    QString name = m_prefix + stem + end;
    // Copies are counted from 2: a third "a.png" becomes "a~3.png" once "a.png" and "a~2.png" are
    // taken.
    for (int copy = 2; m_used.contains(name); ++copy)
        name = m_prefix + stem + QLatin1Char('~') + QString::number(copy) + end;
    m_used.insert(name);
    return name;
}
