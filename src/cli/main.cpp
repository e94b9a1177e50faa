#include "base/Cancel.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <csignal>
#include <sys/time.h>

namespace {

// How long a stop request leaves the transfer to stop at its next piece before the session is
// cut off: long enough for a server that answers, short enough to feel immediate.
constexpr suseconds_t GraceMicroseconds = 400000;

void requestCancel(int)
{
    Cancel::request();
    const itimerval grace{{0, 0}, {0, GraceMicroseconds}};
    setitimer(ITIMER_REAL, &grace, nullptr);
}

void cutSession(int)
{
    Cancel::cutSession();
}

// The first Ctrl-C, SIGTERM or SIGHUP (a closed terminal) asks the transfer to stop at its next
// piece; a transfer still waiting on the server when the grace ends (a silent server) has its
// session cut off, so that the wait returns. The handler is then reset, so that a second signal
// ends the program at once. Other calls under way are restarted, not failed.
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestCancel;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    action.sa_handler = cutSession;
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ferrowind-cli"));
    catchStopSignals();
    return RunCommand(ParseArguments(QCoreApplication::arguments().mid(1)));
}
