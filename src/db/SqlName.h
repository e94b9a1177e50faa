#pragma once

#include <QString>

// Table and field names cannot be bound as parameters, so they are quoted instead: between
// backquotes, with every backquote inside doubled. Any name the server lists then works.
inline QString quoteName(const QString& name)
{
    const QLatin1Char quote('`');
    if (!name.contains(quote)) // the usual case, taken once per file of an upload: no search and replace
        return quote + name + quote;
    QString quoted = name;
    quoted.replace(quote, QLatin1String("``"));
    return quote + quoted + quote;
}
