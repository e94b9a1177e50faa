#include "upload/UploadRun.h"

#include "base/FileError.h"
#include "base/PathChecks.h"
#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "db/Statements.h"
#include "fs/FolderWalk.h"
#include "upload/BlobImport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// Counts the bytes sent as the file's bar moves, and passes the run's observer its questions.
class SendProgress : public TransferObserver {
public:
    SendProgress(qint64 length, TransferReport& report, TransferObserver& run)
        : m_plan(PlanChunks(length)), m_start(report.bytes), m_report(report), m_run(run)
    {}
    void setValue(qint64 chunks) override
    {
        m_report.bytes = m_start + m_plan.remainder + chunks * ChunkSize;
        m_run.moved(m_report);
    }
    bool shouldStop() override { return m_run.shouldStop(); }
    void stored(const QString& item) override { m_run.stored(item); }

private:
    ChunkPlan m_plan;
    qint64 m_start;
    TransferReport& m_report;
    TransferObserver& m_run;
};

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileError(QStringLiteral("Could not read \"%1\" again to verify it: %2").arg(path, file.errorString()));
    return hash.result().toHex();
}

QString autoIncrementColumn(Connection& connection, const QString& table)
{
    RecordSet columns = connection.execute(Statements::autoIncrementColumn(SqlName(table)));
    if (columns.eof())
        throw DbError(QStringLiteral("Cannot verify: the table \"%1\" has no AUTO_INCREMENT column to find "
                                     "each new row by. Nothing was stored.")
                          .arg(table));
    return QString::fromUtf8(columns.field(0).value());
}

// Whether the name column holds the name, byte for byte: the column's collation may find more
// (other letter case, trailing blanks), and those few are told apart here.
bool nameIsStored(Connection& connection, const UploadOptions& options, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    RecordSet found;
    found.open(Statements::valuesEqualTo(SqlName(options.table), SqlName(options.nameColumn)), connection, {wanted});
    for (; !found.eof(); found.moveNext()) {
        if (!found.field(0).isNull() && found.field(0).value() == wanted)
            return true;
    }
    return false;
}

QByteArray storedHash(Connection& connection, const UploadOptions& options, const QString& key)
{
    RecordSet row =
        connection.execute(Statements::insertedHash(SqlName(options.table), SqlName(options.field), SqlName(key)));
    const QByteArray hash = row.eof() || row.field(0).isNull() ? QByteArray() : row.field(0).value().toLower();
    row.close();
    return hash;
}

} // namespace

namespace {

// The files of a folder with their names below it.
QList<UploadItem> folderItems(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer)
{
    const QString top = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList folders{top};
    if (recurse)
        AddSubFolders(folders, true, observer);
    QList<UploadItem> items;
    for (const QString& each : std::as_const(folders)) {
        for (const QString& name : ListFolderFiles(each, pattern)) {
            if (!name.startsWith(QLatin1Char('~')) && !name.startsWith(QLatin1Char('.')))
                items.append({each + name, each.mid(top.size()) + name});
        }
    }
    return items;
}

} // namespace

QStringList FolderUploadFiles(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer)
{
    QStringList paths;
    for (const UploadItem& item : folderItems(folder, pattern, recurse, observer))
        paths.append(item.path);
    return paths;
}

QList<UploadItem> UploadItems(const QStringList& paths, const QString& pattern, bool recurse,
                              TransferObserver& observer)
{
    QList<UploadItem> items;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            items += folderItems(path, pattern, recurse, observer);
        else
            items.append({path, info.fileName()});
    }
    return items;
}

QString UploadColumnsProblem(Connection& connection, const UploadOptions& options)
{
    QStringList wanted;
    for (const ColumnValue& value : options.values)
        wanted.append(value.column);
    if (!options.nameColumn.isEmpty())
        wanted.append(options.nameColumn);
    if (wanted.isEmpty())
        return QString();
    RecordSet fields;
    fields.open(Statements::fieldList(SqlName(options.table)), connection);
    QStringList columns;
    for (int i = 0; i < fields.fieldCount(); ++i)
        columns.append(fields.field(i).name());
    for (const QString& column : std::as_const(wanted)) {
        if (!columns.contains(column, Qt::CaseInsensitive)) // as the server matches column names
            return QStringLiteral("the table \"%1\" has no column \"%2\"").arg(options.table, column);
    }
    return QString();
}

QString UploadRefusal(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file is not there");
    if (info.fileName().startsWith(QLatin1Char('.')))
        return QStringLiteral("a hidden file is not uploaded");
    if (!FileExistsByDir(path))
        return QStringLiteral("not a regular file");
    return QString();
}

void RunUpload(Connection& connection, const UploadOptions& options, const QList<UploadItem>& items,
               TransferReport& report, TransferObserver& observer)
{
    const QString key = options.verify ? autoIncrementColumn(connection, options.table) : QString();
    QList<ColumnValue> others = options.values;
    if (!options.nameColumn.isEmpty())
        others.append({options.nameColumn, QByteArray()});
    for (const UploadItem& item : items) {
        const QString& path = item.path;
        if (observer.shouldStop()) {
            report.cancelled = true;
            break;
        }
        report.current = path;
        observer.moved(report);
        const auto fail = [&](const QString& reason) {
            const TransferFailure failure{path, reason};
            report.failures.append(failure);
            observer.failed(failure);
        };
        const auto skip = [&](const QString& reason) {
            ++report.skipped;
            report.skipReason = reason;
            if (options.dryRun)
                options.dryRun({path, item.name, 0, reason});
        };
        if (const QString refusal = UploadRefusal(path); !refusal.isEmpty()) {
            fail(refusal);
            continue;
        }
        const qint64 before = report.bytes;
        try {
            if (options.skipExisting && nameIsStored(connection, options, item.name)) {
                skip(QStringLiteral("its name is in \"%1\" already").arg(options.nameColumn));
                continue;
            }
            if (options.dryRun) {
                if (const qint64 bytes = QFileInfo(path).size(); bytes > 0)
                    options.dryRun({path, item.name, bytes, QString()});
                else
                    skip(QStringLiteral("the file is empty"));
                continue;
            }
            if (!options.nameColumn.isEmpty())
                others.last().value = item.name.toUtf8();
            SendProgress progress(QFileInfo(path).size(), report, observer);
            if (StoreFileAsBlob(connection, options.table, options.field, path, progress, others) ==
                StoreResult::SkippedEmpty) {
                report.skipReason.clear();
                ++report.skipped;
                continue;
            }
            ++report.rows;
            ++report.files;
            report.bytes = before + QFileInfo(path).size();
            if (options.verify) {
                if (storedHash(connection, options, key) == fileHash(path))
                    ++report.verified;
                else
                    fail(QStringLiteral("the stored value's SHA-256 differs from the file's (the row stays)"));
            }
        } catch (const Cancelled&) {
            report.bytes = before;
            report.cancelled = true;
            connection.abandon(); // the pieces sent so far never become a row
            break;
        } catch (const FileError& error) {
            report.bytes = before;
            fail(error.message());
        } catch (const DbError& error) {
            report.bytes = before;
            if (observer.shouldStop()) { // the stop cut the session off
                report.cancelled = true;
                // The server may finish storing a row whose statement it had: never "not stored".
                if (dynamic_cast<const StoreStatementFailed*>(&error))
                    fail(QStringLiteral("stopped while the server was storing the row: it may have been stored "
                                        "all the same"));
                break;
            }
            fail(error.message());
            if (!connection.isOpen())
                throw;
        }
    }
    observer.moved(report);
}

void RunUpload(Connection& connection, const UploadOptions& options, const QStringList& paths, TransferReport& report,
               TransferObserver& observer)
{
    QList<UploadItem> items;
    for (const QString& path : paths)
        items.append({path, QFileInfo(path).fileName()});
    RunUpload(connection, options, items, report, observer);
}
