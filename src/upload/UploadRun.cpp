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

QByteArray storedHash(Connection& connection, const UploadOptions& options, const QString& key)
{
    RecordSet row =
        connection.execute(Statements::insertedHash(SqlName(options.table), SqlName(options.field), SqlName(key)));
    const QByteArray hash = row.eof() || row.field(0).isNull() ? QByteArray() : row.field(0).value().toLower();
    row.close();
    return hash;
}

} // namespace

QStringList FolderUploadFiles(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer)
{
    QStringList folders{folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')};
    if (recurse)
        AddSubFolders(folders, true, observer);
    QStringList paths;
    for (const QString& each : std::as_const(folders)) {
        for (const QString& name : ListFolderFiles(each, pattern)) {
            if (!name.startsWith(QLatin1Char('~')) && !name.startsWith(QLatin1Char('.')))
                paths.append(each + name);
        }
    }
    return paths;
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

void RunUpload(Connection& connection, const UploadOptions& options, const QStringList& paths, TransferReport& report,
               TransferObserver& observer)
{
    const QString key = options.verify ? autoIncrementColumn(connection, options.table) : QString();
    for (const QString& path : paths) {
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
        if (const QString refusal = UploadRefusal(path); !refusal.isEmpty()) {
            fail(refusal);
            continue;
        }
        const qint64 before = report.bytes;
        try {
            SendProgress progress(QFileInfo(path).size(), report, observer);
            if (StoreFileAsBlob(connection, options.table, options.field, path, progress) ==
                StoreResult::SkippedEmpty) {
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
