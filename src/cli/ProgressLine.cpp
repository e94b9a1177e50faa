/*
 * Measures text in terminal columns, one Unicode character at a time: marks and format characters
 * count as none, a fixed set of wide ranges as two, anything else as one. The same measure is used
 * to cut a text in the middle or to fold a comma-separated line so that it fits. FoldedAfterCommas
 * builds on ShortenedInMiddle, which builds on fitting. StandardErrorColumns gives the width the
 * callers fit to.
 */
#include "cli/ProgressLine.h"

#include <QList>
#include <QStringView>
#include <algorithm>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int DefaultColumns = 80;

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf && c != 0x303f) ||
           (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) ||
           (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x1f300 && c <= 0x1f64f) ||
           (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x20000 && c <= 0x3fffd);
}

int columnsOf(char32_t c)
{
    // Anything outside these three categories, control characters included, is sized by isWide
    // alone.
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return 0;
    default:
        return isWide(c) ? 2 : 1;
    }
}

// The longest start of the text (forward) or end of it (backward) that fits in columns.
QString fitting(const QList<uint>& characters, int columns, bool fromEnd)
{
    QList<uint> kept;
    int used = 0;
    // The walk stops at the first character that would overflow, so a narrower one further on is
    // never taken: fitting the start of "日本a" into 3 columns keeps "日" only, using 2.
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const uint c = characters[fromEnd ? characters.size() - 1 - i : i];
        used += columnsOf(c);
        if (used > columns)
            break;
        kept.append(c);
    }
    if (fromEnd)
        std::reverse(kept.begin(), kept.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

} // namespace

int TerminalColumns(const QString& text)
{
    int columns = 0;
    // Counting code points means a character outside the basic plane counts once, not as its two
    // UTF-16 halves.
    for (const uint c : text.toUcs4())
        columns += columnsOf(c);
    return columns;
}

QString ShortenedInMiddle(const QString& text, int columns)
{
    if (TerminalColumns(text) <= columns)
        return text;
    if (columns <= 0)
        return QString();
    const QList<uint> characters = text.toUcs4();
    const int left = columns - 1; // "…" takes one
    // Example with columns 10: left is 9, so the start gets 5 columns and the end 4, an odd spare
    // column going to the start; a side made of wide characters may use one column less than it is
    // given.
    return fitting(characters, left - left / 2, false) + QChar(0x2026) + fitting(characters, left / 2, true);
}

int StandardErrorColumns()
{
    winsize size{};
    // A terminal that reports a width of zero is treated like one that cannot be asked.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return DefaultColumns;
}

QString FoldedAfterCommas(const QString& line, int columns)
{
    if (TerminalColumns(line) <= columns)
        return line;
    const QString indent = QStringLiteral("  ");
    QStringList lines;
    QString current;
    for (QString part : line.split(QStringLiteral(", "))) {
        // The trailing 1 leaves room for the comma this line ends with if a later part has to
        // start a new line.
        if (!current.isEmpty() && TerminalColumns(current) + 2 + TerminalColumns(part) + 1 <= columns) {
            current += QStringLiteral(", ") + part;
            continue;
        }
        if (!current.isEmpty()) {
            lines.append(current + QLatin1Char(','));
            part = indent + part;
        }
        current = ShortenedInMiddle(part, columns - 1);
    }
    lines.append(current);
    return lines.join(QLatin1Char('\n'));
}
