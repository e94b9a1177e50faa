#include "base/Cancel.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <csignal>

namespace {

void requestCancel(int)
{
    Cancel::request();
}

// The first Ctrl-C or SIGTERM asks the transfer to stop at its next piece; the handler is then
// reset, so that a second one ends the program at once. Calls under way are restarted, not
// failed, so the client library's reads carry on until the transfer looks at the request.
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = requestCancel;
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ferrowind-cli"));
    catchStopSignals();
    return RunCommand(ParseArguments(QCoreApplication::arguments().mid(1)));
}
