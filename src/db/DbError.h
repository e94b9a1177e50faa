#pragma once

#include <QString>
#include <stdexcept>

// A failure of the data-access layer. The text is the server's or the client library's own message,
// so that the error report can show the user what really went wrong.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, unsigned number = 0)
        : std::runtime_error(message.toStdString()), m_number(number)
    {}

    QString message() const { return QString::fromStdString(what()); }
    unsigned number() const { return m_number; }

private:
    unsigned m_number;
};

// A statement that stores a row lost its session to a stop before the server answered: whether
// the row is there, only the table can tell. Never to be reported as "not stored".
class StoreOutcomeUnknown : public DbError {
public:
    using DbError::DbError;
};
