#pragma once

#include <atomic>
#include <thread>

// A TCP proxy on loopback that forwards each connection to a port of 127.0.0.1, until it is told
// to go silent: from then on it reads and writes nothing, yet keeps every connection open, as a
// server that stopped answering would. Made silent before anyone connects, it is a server that
// accepts and never says a word.
class LoopbackProxy {
public:
    explicit LoopbackProxy(int targetPort);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int port() const { return m_port; }
    void goSilent() { m_silent = true; }
    // Goes silent once the server has sent this many bytes more, over all connections together
    // (give or take one read).
    void goSilentAfter(long long bytes) { m_budget = bytes; }

private:
    void run();

    int m_targetPort;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_silent{false};
    std::atomic<long long> m_budget{-1}; // -1: no limit
    std::thread m_thread;
};
