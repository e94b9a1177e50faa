/*
 * Sets both timeouts before open(), so they are already on the connection when it logs in. An
 * upload also gets UploadOption added to its connection string.
 */
#include "db/TransferSession.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"

namespace {
constexpr int CommandTimeoutSeconds = 5000;
constexpr int LoginTimeoutSeconds = 30;
} // namespace

void OpenTransferSession(Connection& connection, const QString& connectionString, SessionUse use)
{
    connection.setCommandTimeout(CommandTimeoutSeconds);
    connection.setConnectionTimeout(LoginTimeoutSeconds);
    connection.open(use == SessionUse::Upload ? connectionString + UploadOption : connectionString);
}
