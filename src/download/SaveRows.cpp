#include "download/SaveRows.h"

#include "base/FileError.h"
#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "fs/AtomicFile.h"

#include <QCryptographicHash>
#include <optional>

namespace {

// Writes the row's value to its file. Throws FileError, or Cancelled when the observer asks to
// stop before the file is kept.
void saveValue(const RowReader& row, const QString& path, const RowRules& rules, TransferReport& report,
               TransferObserver& observer)
{
    const QByteArrayView value = row.value(0);
    // The library holds the whole row, so the hash is compared before the file is touched: an
    // older file written in place is never lost to a value that does not match.
    if (rules.hashColumn >= 0 &&
        QCryptographicHash::hash(value, QCryptographicHash::Sha256)
                .toHex()
                .compare(row.value(rules.hashColumn), Qt::CaseInsensitive) != 0)
        throw FileError(
            QStringLiteral("\"%1\": its SHA-256 differs from the server's; the file was not kept").arg(path));
    AtomicFile file(path);
    file.write(value.data(), value.size());
    report.bytes += value.size();
    observer.moved(report);
    // A file written in place is finished, not left cut short: the value is in memory already.
    if (!file.writesInPlace() && observer.shouldStop()) {
        report.bytes -= value.size();
        throw Cancelled();
    }
    file.commit();
    ++report.files;
    if (rules.hashColumn >= 0)
        ++report.verified;
    observer.stored(path);
}

void saveRow(const RowReader& row, RowPaths& paths, const RowRules& rules, TransferReport& report,
             TransferObserver& observer)
{
    const qint64 number = ++report.rows;
    if (row.isNull(0)) {
        ++report.skipped;
        observer.moved(report);
        return;
    }
    const QString& path = paths.at(row, number);
    report.current = path;
    const qint64 before = report.bytes;
    try {
        saveValue(row, path, rules, report, observer);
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

bool SaveRows(Connection& connection, const QString& sql, RowPaths& paths, const RowRules& rules,
              TransferReport& report, TransferObserver& observer, int& typeOut)
{
    RecordSet records;
    records.setCursorType(1);
    records.setLockType(3);
    records.open(sql, connection); // prepares only: the type is known before any row is read
    typeOut = records.field(0).type();
    if (!FieldType::isBinary(typeOut))
        return false;
    paths.check(); // a name that cannot be written fails before any row
    // Outlives the handlers below: freed before the session is dropped, it would read the rest of
    // the rows first.
    std::optional<RowReader> rows;
    try {
        // The rows themselves come as the server sends them, over the text protocol.
        rows.emplace(connection, sql);
        while (!observer.shouldStop()) {
            if (!rows->next()) {
                records.close();
                return true;
            }
            saveRow(*rows, paths, rules, report, observer);
        }
        throw Cancelled();
    } catch (const Cancelled&) {
        report.cancelled = true;
        connection.abandon(); // the rest of the result is not read
        return true;
    } catch (const DbError& error) {
        // Otherwise the rest of the result would be read to its end before the failure could be
        // reported.
        connection.abandon();
        if (observer.shouldStop()) { // the stop cut the session off
            report.cancelled = true;
            return true;
        }
        if (!rules.stopAtFirstFailure) // the row being read
            report.failures.append({QStringLiteral("row %1").arg(report.rows + 1), error.message()});
        throw;
    } catch (...) {
        connection.abandon();
        throw;
    }
}
