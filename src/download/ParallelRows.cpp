#include "download/ParallelRows.h"

#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/Stream.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <mutex>
#include <sys/socket.h>
#include <thread>

namespace {

// What the shares have in common: the caller's observer and report, one share at a time.
struct Common {
    std::mutex lock;
    TransferObserver& observer;
    TransferReport& total;
    std::atomic<bool> stop{false}; // a stop asked for, or a share failed: every share ends
};

// A share's observer: adds what its share did since it last spoke to the run's report, then
// passes the call on under the common lock.
class ShareObserver : public TransferObserver {
public:
    explicit ShareObserver(Common& common) : m_common(common) {}
    TransferReport report; // the share's own, as SaveRows fills it

    void moved(const TransferReport&) override
    {
        const std::lock_guard lock(m_common.lock);
        add();
        m_common.observer.moved(m_common.total);
    }
    void stored(const QString& item) override
    {
        const std::lock_guard lock(m_common.lock);
        add();
        m_common.observer.stored(item);
    }
    void failed(const TransferFailure& failure) override
    {
        const std::lock_guard lock(m_common.lock);
        add();
        m_common.observer.failed(failure);
    }
    bool shouldStop() override
    {
        if (m_common.stop)
            return true;
        const std::lock_guard lock(m_common.lock);
        return m_common.observer.shouldStop();
    }

    // With the common lock held.
    void add()
    {
        TransferReport& total = m_common.total;
        total.rows += report.rows - m_seen.rows;
        total.files += report.files - m_seen.files;
        total.bytes += report.bytes - m_seen.bytes;
        total.skipped += report.skipped - m_seen.skipped;
        total.verified += report.verified - m_seen.verified;
        for (qsizetype i = m_seen.failures.size(); i < report.failures.size(); ++i)
            total.failures.append(report.failures[i]);
        total.skipReason = report.skipReason;
        total.current = report.current;
        total.row = report.row;
        m_seen.rows = report.rows;
        m_seen.files = report.files;
        m_seen.bytes = report.bytes;
        m_seen.skipped = report.skipped;
        m_seen.verified = report.verified;
        m_seen.failures.resize(report.failures.size());
    }

private:
    Common& m_common;
    TransferReport m_seen; // the counts added so far
};

} // namespace

void SaveRowsAtOnce(const std::vector<RowShare>& shares, const RowRules& rules, TransferReport& report,
                    TransferObserver& observer)
{
    Common common{{}, observer, report};
    RowRules shareRules = rules;
    if (rules.dryRun)
        shareRules.dryRun = [&](const PlannedRow& row) {
            const std::lock_guard lock(common.lock);
            rules.dryRun(row);
        };
    std::vector<std::unique_ptr<ShareObserver>> observers;
    std::vector<int> sockets;
    for (const RowShare& share : shares) {
        observers.push_back(std::make_unique<ShareObserver>(common));
        sockets.push_back(share.session->socket());
    }

    std::mutex ending;
    std::condition_variable ended;
    size_t running = shares.size();
    std::exception_ptr failure;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < shares.size(); ++i)
        threads.emplace_back([&, i] {
            // Stop signals go to the caller's thread, which passes them on to every session.
            sigset_t blocked;
            sigfillset(&blocked);
            pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
            try {
                Stream stream;
                stream.setType(Stream::TypeBinary);
                SaveRows(*shares[i].session, shares[i].sql, stream, *shares[i].paths, shareRules, observers[i]->report,
                         *observers[i]);
            } catch (...) {
                const std::lock_guard lock(ending);
                if (!failure && !common.stop)
                    failure = std::current_exception();
                common.stop = true;
            }
            const std::lock_guard lock(ending);
            --running;
            ended.notify_one();
        });

    // A session waiting on a large row cannot look at the stop: the sockets are shut under it.
    bool cut = false;
    std::unique_lock lock(ending);
    while (running > 0) {
        ended.wait_for(lock, std::chrono::milliseconds(100));
        if (cut)
            continue;
        lock.unlock();
        const bool stop = common.stop || [&] {
            const std::lock_guard observing(common.lock);
            return observer.shouldStop();
        }();
        if (stop) {
            common.stop = true;
            for (const int socket : sockets)
                if (socket >= 0)
                    ::shutdown(socket, SHUT_RDWR);
            cut = true;
        }
        lock.lock();
    }
    lock.unlock();
    for (std::thread& thread : threads)
        thread.join();

    bool cancelled = false;
    for (const auto& share : observers) {
        share->add();
        cancelled = cancelled || share->report.cancelled;
    }
    report.current.clear();
    report.skipReason.clear();
    if (failure)
        std::rethrow_exception(failure);
    report.cancelled = report.cancelled || cancelled;
}
