#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

// Root may write any file; the checks on the user's rights need an ordinary user. Run as root,
// the guarded part runs as "nobody" and then as root again.
class AsOrdinaryUser {
public:
    static constexpr uid_t Nobody = 65534;

    AsOrdinaryUser() : m_wasRoot(geteuid() == 0)
    {
        if (m_wasRoot) {
            EXPECT_EQ(seteuid(Nobody), 0);
        }
    }
    ~AsOrdinaryUser()
    {
        if (m_wasRoot) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool m_wasRoot;
};
