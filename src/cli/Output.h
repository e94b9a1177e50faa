#pragma once

#include "base/TransferObserver.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <condition_variable>
#include <mutex>
#include <thread>

class ItemLog;
struct ProgressParts;

// Shows a transfer as it goes: each failure on standard error at once; rows or files (towards their
// totals when known), bytes, rate, the time left and the file in hand on one line of standard error
// when it is a terminal and not quieted, shortened to the terminal's width. While a row is long in coming (a large
// value arrives whole before the transfer hears of it), the line says so, with the bytes received so far where the
// session's socket tells them. The transfer stops when a stop signal came (base/Cancel.h).
class ConsoleWatcher : public TransferObserver {
public:
    explicit ConsoleWatcher(bool showProgress);
    ~ConsoleWatcher() override;
    void moved(const TransferReport& report) override;
    void failed(const TransferFailure& failure) override;
    void stored(const QString& item) override;
    bool shouldStop() override;
    double seconds() const { return double(m_clock.elapsed()) / 1000.0; }
    // Ends the progress line, so that what follows starts on a line of its own.
    void finish();
    // Where each item is recorded as it ends, or null.
    void setItems(ItemLog* items) { m_items = items; }
    // Whether the progress line is shown: what it alone needs (totals) is worth asking for then only.
    bool showsProgress() const { return m_showProgress; }
    // The totals the line counts towards, when known before the first item: rows (a download) or
    // files (an upload, which knows their bytes too; -1: unknown). With them come the time left.
    void setTotals(qint64 items, qint64 bytes = -1);

private:
    void draw(const ProgressParts& parts, const QString& current); // with m_drawing held
    void clear();                                                  // with m_drawing held
    void watchWaits();
    QString timeLeft(const TransferReport& report, qint64 now);

    ItemLog* m_items = nullptr;
    bool m_showProgress;
    bool m_lineShown = false;
    QElapsedTimer m_clock;
    qint64 m_lastDrawn = -1000;
    qint64 m_totalItems = -1; // -1: unknown
    qint64 m_totalBytes = -1;
    bool m_files = false;    // an upload, counting files rather than rows
    qint64 m_leftAt = -1000; // when the time left was last estimated
    QString m_left;

    // A thread of its own redraws the line while the transfer waits on a row.
    std::mutex m_drawing;
    std::condition_variable m_wake;
    bool m_ending = false;
    qint64 m_lastMoved = 0;      // when the transfer last moved on
    qint64 m_rows = 0;           // rows done by then
    qint64 m_receivedBefore = 0; // the socket's bytes received by then, or -1: unknown
    std::thread m_waits;
};

// "download: 12 rows, 11 files, 3.4 MB, 1 skipped, 0 failed in 0.5 s" (and "interrupted").
QString SummaryLine(const QString& command, const TransferReport& report, double seconds);

// One JSON object: command, rows, files, bytes, skipped, verified, failed (item and reason each),
// cancelled, seconds, and error when the run could not go on.
QByteArray SummaryJson(const QString& command, const TransferReport& report, double seconds,
                       const QString& error = QString());

// The object as one line of JSON, with every control character escaped.
QByteArray JsonText(const QJsonObject& object);

void PrintError(const QString& text);
