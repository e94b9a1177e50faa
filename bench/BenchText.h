#pragma once

// What both benchmark programs print and where they find their helpers.

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <cstdio>

namespace BenchText {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

inline void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// A program built beside the benchmark.
inline QString tool(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

inline QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

inline QString sizeText(qint64 bytes)
{
    return bytes >= MiB ? QStringLiteral("%1 MiB").arg(bytes / MiB) : QStringLiteral("%1 KiB").arg(bytes / KiB);
}

inline QString countText(qint64 count)
{
    return QLocale(QLocale::English).toString(count);
}

} // namespace BenchText
