#pragma once

#include "base/TransferObserver.h"
#include "upload/UploadRun.h"

#include <algorithm>
#include <mutex>

// What the sessions of one upload share: the files, taken in order by whichever session is free,
// and the run's report and observer, which one session at a time may touch (lock()).
class UploadShared {
public:
    UploadShared(const UploadOptions& options, const QList<UploadItem>& items, int sessions, TransferReport& report,
                 TransferObserver& observer)
        : options(options), report(report), observer(observer), m_items(items),
          m_share(std::max<qsizetype>(1, (items.size() + sessions - 1) / std::max(sessions, 1)))
    {}

    const UploadOptions& options;
    TransferReport& report;     // with lock() held
    TransferObserver& observer; // with lock() held

    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    // The next file for a session; false once every file is taken, or the run ends early.
    bool take(UploadItem& item)
    {
        const auto held = lock();
        if (m_ended || m_next >= m_items.size())
            return false;
        item = m_items[m_next++];
        return true;
    }
    // The most files a session gathers into one batch: an even share of them all, so that every
    // session has files to send at once rather than the first taking a whole batch of them.
    qsizetype share() const { return m_share; }
    // No session takes another file.
    void end()
    {
        const auto held = lock();
        m_ended = true;
    }
    bool shouldStop()
    {
        const auto held = lock();
        return observer.shouldStop();
    }

    // These take the lock themselves.
    void failed(const QString& path, const QString& reason)
    {
        const auto held = lock();
        const TransferFailure failure{path, reason};
        report.failures.append(failure);
        observer.failed(failure);
    }
    // A file left out, and why (empty: the file is empty): the item log tells it once the run has
    // moved on from it.
    void skipped(const QString& path, const QString& reason = QString())
    {
        const auto held = lock();
        report.current = path;
        observer.moved(report);
        ++report.skipped;
        report.skipReason = reason;
        observer.moved(report);
    }
    void cancelled()
    {
        const auto held = lock();
        report.cancelled = true;
    }

private:
    std::mutex m_mutex;
    const QList<UploadItem>& m_items;
    const qsizetype m_share;
    qsizetype m_next = 0;
    bool m_ended = false;
};
