#pragma once

// Marks a handler as running for as long as the guard lives. A handler that lets the window
// system work can be entered again by a second click meanwhile; that second entry finds the
// flag set and is turned away, so one click starts one run.
class RunGuard {
public:
    explicit RunGuard(bool& running) : m_running(running), m_entered(!running) { m_running = true; }
    ~RunGuard()
    {
        if (m_entered)
            m_running = false;
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    // False for the entry that found a run going: it must return at once.
    bool entered() const { return m_entered; }

private:
    bool& m_running;
    bool m_entered;
};
