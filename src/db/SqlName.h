#pragma once

#include <QString>

// Table and field names cannot be bound as parameters, so they are quoted instead: between
// backquotes, with every backquote inside doubled. Any name the server lists then works.
// Built in one pass into one string: an upload quotes the names three times a file.
inline QString quoteName(const QString& name)
{
    const QChar quote = QLatin1Char('`');
    QString quoted;
    quoted.reserve(name.size() + 2 + name.count(quote));
    quoted.append(quote);
    for (const QChar c : name) {
        quoted.append(c);
        if (c == quote)
            quoted.append(quote);
    }
    quoted.append(quote);
    return quoted;
}
