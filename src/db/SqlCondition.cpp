/*
 * Checks a row condition by scanning it character by character while tracking the open quote and
 * the parenthesis depth, and reports the first construct that could reach outside "WHERE
 * (condition)".
 */
#include "db/SqlCondition.h"

namespace {

// Example: in "a -- b" the dashes start a comment, but in "a--b" they do not.
bool endsComment(const QString& text, qsizetype i)
{
    // "--" starts a comment only when a blank or a control character follows, or nothing does.
    return i + 2 >= text.size() || text[i + 2] <= QLatin1Char(' ');
}

QString problemWith(const QString& text, bool backslashEscapes)
{
    int depth = 0;
    QChar quote; // the quote of the quoted text we are in, or none
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quoted text only the closing quote matters; a doubled quote, as in 'it''s', keeps
        // the text open.
        if (!quote.isNull()) {
            // Backquoted names take no backslash escape in either reading.
            if (backslashEscapes && c == QLatin1Char('\\') && quote != QLatin1Char('`'))
                ++i; // the next character is taken as it is
            else if (c == quote && i + 1 < text.size() && text[i + 1] == quote)
                ++i; // a doubled quote stands for itself
            else if (c == quote)
                quote = QChar();
            continue;
        }
        switch (c.unicode()) {
        case '\'':
        case '"':
        case '`':
            quote = c;
            break;
        case ';':
            return QStringLiteral("holds a \";\": give one condition, not statements");
        case '#':
            return QStringLiteral("holds a comment (\"#\")");
        case '-':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('-') && endsComment(text, i))
                return QStringLiteral("holds a comment (\"-- \")");
            break;
        case '/':
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('*'))
                return QStringLiteral("holds a comment (\"/*\")");
            break;
        case '?':
            return QStringLiteral("holds a \"?\": write the value into the condition");
        case '(':
            ++depth;
            break;
        case ')':
            // Checked at each ')', so ")(" fails here even though the count ends at 0.
            if (--depth < 0)
                return QStringLiteral("closes a parenthesis it did not open");
            break;
        default:
            break;
        }
    }
    if (!quote.isNull())
        return QStringLiteral("leaves a quote (%1) open").arg(quote);
    if (depth > 0)
        return QStringLiteral("leaves a parenthesis open");
    return QString();
}

} // namespace

QString ConditionProblem(const QString& condition)
{
    if (condition.trimmed().isEmpty())
        return QStringLiteral("is empty");
    // Example: 'a\'; b' is one quoted text when backslash escapes are read. Without them the quote
    // closes before ';', so the second reading reports it.
    if (QString problem = problemWith(condition, true); !problem.isEmpty())
        return problem;
    return problemWith(condition, false);
}
