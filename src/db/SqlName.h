#pragma once

#include <QString>
#include <utility>

// A table, field or database name as the server lists it. Names cannot be bound as parameters, so
// a statement carries them quoted: between backquotes, with every backquote inside doubled. Any
// name the server lists then works, blanks, dots and letters of any script included; a name the
// server cannot hold (one with a NUL) reaches it as it is, and the server refuses the statement.
class SqlName {
public:
    SqlName() = default;
    explicit SqlName(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    bool isEmpty() const { return m_name.isEmpty(); }

    // Built in one pass into one string: an upload quotes the names three times a file.
    QString quoted() const
    {
        const QChar quote = QLatin1Char('`');
        QString text;
        text.reserve(m_name.size() + 2 + m_name.count(quote));
        text.append(quote);
        for (const QChar c : m_name) {
            text.append(c);
            if (c == quote)
                text.append(quote);
        }
        text.append(quote);
        return text;
    }

private:
    QString m_name;
};

// The quoted form of a name, for statements of the tests and tools beside the program's own.
inline QString quoteName(const QString& name)
{
    return SqlName(name).quoted();
}
