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
    // The session is gone and nothing more can be done on it: the client library lost it (2006,
    // 2013), or the server hung up after a packet over its limit (1153).
    bool sessionLost() const { return m_number == 2006 || m_number == 2013 || m_number == 1153; }

private:
    unsigned m_number;
};

// The statement that stores a row was sent and failed. Where a stop had cut the session off
// meanwhile, the server may have stored the row all the same: only the table can tell, so such a
// row is never to be reported as "not stored".
class StoreStatementFailed : public DbError {
public:
    explicit StoreStatementFailed(const DbError& error) : DbError(error) {}
};
