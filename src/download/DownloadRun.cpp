#include "download/DownloadRun.h"

#include "base/Cancel.h"
#include "base/FileError.h"
#include "base/TransferReport.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/RecordSet.h"
#include "db/Statements.h"
#include "download/BlobExport.h"
#include "download/ExportNames.h"
#include "fs/AtomicFile.h"

#include <QCryptographicHash>
#include <vector>

namespace {

constexpr qint64 PieceSize = 1024 * 1024;

QString selectStatement(const DownloadOptions& options)
{
    return Statements::selectValues(SqlName(options.table), SqlName(options.field), options.verify,
                                    SqlName(options.nameFrom));
}

// The value's SHA-256, in hex, read in pieces from where the library holds the row.
QByteArray sha256Of(const Field& value, std::vector<char>& piece)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 offset = 0;
    for (qint64 got; (got = value.read(offset, piece.data(), qint64(piece.size()))) > 0; offset += got)
        hash.addData(QByteArrayView(piece.data(), got));
    return hash.result().toHex();
}

// Writes the value in pieces; the file appears under its name only when whole and, with
// serverHash given, only when its SHA-256 matches. The library holds the whole row, so the hash is
// compared before the file is touched: an older file written in place is never lost to a value
// that does not match. Returns the bytes written.
qint64 writeValue(const Field& value, const QString& path, const QByteArray* serverHash, TransferReport& report,
                  TransferWatcher& watcher)
{
    std::vector<char> piece(std::size_t(std::min(PieceSize, std::max<qint64>(value.size(), 1))));
    if (serverHash && sha256Of(value, piece) != serverHash->toLower())
        throw FileError(
            QStringLiteral("\"%1\": its SHA-256 differs from the server's; the file was not kept").arg(path));
    AtomicFile file(path);
    qint64 offset = 0;
    for (qint64 got; (got = value.read(offset, piece.data(), qint64(piece.size()))) > 0; offset += got) {
        // A file written in place is finished, not left cut short: the value is in memory already.
        if (Cancel::requested() && !file.writesInPlace())
            throw Cancelled();
        file.write(piece.data(), got);
        report.bytes += got;
        watcher.moved(report);
    }
    file.commit();
    return offset;
}

} // namespace

bool RunDownload(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferWatcher& watcher, int& typeOut)
{
    RecordSet records;
    records.open(selectStatement(options), connection);
    typeOut = records.field(0).type();
    if (!FieldType::isBinary(typeOut))
        return false;
    ExportFilePath(options.folder, options.prefix, 1, options.extension); // a name with a NUL fails now

    ExportNames names(options.prefix, options.extension, options.pad);
    const Field& value = records.field(0);
    const int nameColumn = options.verify ? 2 : 1;
    qint64 inHand = 1; // the row being read or written, which a failure of the session fails
    try {
        while (!records.eof()) {
            if (Cancel::requested())
                throw Cancelled();
            const qint64 number = ++report.rows;
            inHand = number;
            if (value.isNull()) {
                ++report.skipped;
            } else {
                const QString name = options.nameFrom.isEmpty()
                                         ? names.numbered(number)
                                         : names.fromValue(records.field(nameColumn).value(),
                                                           records.field(nameColumn).isNull(), number);
                const QString path = options.folder + QLatin1Char('/') + name;
                report.current = path;
                const qint64 before = report.bytes;
                try {
                    const QByteArray serverHash = options.verify ? records.field(1).value() : QByteArray();
                    writeValue(value, path, options.verify ? &serverHash : nullptr, report, watcher);
                    ++report.files;
                    if (options.verify)
                        ++report.verified;
                } catch (const FileError& error) {
                    report.bytes = before; // the file was not kept
                    const TransferFailure failure{QStringLiteral("row %1").arg(number), error.message()};
                    report.failures.append(failure);
                    watcher.failed(failure);
                }
            }
            watcher.moved(report);
            inHand = number + 1;
            records.moveNext();
        }
    } catch (const Cancelled&) {
        report.cancelled = true;
        connection.abandon(); // the rest of the result is not read
        return true;
    } catch (const DbError& error) {
        connection.abandon();
        if (Cancel::requested()) { // the stop cut the session off
            report.cancelled = true;
            return true;
        }
        report.failures.append({QStringLiteral("row %1").arg(inHand), error.message()});
        throw;
    } catch (...) {
        connection.abandon();
        throw;
    }
    records.close();
    return true;
}
