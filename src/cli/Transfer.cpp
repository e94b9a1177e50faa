#include "cli/Transfer.h"

#include "base/Cancel.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/PrintOut.h"
#include "cli/ProgressLine.h"

#include <cstdio>
#include <unistd.h>

Transfer::Transfer(const Arguments& arguments, Connection* uploadSession)
    : m_arguments(arguments), m_watcher(!arguments.has(QStringLiteral("quiet"))),
      m_items(arguments.has(QStringLiteral("json")), report, uploadSession)
{
    m_watcher.setItems(&m_items);
}

int Transfer::finish(const QString& fatal)
{
    m_watcher.finish();
    // A failure that follows a stop signal is the signal's doing (a session it cut off, say).
    report.cancelled = report.cancelled || Cancel::requested();
    const QString error = report.cancelled ? QString() : fatal;
    const double seconds = m_watcher.seconds();
    if (!error.isEmpty())
        PrintError(error);
    if (!m_arguments.has(QStringLiteral("quiet")) || report.cancelled) {
        QString summary = SummaryLine(m_arguments.command, report, seconds);
        if (isatty(STDERR_FILENO)) // the last column stays free, as on the progress line
            summary = FoldedAfterCommas(summary, StandardErrorColumns() - 1);
        std::fprintf(stderr, "%s\n", summary.toLocal8Bit().constData());
    }
    if (m_arguments.has(QStringLiteral("json")))
        PrintOut(m_items.close() + SummaryJson(m_arguments.command, report, seconds, error).mid(1));
    if (report.cancelled)
        return ExitStatus::Interrupted;
    return error.isEmpty() && report.failures.isEmpty() ? ExitStatus::Done : ExitStatus::SomeFailed;
}

namespace {

// A message of several lines (the library's words, then a hint) as the summary's one line: each
// line a sentence of its own.
QString oneLine(const QString& message)
{
    QStringList lines = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts); // a blank line is no sentence
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        lines[i] = lines[i].trimmed();
        if (!lines[i].endsWith(QLatin1Char('.')) && !lines[i].endsWith(QLatin1Char(':')))
            lines[i] += QLatin1Char('.');
    }
    return lines.join(QLatin1Char(' '));
}

} // namespace

int NotStarted(const Arguments& arguments, const QString& error, bool shown)
{
    if (!shown)
        PrintError(error);
    if (arguments.has(QStringLiteral("json")))
        PrintOut(SummaryJson(arguments.command, TransferReport(), 0, oneLine(error)));
    return ExitStatus::UsageOrLogin;
}
