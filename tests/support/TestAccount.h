#pragma once

#include "TestServer.h"
#include "db/SqlName.h"

// An account of one test on the throwaway server, with every right on the test's scratch
// database, dropped again when the test ends. how is the rest of CREATE USER: "IDENTIFIED VIA
// ed25519 USING PASSWORD('x')", "IDENTIFIED BY 'x' PASSWORD EXPIRE", ...
class TestAccount {
public:
    TestAccount(ScratchDatabase& db, const QString& user, const QString& host, const QString& how)
        : m_db(db), m_account(QStringLiteral("'%1'@'%2'").arg(user, host))
    {
        m_db.exec(QStringLiteral("CREATE OR REPLACE USER %1 %2").arg(m_account, how));
        m_db.exec(QStringLiteral("GRANT ALL ON %1.* TO %2").arg(quoteName(m_db.name()), m_account));
    }
    ~TestAccount()
    {
        try {
            m_db.exec(QStringLiteral("DROP USER IF EXISTS ") + m_account);
        } catch (...) {
        }
    }
    TestAccount(const TestAccount&) = delete;
    TestAccount& operator=(const TestAccount&) = delete;

private:
    ScratchDatabase& m_db;
    QString m_account;
};
