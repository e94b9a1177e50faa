/*
 * Logs in count sessions at once, one thread each, every one opened like the model. A thread
 * stores its exception instead of letting it escape, and the first stored failure is rethrown only
 * once every thread has joined.
 */
#include "db/MoreSessions.h"

#include "db/Connection.h"

#include <csignal>
#include <exception>
#include <thread>

std::vector<std::unique_ptr<Connection>> OpenSessionsLike(const Connection& model, int count)
{
    std::vector<std::unique_ptr<Connection>> sessions;
    std::vector<std::exception_ptr> failures(size_t(std::max(count, 0)));
    {
        std::vector<std::jthread> logins;
        for (int i = 0; i < count; ++i) {
            sessions.push_back(std::make_unique<Connection>());
            // Binds the Connection and the failure slot, not vector entries that move: failures is
            // never resized, and push_back moves only the unique_ptrs.
            logins.emplace_back([&model, &session = *sessions.back(), &failure = failures[size_t(i)]] {
                // Stop signals stay with the caller's thread; each login asks the stop itself.
                sigset_t blocked;
                sigfillset(&blocked);
                pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
                try {
                    session.openLike(model);
                } catch (...) {
                    failure = std::current_exception();
                }
            });
        }
    } // every login has ended here
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    return sessions;
}
