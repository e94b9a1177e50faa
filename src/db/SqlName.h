#pragma once

#include <QString>

// Table and field names cannot be bound as parameters, so they are quoted instead: between
// backquotes, with every backquote inside doubled. Any name the server lists then works.
inline QString quoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}
