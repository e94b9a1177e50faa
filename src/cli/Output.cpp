#include "cli/Output.h"

#include "base/Cancel.h"
#include "base/ShownText.h"
#include "cli/ItemLog.h"
#include "cli/ProgressLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The parts of a progress line, most useful first: the count, then the time left, the bytes and
// the rate.
struct ProgressParts {
    QString count;
    QString left = {};
    QString bytes = {};
    QString rate = {};

    QString joined() const
    {
        QStringList shown{count};
        for (const QString& part : {bytes, rate, left})
            if (!part.isEmpty())
                shown.append(part);
        return shown.join(QStringLiteral(", "));
    }
};

namespace {

constexpr qint64 RedrawMilliseconds = 200;
constexpr qint64 WaitShownAfterMilliseconds = 1000;
constexpr qint64 MinimumBytesShown = 100000;        // less is the protocol's own talk
constexpr int MinimumNameColumns = 8;               // less shows too little of a name to tell it from another
constexpr qint64 LeftShownAfterMilliseconds = 3000; // an estimate from less jumps about
constexpr qint64 LeftKeptMilliseconds = 1000;       // a new estimate at most this often

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

// JSON escapes the C0 controls but lets DEL and the C1 controls through, and a terminal may act
// on those: they are escaped too, which leaves the JSON as it was.
QByteArray withControlsEscaped(const QByteArray& json)
{
    QByteArray escaped;
    escaped.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const auto byte = uchar(json[i]);
        const auto next = i + 1 < json.size() ? uchar(json[i + 1]) : 0;
        if (byte == 0x7f) {
            escaped += "\\u007f";
        } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) { // U+0080 to U+009F in UTF-8
            escaped += "\\u00" + QByteArray::number(next, 16);
            ++i;
        } else {
            escaped += char(byte);
        }
    }
    return escaped;
}

// The parts and the file in hand in one line that fits the terminal as it is now, the least useful
// dropped first: the rate, the bytes, the file, the time left. The last column stays free: a
// terminal may wrap on a character written there.
QString progressLine(ProgressParts parts, const QString& current)
{
    const int columns = StandardErrorColumns() - 1;
    const QString name = ShownText(current);
    QString* const dropped[] = {&parts.rate, &parts.bytes};
    for (QString* part : dropped) {
        if (name.isEmpty() || columns - TerminalColumns(parts.joined()) - 2 >= MinimumNameColumns)
            break;
        part->clear();
    }
    const QString counts = parts.joined();
    const int nameColumns = columns - TerminalColumns(counts) - 2;
    if (!name.isEmpty() && nameColumns >= MinimumNameColumns)
        return counts + QStringLiteral("  ") + ShortenedInMiddle(name, nameColumns);
    if (TerminalColumns(counts) > columns)
        parts.left.clear();
    return ShortenedInMiddle(parts.joined(), columns);
}

// "0:35", "12:05", "1:02:03".
QString duration(qint64 seconds)
{
    const auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(twoDigits(seconds % 60));
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600).arg(twoDigits(seconds / 60 % 60), twoDigits(seconds % 60));
}

// Bytes the session's socket received so far, or -1 when it does not tell (no session, a local
// socket).
qint64 sessionBytesReceived()
{
    const int socket = Cancel::sessionSocket.load();
    tcp_info info{};
    socklen_t size = sizeof info;
    if (socket < 0 || ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < socklen_t(offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received))
        return -1;
    return qint64(info.tcpi_bytes_received);
}

} // namespace

void PrintError(const QString& text)
{
    std::fprintf(stderr, "ferrowind-cli: %s\n", ShownText(text, LineBreaks::Kept).toLocal8Bit().constData());
}

ConsoleWatcher::ConsoleWatcher(bool showProgress) : m_showProgress(showProgress && isatty(STDERR_FILENO))
{
    m_clock.start();
    if (m_showProgress) {
        m_receivedBefore = sessionBytesReceived();
        m_waits = std::thread([this] { watchWaits(); });
    }
}

ConsoleWatcher::~ConsoleWatcher()
{
    if (m_waits.joinable()) {
        {
            const std::lock_guard lock(m_drawing);
            m_ending = true;
        }
        m_wake.notify_one();
        m_waits.join();
    }
    finish();
}

void ConsoleWatcher::moved(const TransferReport& report)
{
    if (m_items)
        m_items->moved(report);
    if (!m_showProgress)
        return;
    const std::lock_guard lock(m_drawing);
    const qint64 now = m_clock.elapsed();
    m_lastMoved = now;
    m_rows = report.rows;
    m_receivedBefore = sessionBytesReceived();
    if (now - m_lastDrawn < RedrawMilliseconds)
        return;
    m_lastDrawn = now;
    const double rate = now > 0 ? double(report.bytes) / 1e6 / (double(now) / 1000.0) : 0.0;
    ProgressParts parts;
    if (m_totalItems < 0) {
        parts.count = QStringLiteral("%1 rows").arg(report.rows);
    } else if (m_files) {
        // Each file ends stored, skipped or failed (a row that fails its check counts twice).
        const qint64 done = report.rows + report.skipped + report.failures.size();
        parts.count = QStringLiteral("%1/%2 files").arg(std::min(done, m_totalItems)).arg(m_totalItems);
    } else {
        parts.count = QStringLiteral("%1/%2 rows").arg(report.rows).arg(m_totalItems);
    }
    parts.bytes = m_totalBytes < 0 ? megabytes(report.bytes)
                                   : QStringLiteral("%1/%2").arg(QString::number(double(report.bytes) / 1e6, 'f', 1),
                                                                 megabytes(m_totalBytes));
    parts.rate = QStringLiteral("%1 MB/s").arg(rate, 0, 'f', 1);
    parts.left = timeLeft(report, now);
    draw(parts, report.current);
}

void ConsoleWatcher::setTotals(qint64 items, qint64 bytes)
{
    m_totalItems = items;
    m_totalBytes = bytes;
    m_files = bytes >= 0;
}

QString ConsoleWatcher::timeLeft(const TransferReport& report, qint64 now)
{
    if (m_totalItems <= 0 || now < LeftShownAfterMilliseconds)
        return QString();
    if (now - m_leftAt < LeftKeptMilliseconds)
        return m_left;
    // The pace of the whole run so far: steadier than that of the last items.
    const double done = m_totalBytes > 0 ? double(report.bytes) / double(m_totalBytes)
                        : m_files ? double(report.rows + report.skipped + report.failures.size()) / double(m_totalItems)
                                  : double(report.rows) / double(m_totalItems);
    m_leftAt = now;
    m_left = done > 0 && done < 1
                 ? duration(qint64(std::ceil(double(now) / 1000.0 * (1 - done) / done))) + QStringLiteral(" left")
                 : QString();
    return m_left;
}

void ConsoleWatcher::watchWaits()
{
    // The signals stay with the thread doing the transfer, as before there was this one.
    sigset_t blocked;
    sigfillset(&blocked);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    std::unique_lock lock(m_drawing);
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(RedrawMilliseconds), [this] { return m_ending; })) {
        const qint64 waited = m_clock.elapsed() - m_lastMoved;
        if (waited < WaitShownAfterMilliseconds)
            continue;
        const qint64 received = sessionBytesReceived();
        const QString bytes = m_receivedBefore >= 0 && received - m_receivedBefore >= MinimumBytesShown
                                  ? megabytes(received - m_receivedBefore) + QStringLiteral(" received, ")
                                  : QString();
        draw({QStringLiteral("row %1: %2%3 s").arg(m_rows + 1).arg(bytes).arg(waited / 1000)}, QString());
    }
}

void ConsoleWatcher::draw(const ProgressParts& parts, const QString& current)
{
    std::fprintf(stderr, "\r\033[K%s", progressLine(parts, current).toLocal8Bit().constData());
    std::fflush(stderr);
    m_lineShown = true;
}

void ConsoleWatcher::failed(const TransferFailure& failure)
{
    std::unique_lock lock(m_drawing, std::defer_lock);
    if (m_showProgress)
        lock.lock();
    clear();
    PrintError(failure.item + QStringLiteral(": ") + failure.reason);
    if (m_items)
        m_items->failed(failure);
}

void ConsoleWatcher::stored(const QString& item)
{
    if (m_items)
        m_items->stored(item);
}

bool ConsoleWatcher::shouldStop()
{
    return Cancel::requested();
}

void ConsoleWatcher::finish()
{
    if (!m_showProgress)
        return;
    const std::lock_guard lock(m_drawing);
    clear();
}

void ConsoleWatcher::clear()
{
    if (m_lineShown) {
        std::fputs("\r\033[K", stderr);
        m_lineShown = false;
        m_lastDrawn = -RedrawMilliseconds;
    }
}

QString SummaryLine(const QString& command, const TransferReport& report, double seconds)
{
    const QString line =
        QStringLiteral("%1: %2 rows, %3 files, %4, %5 skipped, %6 failed%7 in %8 s%9")
            .arg(command)
            .arg(report.rows)
            .arg(report.files)
            .arg(megabytes(report.bytes))
            .arg(report.skipped)
            .arg(report.failures.size())
            .arg(report.verified > 0 ? QStringLiteral(", %1 verified").arg(report.verified) : QString())
            .arg(seconds, 0, 'f', 2)
            .arg(report.cancelled ? QStringLiteral(" (interrupted)") : QString());
    return ShownText(line);
}

QByteArray SummaryJson(const QString& command, const TransferReport& report, double seconds, const QString& error)
{
    QJsonArray failed;
    for (const TransferFailure& failure : report.failures)
        failed.append(QJsonObject{{QStringLiteral("item"), failure.item}, {QStringLiteral("reason"), failure.reason}});
    QJsonObject summary{
        {QStringLiteral("command"), command},        {QStringLiteral("rows"), report.rows},
        {QStringLiteral("files"), report.files},     {QStringLiteral("bytes"), report.bytes},
        {QStringLiteral("skipped"), report.skipped}, {QStringLiteral("verified"), report.verified},
        {QStringLiteral("failed"), failed},          {QStringLiteral("cancelled"), report.cancelled},
        {QStringLiteral("seconds"), seconds},
    };
    if (!error.isEmpty())
        summary.insert(QStringLiteral("error"), error);
    return JsonText(summary) + '\n';
}

QByteArray JsonText(const QJsonObject& object)
{
    return withControlsEscaped(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
