/*
 * Runs a program under the measure helper beside this executable and reads its one-line report
 * into a Sample; median reduces a side's rounds to one number.
 */
#include "Measured.h"

#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>

Sample measured(const QString& program, const QStringList& arguments, const QString& stdinPath, int limitSeconds)
{
    QProcess process;
    // With a limit, the child's standard error is captured into sample.errors; otherwise it is
    // forwarded to this process.
    process.setProcessChannelMode(limitSeconds > 0 ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    // Without a file, a child that reads input gets end of file at once.
    process.setStandardInputFile(stdinPath.isEmpty() ? QProcess::nullDevice() : stdinPath);
    QStringList limit;
    if (limitSeconds > 0)
        limit = {QStringLiteral("--limit"), QString::number(limitSeconds)};
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/measure"),
                  limit + QStringList{program} + arguments);
    Sample sample;
    if (!process.waitForFinished(-1))
        return sample;
    if (limitSeconds > 0)
        sample.errors = QString::fromUtf8(process.readAllStandardError());
    const QStringList fields = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char(' '));
    // The report must have exactly five space-separated fields; anything else returns the sample
    // as constructed.
    if (fields.size() != 5)
        return sample;
    sample.wall = fields[0].toDouble();
    // The two CPU figures are added into one.
    sample.cpu = fields[1].toDouble() + fields[2].toDouble();
    sample.peakKiB = fields[3].toLong();
    sample.status = fields[4].trimmed().toInt();
    return sample;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // For example, {3, 1, 2} sorts to {1, 2, 3} and gives 2; {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}
