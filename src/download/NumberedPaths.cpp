/*
 * Builds numbered paths in one reused string. The folder and prefix are fixed at construction;
 * each call cuts back to them and appends the padded number and the end.
 */
#include "download/NumberedPaths.h"

#include "base/FileError.h"

#include <charconv>

NumberedPaths::NumberedPaths(const QString& folder, const QString& prefix, const QString& end, int pad)
    : m_path(folder + QLatin1Char('/') + prefix), m_start(m_path.size()), m_end(end), m_pad(pad)
{
    m_path.reserve(m_start + std::max(pad, 24) + std::max(m_end.size(), qsizetype(8)));
}

void NumberedPaths::check() const
{
    if (m_path.contains(QChar(0)) || m_end.contains(QChar(0)))
        throw FileError(
            QStringLiteral("A file name cannot hold a NUL character: check the folder, prefix and extension."));
}

const QString& NumberedPaths::at(qint64 number, const QString& end)
{
    // Twenty-four characters hold any qint64 in decimal, since it needs at most 20, sign included.
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    m_path.truncate(m_start);
    // With pad 5 and number 42, three zeros come before "42"; a number with pad or more digits
    // gets no zeros.
    for (qsizetype zeros = m_pad - (written.ptr - digits); zeros > 0; --zeros)
        m_path.append(QLatin1Char('0'));
    m_path.append(QLatin1StringView(digits, written.ptr)).append(end);
    return m_path;
}
