#include "cli/Output.h"

#include "base/Cancel.h"
#include "base/ShownText.h"
#include "cli/ItemLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr qint64 RedrawMilliseconds = 200;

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

} // namespace

void PrintError(const QString& text)
{
    std::fprintf(stderr, "ferrowind-cli: %s\n", ShownText(text, LineBreaks::Kept).toLocal8Bit().constData());
}

ConsoleWatcher::ConsoleWatcher(bool showProgress) : m_showProgress(showProgress && isatty(STDERR_FILENO))
{
    m_clock.start();
}

ConsoleWatcher::~ConsoleWatcher()
{
    finish();
}

void ConsoleWatcher::moved(const TransferReport& report)
{
    if (m_items)
        m_items->moved(report);
    if (!m_showProgress)
        return;
    const qint64 now = m_clock.elapsed();
    if (now - m_lastDrawn < RedrawMilliseconds)
        return;
    m_lastDrawn = now;
    const double rate = now > 0 ? double(report.bytes) / 1e6 / (double(now) / 1000.0) : 0.0;
    const QString line = QStringLiteral("%1 rows, %2, %3 MB/s  %4")
                             .arg(report.rows)
                             .arg(megabytes(report.bytes))
                             .arg(rate, 0, 'f', 1)
                             .arg(report.current);
    std::fprintf(stderr, "\r\033[K%s", ShownText(line).toLocal8Bit().constData());
    std::fflush(stderr);
    m_lineShown = true;
}

void ConsoleWatcher::failed(const TransferFailure& failure)
{
    finish();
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
