/*
 * Builds a display copy of the text one character at a time. Control characters become escapes,
 * and in Kept mode each line break becomes a single LF.
 */
#include "base/ShownText.h"

namespace {

QString escaped(QChar c)
{
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    // C1 controls are code points, not bytes: "\u0085" says so where "\x85" would not.
    if (c.unicode() < 0x80)
        return QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

} // namespace

QString ShownText(const QString& text, LineBreaks lineBreaks)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (lineBreaks == LineBreaks::Kept && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            // A CR directly followed by LF is consumed as one break; a lone CR or a lone LF also
            // becomes one LF.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            shown += QLatin1Char('\n');
        } else if (c.category() == QChar::Other_Control) {
            // Other_Control covers C0, DEL and C1, so in Kept mode a tab still lands here and
            // becomes "\t".
            shown += escaped(c);
        } else {
            shown += c;
        }
    }
    return shown;
}
