// A link of given delay and rate between the clients and the server, for machines whose kernel
// cannot delay loopback traffic itself. Every client connects to the relay, which connects on to
// the server and carries both directions over a link of its own: a byte read at time t arrives at
// max(t + delay, the previous byte's arrival + 1 / rate), the previous byte being any
// connection's in that direction, as on one shared cable. The relay connects on only after
// three one-way delays, as a TCP handshake over the link would let the server accept.
//   relay PORT TARGET DELAY_MS RATE_MBIT   listens on 127.0.0.1:PORT (0: any; the port is printed)
//   relay check DELAY_MS RATE_MBIT          measures a round trip and a stream through itself
// Plain sockets and one thread; nothing else.

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Nanos = int64_t;

Nanos now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanos(t.tv_sec) * 1000000000 + t.tv_nsec;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "relay: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// A piece of the link, delivered whole when its last byte arrives: pieces of a packet's size
// keep the pacing fine without a system call per byte.
constexpr size_t Piece = 16 * 1024;
// Bytes a direction holds before the relay stops reading from its source: well above the
// bytes in flight at 100 Mbit/s and 25 ms, so the link, not this buffer, sets the pace.
constexpr size_t MaxHeld = 8 << 20;

struct Link {
    Nanos delay;
    double nanosPerByte;
    Nanos last = 0; // when the previous byte arrives

    // When the last of n bytes sent at t arrives.
    Nanos send(Nanos t, size_t n)
    {
        const Nanos first = std::max(t + delay, last + Nanos(nanosPerByte));
        last = first + Nanos(nanosPerByte * double(n - 1));
        return last;
    }
};

struct Direction {
    int from = -1, to = -1;
    Link* link = nullptr;
    std::deque<std::pair<Nanos, std::string>> pieces; // arrival, bytes
    size_t held = 0;
    size_t written = 0; // of the front piece
    bool eof = false;   // the source closed: pass the close on once all has arrived
    bool closed = false;
};

struct Pair {
    int client = -1, server = -1;
    Nanos connectAt = 0; // the server side is opened then
    Direction up, down;  // client to server, server to client
};

int listenOn(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) || listen(fd, 128))
        fail("listen");
    return fd;
}

int portOf(int fd)
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a)) {
        close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void nonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what the source has (up to what the direction may hold) onto the link.
void readInto(Direction& d)
{
    char buffer[64 * 1024];
    while (!d.eof && d.held < MaxHeld) {
        const ssize_t got = read(d.from, buffer, sizeof buffer);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got <= 0) {
            d.eof = true;
            return;
        }
        const Nanos t = now();
        for (size_t at = 0; at < size_t(got); at += Piece) {
            const size_t n = std::min(Piece, size_t(got) - at);
            d.pieces.emplace_back(d.link->send(t, n), std::string(buffer + at, n));
            d.held += n;
        }
    }
}

// Writes every piece that has arrived, many to a system call; passes a close on once nothing
// is left.
void deliver(Direction& d, Nanos t)
{
    while (!d.pieces.empty() && d.pieces.front().first <= t) {
        iovec parts[128];
        int n = 0;
        for (auto i = d.pieces.begin(); i != d.pieces.end() && i->first <= t && n < 128; ++i, ++n) {
            const size_t skip = n == 0 ? d.written : 0;
            parts[n] = {i->second.data() + skip, i->second.size() - skip};
        }
        ssize_t put = writev(d.to, parts, n);
        if (put < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (put < 0) { // the receiver went away: drop what was on its way
            d.pieces.clear();
            d.eof = d.closed = true;
            return;
        }
        put += ssize_t(d.written);
        d.written = 0;
        while (put > 0 && size_t(put) >= d.pieces.front().second.size()) {
            put -= ssize_t(d.pieces.front().second.size());
            d.held -= d.pieces.front().second.size();
            d.pieces.pop_front();
        }
        d.written = size_t(put);
        if (d.written > 0)
            return; // the receiver is full
    }
    if (d.eof && d.pieces.empty() && !d.closed) {
        shutdown(d.to, SHUT_WR);
        d.closed = true;
    }
}

void relay(int listener, int target, Nanos delay, double mbit)
{
    const double nanosPerByte = 8e3 / mbit;
    Link up{delay, nanosPerByte}, down{delay, nanosPerByte};
    std::vector<std::unique_ptr<Pair>> pairs;
    nonBlocking(listener);
    for (;;) {
        const Nanos t = now();
        // Open the server side of connections whose handshake is over.
        for (auto& p : pairs) {
            if (p->server >= 0 || p->connectAt > t)
                continue;
            p->server = connectTo(target);
            if (p->server < 0) { // no server: the client sees its connection closed
                close(p->client);
                p->client = -1;
                continue;
            }
            nonBlocking(p->server);
            p->up = Direction{p->client, p->server, &up, {}};
            p->down = Direction{p->server, p->client, &down, {}};
        }
        for (auto& p : pairs)
            if (p->server >= 0) {
                deliver(p->up, t);
                deliver(p->down, t);
            }
        // A pair ends when both directions have passed their close on.
        pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                                   [](const std::unique_ptr<Pair>& p) {
                                       const bool done = p->client < 0 || (p->up.closed && p->down.closed);
                                       if (done && p->client >= 0) {
                                           close(p->client);
                                           close(p->server);
                                       }
                                       return done;
                                   }),
                    pairs.end());

        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        std::vector<Direction*> of{nullptr};
        Nanos next = -1;
        auto wake = [&](Nanos at) { next = next < 0 ? at : std::min(next, at); };
        for (auto& p : pairs) {
            if (p->server < 0) {
                wake(p->connectAt);
                continue;
            }
            for (Direction* d : {&p->up, &p->down}) {
                short events = 0;
                if (!d->eof && d->held < MaxHeld)
                    events |= POLLIN;
                if (!d->pieces.empty()) {
                    if (d->pieces.front().first <= t)
                        fds.push_back({d->to, POLLOUT, 0}), of.push_back(d);
                    else
                        wake(d->pieces.front().first);
                }
                if (events)
                    fds.push_back({d->from, events, 0}), of.push_back(d);
            }
        }
        timespec wait{};
        if (next >= 0) {
            const Nanos left = std::max<Nanos>(0, next - now());
            wait = {time_t(left / 1000000000), long(left % 1000000000)};
        }
        if (ppoll(fds.data(), fds.size(), next >= 0 ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            fail("poll");
        if (fds[0].revents & POLLIN) {
            for (int c; (c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
                const int one = 1;
                setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                auto p = std::make_unique<Pair>();
                p->client = c;
                p->connectAt = now() + 3 * delay;
                pairs.push_back(std::move(p));
            }
        }
        for (size_t i = 1; i < fds.size(); ++i)
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && fds[i].fd == of[i]->from)
                readInto(*of[i]);
    }
}

// ---- the check: the relay measured through itself ----

void writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, data, size);
        if (put <= 0)
            fail("write");
        data += put;
        size -= size_t(put);
    }
}

void readAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = read(fd, data, size);
        if (got <= 0)
            fail("read");
        data += got;
        size -= size_t(got);
    }
}

int check(Nanos delay, double mbit)
{
    const int server = listenOn(0);
    const int entry = listenOn(0);
    std::thread([entry, server, delay, mbit] { relay(entry, portOf(server), delay, mbit); }).detach();
    // The far end answers each byte of the first connection and counts the second's bytes.
    constexpr size_t Rounds = 20;
    constexpr size_t Stream = 16 << 20;
    Nanos lastByte = 0;
    std::thread far([server, &lastByte] {
        int fd = accept(server, nullptr, nullptr);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char c;
        for (size_t i = 0; i < Rounds; ++i)
            readAll(fd, &c, 1), writeAll(fd, &c, 1);
        close(fd);
        fd = accept(server, nullptr, nullptr);
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        while (total < Stream) {
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got <= 0)
                fail("read");
            total += size_t(got);
        }
        lastByte = now();
        writeAll(fd, "k", 1);
        close(fd);
    });
    int fd = connectTo(portOf(entry));
    const std::vector<char> bulk(Stream, 'b');
    std::vector<Nanos> trips;
    char c = 'x';
    writeAll(fd, &c, 1), readAll(fd, &c, 1); // the first includes the handshake
    for (size_t i = 1; i < Rounds; ++i) {
        const Nanos start = now();
        writeAll(fd, &c, 1), readAll(fd, &c, 1);
        trips.push_back(now() - start);
    }
    close(fd);
    std::sort(trips.begin(), trips.end());
    const Nanos streamStart = now();
    fd = connectTo(portOf(entry));
    writeAll(fd, bulk.data(), bulk.size());
    readAll(fd, &c, 1);
    close(fd);
    far.join();
    // The fastest round trip is the link's; the others add whatever kept a thread from running
    // on a busy machine, which the median shows.
    const double fastest = double(trips.front()) / 1e6, middle = double(trips[trips.size() / 2]) / 1e6;
    // The stream's first byte can arrive after the handshake (three one-way delays) and one
    // more delay; from then on the rate alone sets its pace. Timing from there, and not from
    // the first read, keeps a late-scheduled reader from making the link look faster.
    const double seconds = double(lastByte - streamStart - 4 * delay) / 1e9;
    const double rate = double(Stream) * 8 / seconds / 1e6;
    const double wantRtt = 2 * double(delay) / 1e6;
    const bool good = std::abs(fastest - wantRtt) <= 2 && std::abs(rate / mbit - 1) <= 0.05;
    std::printf("relay check: round trip %.2f ms (median %.2f; asked %.0f), stream %.1f Mbit/s (asked %.0f): %s\n",
                fastest, middle, wantRtt, rate, mbit, good ? "good" : "OFF");
    return good ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive the benchmark that started it
    if (argc == 4 && std::strcmp(argv[1], "check") == 0)
        return check(Nanos(std::atof(argv[2]) * 1e6), std::atof(argv[3]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: relay PORT TARGET DELAY_MS RATE_MBIT | relay check DELAY_MS RATE_MBIT\n");
        return 2;
    }
    const int listener = listenOn(std::atoi(argv[1]));
    std::printf("%d\n", portOf(listener));
    std::fflush(stdout);
    relay(listener, std::atoi(argv[2]), Nanos(std::atof(argv[3]) * 1e6), std::atof(argv[4]));
}
