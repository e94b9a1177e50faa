#pragma once

// What both benchmark programs share: printing, where their helpers are, one number asked of the
// server, and the files an upload stores.

#include "db/Connection.h"
#include "db/RecordSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace BenchCommon {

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

// The first column of the first row of a statement's result, as a number; 0 when there is none.
inline qint64 scalar(Connection& db, const QString& sql)
{
    RecordSet records = db.execute(sql);
    return records.eof() ? 0 : records.field(0).value().toLongLong();
}

// The mariadb client's options that stream a table's values one row a line, as split_rows reads them.
inline QStringList quickSelect(const QString& database, const QString& table)
{
    return {QStringLiteral("--quick"),
            QStringLiteral("--batch"),
            QStringLiteral("--skip-column-names"),
            QStringLiteral("--max-allowed-packet=1G"),
            QStringLiteral("-e"),
            QStringLiteral("SELECT v FROM %1.%2").arg(database, table)};
}

inline QString countText(qint64 count)
{
    return QLocale(QLocale::English).toString(count);
}

inline void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// count files of size bytes, folder/<n>.bin, each of its own bytes (a pattern that compresses
// well, or random bytes that do not); made once (a file of the right size is kept).
inline QStringList makeFiles(const QString& folder, qint64 count, qint64 size, bool random = false)
{
    QDir().mkpath(folder);
    QStringList paths;
    QByteArray block(std::min(size, MiB), Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/%1.bin").arg(i);
        paths.append(path);
        if (QFileInfo(path).size() == size)
            continue;
        if (random) // nothing for compression to take away
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        else
            for (qint64 b = 0; b < block.size(); ++b)
                block[b] = char((b * 31 + i) & 0xFF);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + path.toStdString());
        for (qint64 left = size; left > 0; left -= block.size())
            file.write(block.constData(), std::min<qint64>(left, block.size()));
    }
    return paths;
}

} // namespace BenchCommon
