#include "cli/Transfer.h"

#include "base/Cancel.h"
#include "cli/Arguments.h"
#include "cli/Commands.h"
#include "cli/PrintOut.h"

#include <cstdio>

Transfer::Transfer(const Arguments& arguments)
    : m_arguments(arguments), m_watcher(!arguments.has(QStringLiteral("quiet")))
{}

int Transfer::finish(const QString& fatal)
{
    m_watcher.finish();
    // A failure that follows a stop signal is the signal's doing (a session it cut off, say).
    report.cancelled = report.cancelled || Cancel::requested();
    const QString error = report.cancelled ? QString() : fatal;
    const double seconds = m_watcher.seconds();
    if (!error.isEmpty())
        PrintError(error);
    if (!m_arguments.has(QStringLiteral("quiet")) || report.cancelled)
        std::fprintf(stderr, "%s\n", SummaryLine(m_arguments.command, report, seconds).toLocal8Bit().constData());
    if (m_arguments.has(QStringLiteral("json")))
        PrintOut(SummaryJson(m_arguments.command, report, seconds, error));
    if (report.cancelled)
        return ExitStatus::Interrupted;
    return error.isEmpty() && report.failures.isEmpty() ? ExitStatus::Done : ExitStatus::SomeFailed;
}

int NotStarted(const Arguments& arguments, const QString& error, bool shown)
{
    if (!shown)
        PrintError(error);
    if (arguments.has(QStringLiteral("json")))
        PrintOut(SummaryJson(arguments.command, TransferReport(), 0,
                             QString(error).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return ExitStatus::UsageOrLogin;
}
