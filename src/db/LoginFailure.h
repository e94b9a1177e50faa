#pragma once

#include "db/DbError.h"

#include <mysql.h>

struct TlsSettings;

// A login that the server or the client library refused. Some refusals leave the user guessing in
// the library's words: an expired password, a login method whose client plugin could not be
// loaded, a plain session refused by a server or account that requires TLS. For those a hint
// says in plain words what happened and what to do; the message is the library's words, a line
// break and the hint, so that every caller shows both.
class LoginFailed : public DbError {
public:
    LoginFailed(const QString& words, unsigned number, const QString& hint);

    // The advice alone, empty when there is none.
    const QString& hint() const { return m_hint; }

private:
    QString m_hint;
};

// The failure of the login just tried on mysql, with the settings it was tried with.
LoginFailed LoginFailure(MYSQL* mysql, const TlsSettings& tls);
