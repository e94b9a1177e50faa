#pragma once

#include <atomic>
#include <csignal>
#include <sys/socket.h>

// The command line's stop request, set from a signal handler (so only a sig_atomic_t). Neither the
// engines nor the data layer read it: the command line's observer answers the engines' "should I
// stop" from it, and the command line hands it to the login (Connection::setLoginStop).
//
// Work that waits on a server cannot look at the flag while the server is silent. A session may
// therefore be named here, to be cut off by cutSession(): it shuts the socket down, which is
// allowed in a signal handler and makes a blocked read or write return at once. The work sees its
// session fail after the request and takes the failure for the stop it is.
namespace Cancel {

inline volatile std::sig_atomic_t requestedFlag = 0;
inline std::atomic<int> sessionSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

inline void request()
{
    requestedFlag = 1;
}
inline bool requested()
{
    return requestedFlag != 0;
}

// The socket of the session that cutSession() cuts off (-1: none), until the next call.
inline void setSessionSocket(int socket)
{
    sessionSocket.store(socket);
}
inline void cutSession()
{
    if (const int socket = sessionSocket.load(); socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

} // namespace Cancel
