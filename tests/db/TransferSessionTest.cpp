#include "db/TransferSession.h"
#include "TestServer.h"
#include "db/ConnectionString.h"

namespace {

class TransferSessionTest : public DatabaseTest {};

// A transfer waits on the server as long as one large value takes on a slow link, and on a login
// a little longer than a window does; either kind of session, as the client library holds it.
TEST_F(TransferSessionTest, WaitsOnTheServerAsLongAsATransferTakes)
{
    for (const SessionUse use : {SessionUse::Read, SessionUse::Upload}) {
        SCOPED_TRACE(int(use));
        Connection connection;
        OpenTransferSession(connection, BuildConnectionString(db->login()), use);
        unsigned connect = 0, read = 0, write = 0;
        ASSERT_EQ(mysql_get_optionv(connection.handle(), MYSQL_OPT_CONNECT_TIMEOUT, &connect), 0);
        ASSERT_EQ(mysql_get_optionv(connection.handle(), MYSQL_OPT_READ_TIMEOUT, &read), 0);
        ASSERT_EQ(mysql_get_optionv(connection.handle(), MYSQL_OPT_WRITE_TIMEOUT, &write), 0);
        EXPECT_EQ(connect, 30u);
        EXPECT_EQ(read, 5000u);
        EXPECT_EQ(write, 5000u);
    }
}

} // namespace
