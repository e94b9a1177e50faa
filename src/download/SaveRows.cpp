#include "download/SaveRows.h"

#include "base/FileError.h"
#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RowReader.h"
#include "db/Stream.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace {

// Whether a regular file at path (not a link: it is replaced as any other file would be) holds the
// value already: the same size and, when the server's hash is given, the same SHA-256. The file
// is read only to be hashed.
bool holdsValue(const QString& path, qint64 size, bool compareHash, QByteArrayView serverHash)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile() || info.size() != size)
        return false;
    if (!compareHash)
        return true;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) &&
           hash.result().toHex().compare(serverHash, Qt::CaseInsensitive) == 0;
}

// Counts the row as skipped and tells why, to the observer and to a dry run.
void skipRow(qint64 number, const QString& path, qint64 bytes, const QString& reason, const RowRules& rules,
             TransferReport& report, TransferObserver& observer)
{
    ++report.skipped;
    report.skipReason = reason;
    if (rules.dryRun)
        rules.dryRun({number, path, bytes, reason});
    observer.moved(report);
    report.skipReason.clear();
}

// Writes the row's value to its file. Throws FileError, or Cancelled when the observer asks to
// stop before the file is kept.
void saveValue(const RowReader& row, qint64 number, Stream& stream, const QString& path, const RowRules& rules,
               TransferReport& report, TransferObserver& observer)
{
    const QByteArrayView value = row.value(0);
    // The value is in hand: the file is compared with it (and the server's hash) as it is.
    if (rules.skipExisting && holdsValue(path, value.size(), rules.hashColumn >= 0,
                                         rules.hashColumn >= 0 ? row.value(rules.hashColumn) : QByteArrayView())) {
        skipRow(number, path, value.size(), QStringLiteral("already there"), rules, report, observer);
        return;
    }
    // The library holds the whole row, so the hash is compared before the file is touched: an
    // older file written in place is never lost to a value that does not match.
    if (rules.hashColumn >= 0 && QCryptographicHash::hash(value, QCryptographicHash::Sha256)
                                         .toHex()
                                         .compare(row.value(rules.hashColumn), Qt::CaseInsensitive) != 0)
        throw FileError(
            QStringLiteral("\"%1\": its SHA-256 differs from the server's; the file was not kept").arg(path));
    if (rules.dryRun) {
        rules.dryRun({number, path, value.size(), QString()});
        return;
    }
    stream.write(value);
    const bool kept = stream.saveToFile(path, Stream::SaveCreateOverWrite, [&](bool inPlace) {
        report.bytes += value.size();
        observer.moved(report);
        if (inPlace || !observer.shouldStop())
            return true;
        report.bytes -= value.size();
        return false;
    });
    if (!kept)
        throw Cancelled();
    ++report.files;
    if (rules.hashColumn >= 0)
        ++report.verified;
    observer.stored(path);
}

void saveRow(const RowReader& row, Stream& stream, RowPaths& paths, const RowRules& rules, TransferReport& report,
             TransferObserver& observer)
{
    ++report.rows;
    const qint64 number = rules.numberColumn < 0 ? report.rows : row.value(rules.numberColumn).toLongLong();
    report.row = number;
    if (row.isNull(0)) {
        skipRow(number, QString(), 0, QStringLiteral("the value is NULL"), rules, report, observer);
        return;
    }
    const QString& path = paths.at(row, number);
    report.current = path;
    const qint64 before = report.bytes;
    try {
        saveValue(row, number, stream, path, rules, report, observer);
    } catch (const FileError& error) {
        if (rules.stopAtFirstFailure)
            throw;
        report.bytes = before; // the file was not kept
        const TransferFailure failure{QStringLiteral("row %1").arg(number), error.message()};
        report.failures.append(failure);
        observer.failed(failure);
    }
    observer.moved(report);
    // Let go of the path, so that a path string reused row after row is not copied for the next.
    report.current.clear();
}

} // namespace

void SaveRows(Connection& connection, const QString& sql, Stream& stream, RowPaths& paths, const RowRules& rules,
              TransferReport& report, TransferObserver& observer)
{
    paths.check(); // a name that cannot be written fails before any row
    // Outlives the handlers below: freed before the session is dropped, it would read the rest of
    // the rows first.
    std::optional<RowReader> rows;
    try {
        // The rows themselves come as the server sends them, over the text protocol.
        rows.emplace(connection, sql);
        while (!observer.shouldStop()) {
            if (!rows->next())
                return;
            stream.open();
            saveRow(*rows, stream, paths, rules, report, observer);
            stream.close();
        }
        throw Cancelled();
    } catch (const Cancelled&) {
        report.cancelled = true;
        connection.abandon(); // the rest of the result is not read
    } catch (const DbError& error) {
        // Otherwise the rest of the result would be read to its end before the failure could be
        // reported.
        connection.abandon();
        if (observer.shouldStop()) { // the stop cut the session off
            report.cancelled = true;
            return;
        }
        if (!rules.stopAtFirstFailure) // the row being read
            report.failures.append({QStringLiteral("row %1").arg(report.rows + 1), error.message()});
        throw;
    } catch (...) {
        connection.abandon();
        throw;
    }
}
