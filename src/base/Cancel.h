#pragma once

#include <csignal>

// A request to stop long work, set from a signal handler (so only a sig_atomic_t) and read by
// the engines between rows and between pieces of a file.
namespace Cancel {

inline volatile std::sig_atomic_t requestedFlag = 0;

inline void request()
{
    requestedFlag = 1;
}
inline bool requested()
{
    return requestedFlag != 0;
}

} // namespace Cancel

// Thrown by the engines when they stop at a cancel request; what was being written is abandoned.
struct Cancelled {};
