/*
 * Runs a command inside one logged-in database session. run resolves the login, opens the session
 * for reading or for upload, asks the subclass's check and then its work, and turns each failure
 * into an exit status. While the check and the work run, the session's socket is registered with
 * the stop signals, and it is unregistered when run returns. A failure that comes after a stop
 * ends the run as cancelled, not failed.
 */
#include "cli/SessionCommand.h"

#include "base/Cancel.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/Login.h"
#include "cli/Output.h"
#include "cli/PrintOut.h"
#include "cli/Transfer.h"
#include "cli/UsageError.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/TransferSession.h"

namespace {

// Names the session to the stop signals, which cut it off (base/Cancel.h), for as long as it is open.
class SessionCutOff {
public:
    explicit SessionCutOff(const Connection& connection) { Cancel::setSessionSocket(connection.socket()); }
    ~SessionCutOff() { Cancel::setSessionSocket(-1); }
    SessionCutOff(const SessionCutOff&) = delete;
    SessionCutOff& operator=(const SessionCutOff&) = delete;
};

} // namespace

int SessionCommand::run(const Arguments& arguments) const
{
    Connection connection;
    CliLogin login;
    // This is set only once ResolveLogin has succeeded, so a failure while opening the session can
    // describe the login, while a failure in resolving it cannot.
    bool resolved = false;
    try {
        login = ResolveLogin(arguments);
        resolved = true;
        PrepareConnection(connection, login);
        OpenTransferSession(connection, BuildConnectionString(login.values),
                            uploads() ? SessionUse::Upload : SessionUse::Read);
    } catch (const UsageError& error) {
        PrintError(error.message);
        PrintError(QStringLiteral("\"ferrowind-cli --help\" lists the commands and options"));
        // shown is true because the message went out just above.
        return NotStarted(arguments, error.message, true);
    } catch (const DbError& error) {
        // After a stop, a database error is the stop's doing, so an empty Transfer's finish
        // reports the run as cancelled.
        if (Cancel::requested())
            return Transfer(arguments).finish();
        // One try, as the login says: a refused certificate never falls back to a plain session.
        PrintError(QStringLiteral("login failed: ") + error.message() +
                   (resolved ? QLatin1Char('\n') + DescribeLogin(login) : QString()));
        return NotStarted(arguments, QStringLiteral("login failed: ") + error.message(), true);
    }

    // cutOff is declared after connection, so it is destroyed first and unregisters the socket
    // before the connection goes.
    const SessionCutOff cutOff(connection);
    try {
        if (const QString problem = check(connection, arguments); !problem.isEmpty())
            return NotStarted(arguments, problem);
    } catch (const DbError& error) {
        if (Cancel::requested())
            return Transfer(arguments).finish();
        // A server error while checking ends like a failed check, with status 2, not with status 1
        // as in the work.
        return NotStarted(arguments, error.message());
    }
    try {
        return work(connection, arguments);
    } catch (const DbError& error) {
        if (Cancel::requested())
            return Transfer(arguments).finish();
        PrintError(error.message());
        if (arguments.has(QStringLiteral("json")))
            PrintOut(SummaryJson(arguments.command, TransferReport(), 0, error.message()));
        return ExitStatus::SomeFailed;
    }
}
