/*
 * Relays TCP connections made to a loopback port on to a target port, on a thread of its own. The
 * constructor opens the listener and a wake pipe, then starts run(). run() polls the pipe, the
 * listener and every pair of client and server sockets, copying whatever arrives on one to the
 * other. goSilent and goSilentAfter act through two atomics the thread reads on each round. The
 * destructor writes to the pipe to end the loop, joins the thread and only then closes the shared
 * descriptors.
 */
#include "LoopbackProxy.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Port 0 lets bind pick any free port.
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Moves what one side has to the other, counting it in moved; false when either side is done.
bool forward(int from, int to, long long& moved)
{
    char buffer[65536];
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    // send may take only part of the buffer, so it repeats until all is out; MSG_NOSIGNAL turns a
    // write to a closed peer into an error instead of a SIGPIPE that would end the test process.
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    moved += got;
    return true;
}

} // namespace

LoopbackProxy::LoopbackProxy(int targetPort) : m_targetPort(targetPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    // Having bound to port 0, getsockname reads back the port the system chose.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) ||
        ::pipe(m_wake) != 0)
        throw std::runtime_error("the loopback proxy could not listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackProxy::~LoopbackProxy()
{
    (void)::write(m_wake[1], "x", 1);
    // The pipe byte wakes poll at once; joining before the closes keeps run from using closed
    // descriptors.
    m_thread.join();
    for (const int fd : {m_listener, m_wake[0], m_wake[1]})
        ::close(fd);
}

void LoopbackProxy::run()
{
    std::vector<std::pair<int, int>> pairs; // client, server
    for (;;) {
        // Slot 0 is the wake pipe and slot 1 the listener, then pairs[k] takes slots 2k+2 and
        // 2k+3; the loop below maps back with that rule. A pair accepted in this round is appended
        // beyond these slots and is first polled on the next round.
        std::vector<pollfd> watched{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (!m_silent) {
            for (const auto& [client, server] : pairs) {
                watched.push_back({client, POLLIN, 0});
                watched.push_back({server, POLLIN, 0});
            }
        }
        ::poll(watched.data(), watched.size(), 50); // a short wait, so that going silent is seen
        if (watched[0].revents)
            break;
        if (watched[1].revents & POLLIN) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in target = loopback(m_targetPort);
            if (::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
                pairs.emplace_back(client, server);
            else
                ::close(client), ::close(server);
        }
        for (std::size_t i = 2; i < watched.size() && !m_silent; i += 2) {
            auto& [client, server] = pairs[(i - 2) / 2];
            if (client < 0)
                continue;
            long long toServer = 0;
            long long fromServer = 0;
            const bool open = (!watched[i].revents || forward(client, server, toServer)) &&
                              (!watched[i + 1].revents || forward(server, client, fromServer));
            // Only bytes from the server count. With a budget of 100, reads of 60 and then 50
            // leave 40 and then 0, and the proxy goes silent having passed 110.
            if (const long long budget = m_budget; budget >= 0) {
                m_budget = std::max(budget - fromServer, 0LL);
                if (m_budget == 0)
                    m_silent = true;
            }
            if (!open) {
                ::close(client), ::close(server);
                client = server = -1;
            }
        }
        // Closed pairs are marked -1 and removed only after the loop, so slots and pairs stay
        // aligned while it runs.
        std::erase_if(pairs, [](const auto& pair) { return pair.first < 0; });
    }
    for (const auto& [client, server] : pairs)
        ::close(client), ::close(server);
}
