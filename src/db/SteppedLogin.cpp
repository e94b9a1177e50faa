#include "db/SteppedLogin.h"

#include "db/DbError.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

// Why steps: a server that accepts and never answers holds a blocking login for the whole connect
// timeout, and a signal cannot end it sooner, since the library carries on after an interrupted
// wait and its socket is not known until the login returns. In steps, the socket is ours to wait
// on, and the wait looks at the stop request at least every tenth of a second.
namespace {

constexpr int SliceMs = 100;

short pollEvents(int status)
{
    short events = 0;
    if (status & MYSQL_WAIT_READ)
        events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE)
        events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT)
        events |= POLLPRI;
    return events;
}

// Waits for what the library asked for; returns what happened, as the library takes it.
int wait(MYSQL* mysql, int status, const std::function<bool()>& stopRequested)
{
    pollfd socket{mysql_get_socket(mysql), pollEvents(status), 0};
    const bool timed = status & MYSQL_WAIT_TIMEOUT;
    const qint64 limitMs = timed ? qint64(mysql_get_timeout_value_ms(mysql)) : -1;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (stopRequested && stopRequested()) {
            ::shutdown(socket.fd, SHUT_RDWR); // the handle is closed at once, without a goodbye
            throw DbError(QStringLiteral("The login was stopped."));
        }
        const qint64 left = timed ? limitMs - clock.elapsed() : SliceMs;
        if (left <= 0)
            return MYSQL_WAIT_TIMEOUT;
        const int ready = ::poll(&socket, 1, int(std::min<qint64>(left, SliceMs)));
        if (ready < 0 && errno != EINTR)
            return MYSQL_WAIT_TIMEOUT; // the socket cannot be waited on: the library gives up
        if (ready > 0) {
            int happened = 0;
            if (socket.revents & (POLLIN | POLLHUP | POLLERR))
                happened |= MYSQL_WAIT_READ;
            if (socket.revents & (POLLOUT | POLLHUP | POLLERR))
                happened |= MYSQL_WAIT_WRITE;
            if (socket.revents & POLLPRI)
                happened |= MYSQL_WAIT_EXCEPT;
            return happened;
        }
    }
}

} // namespace

bool SteppedLogin(MYSQL* mysql, const char* host, const char* user, const char* password, const char* database,
                  unsigned port, unsigned long flags, const std::function<bool()>& stopRequested)
{
    mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    MYSQL* connected = nullptr;
    int status = mysql_real_connect_start(&connected, mysql, host, user, password, database, port, nullptr, flags);
    while (status)
        status = mysql_real_connect_cont(&connected, mysql, wait(mysql, status, stopRequested));
    return connected != nullptr;
}
