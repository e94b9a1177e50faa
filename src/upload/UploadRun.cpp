/*
 * Turns paths and folders into upload items, checks the table's columns and each file's
 * eligibility, and runs the upload. A dry run plans each file on the first session alone. A real
 * run gives each session a thread over one UploadShared queue: every thread prepares, all meet at
 * a latch, then each runs. The calling thread waits for them, polls for a stop and cuts off
 * sessions once one is asked for. After joining, each session is restored, the final report is
 * sent and the first failure is rethrown.
 */
#include "upload/UploadRun.h"

#include "base/FileError.h"
#include "base/PathChecks.h"
#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "db/Statements.h"
#include "fs/FolderWalk.h"
#include "upload/UploadSession.h"
#include "upload/UploadShared.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

QString autoIncrementColumn(Connection& connection, const QString& table)
{
    // Only the first row's first field is read, and a table without the column throws before any
    // thread starts.
    RecordSet columns = connection.execute(Statements::autoIncrementColumn(SqlName(table)));
    if (columns.eof())
        throw DbError(QStringLiteral("Cannot verify: the table \"%1\" has no AUTO_INCREMENT column to find "
                                     "each new row by. Nothing was stored.")
                          .arg(table));
    return QString::fromUtf8(columns.field(0).value());
}

} // namespace

namespace {

// The files of a folder with their names below it.
QList<UploadItem> folderItems(const QString& folder, const QString& pattern, bool recurse, TransferObserver& observer)
{
    // With "/data", the folder becomes "/data/", and "/data/x" is named "x". A file in a subfolder
    // is named by the part of its folder after top plus its file name.
    const QString top = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    QStringList folders{top};
    if (recurse)
        AddSubFolders(folders, true, observer);
    QList<UploadItem> items;
    for (const QString& each : std::as_const(folders)) {
        for (const QString& name : ListFolderFiles(each, pattern)) {
            // Names beginning with "~" or "." are left out in every folder walked.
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
        // A link to a folder is taken as one path and is not walked.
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
    // With no column wanted, the table is not queried at all.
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
    // The checks run in order, so a missing hidden file is reported as not there.
    if (!info.exists())
        return QStringLiteral("the file is not there");
    if (info.fileName().startsWith(QLatin1Char('.')))
        return QStringLiteral("a hidden file is not uploaded");
    if (!FileExistsByDir(path))
        return QStringLiteral("not a regular file");
    return QString();
}

namespace {

// What a dry run would do with each file, in order, on the one session: nothing is stored.
void planUpload(Connection& connection, const UploadOptions& options, const QList<UploadItem>& items,
                TransferReport& report, TransferObserver& observer)
{
    for (const UploadItem& item : items) {
        const QString& path = item.path;
        // A stop ends the plan before the next file; the files left are not reported.
        if (observer.shouldStop()) {
            report.cancelled = true;
            break;
        }
        report.current = path;
        observer.moved(report);
        // A skipped file reaches dryRun with 0 bytes and the reason.
        const auto skip = [&](const QString& reason) {
            ++report.skipped;
            report.skipReason = reason;
            options.dryRun({path, item.name, 0, reason});
        };
        // A refused file counts as a failure, not as skipped.
        if (const QString refusal = UploadRefusal(path); !refusal.isEmpty()) {
            const TransferFailure failure{path, refusal};
            report.failures.append(failure);
            observer.failed(failure);
            continue;
        }
        try {
            if (options.skipExisting && NameIsStored(connection, options, item.name)) {
                skip(QStringLiteral("its name is in \"%1\" already").arg(options.nameColumn));
                continue;
            }
            // A zero-byte file is planned as skipped, as an empty file makes no row when stored.
            if (const qint64 bytes = QFileInfo(path).size(); bytes > 0)
                options.dryRun({path, item.name, bytes, QString()});
            else
                skip(QStringLiteral("the file is empty"));
        } catch (const DbError& error) {
            if (observer.shouldStop()) { // the stop cut the session off
                report.cancelled = true;
                break;
            }
            const TransferFailure failure{path, error.message()};
            report.failures.append(failure);
            observer.failed(failure);
            // A closed session ends the plan by rethrowing; otherwise the next file goes on.
            if (!connection.isOpen())
                throw;
        }
    }
    // The last move tells the observer the final report.
    observer.moved(report);
}

// How often the run looks for a stop while its sessions work, and how long a session making rows
// lasting is given to end by itself before it is cut off all the same.
constexpr auto StopPoll = std::chrono::milliseconds(100);
// While a session is storing, it is cut off only once this much time has passed since the stop was
// first seen.
constexpr auto StoringGrace = std::chrono::milliseconds(500);

} // namespace

void RunUpload(const QList<Connection*>& sessions, const UploadOptions& options, const QList<UploadItem>& items,
               TransferReport& report, TransferObserver& observer)
{
    Connection& first = *sessions.value(0);
    // A dry run uses only the first session and starts no thread.
    if (options.dryRun) {
        planUpload(first, options, items, report, observer);
        return;
    }
    // The key column is found once, on the first session, before any worker exists, so a table
    // without one stores nothing.
    const QString key = options.verify ? autoIncrementColumn(first, options.table) : QString();
    UploadShared shared(options, items, int(sessions.size()), report, observer);
    std::vector<std::unique_ptr<UploadSession>> workers;
    for (Connection* session : sessions)
        workers.push_back(std::make_unique<UploadSession>(*session, shared, key));

    std::mutex doneMutex;
    std::condition_variable doneChanged;
    // Each flag is written and read only under doneMutex.
    std::vector<char> done(workers.size(), 0);
    std::exception_ptr fatal;
    // Every session learns its table at once (the round trips overlap), and none stores a file
    // before all could.
    std::latch prepared(std::ssize(workers));
    // Any failed prepare sets this; it is read after the latch, so no session runs when one
    // failed.
    std::atomic<bool> unprepared = false;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < workers.size(); ++i) {
        threads.emplace_back([&, i] {
            // The stop signals stay with the thread that watches for them.
            sigset_t blocked;
            // Every signal is blocked in the workers, so the stop signals reach the calling
            // thread.
            sigfillset(&blocked);
            pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
            std::exception_ptr failure;
            try {
                workers[i]->prepare();
            } catch (...) {
                failure = std::current_exception();
                unprepared = true;
            }
            // No thread passes until every session has prepared or failed.
            prepared.arrive_and_wait();
            try {
                if (!unprepared)
                    workers[i]->run();
            } catch (...) {
                failure = std::current_exception();
                // One session's failure stops the others from taking further files.
                shared.end(); // no session takes another file
            }
            const std::lock_guard held(doneMutex);
            // Only the first failure is kept and later ones are dropped.
            if (failure && !fatal)
                fatal = failure;
            done[i] = 1;
            doneChanged.notify_all();
        });
    }

    // A stop reaches every session within a second: between pieces each session sees it itself,
    // and one waiting on the server is cut off.
    {
        std::unique_lock held(doneMutex);
        std::optional<std::chrono::steady_clock::time_point> stopped;
        const auto allDone = [&] { return std::all_of(done.begin(), done.end(), [](char d) { return d != 0; }); };
        // The wait returns when every flag is set; otherwise it wakes every 100 ms to look for a
        // stop.
        while (!doneChanged.wait_for(held, StopPoll, allDone)) {
            if (!stopped && shared.shouldStop())
                stopped = std::chrono::steady_clock::now();
            if (!stopped)
                continue;
            // A stop at 0 ms: the polls before 500 ms cut off only sessions not storing a row, and
            // from 500 ms on every session left is cut off.
            const bool force = std::chrono::steady_clock::now() - *stopped >= StoringGrace;
            for (size_t i = 0; i < workers.size(); ++i)
                if (!done[i])
                    workers[i]->cutOff(force);
        }
    }
    // Every thread has set its flag, so these joins return promptly.
    for (std::thread& thread : threads)
        thread.join();
    // Restoring waits until no thread uses its session.
    for (const auto& worker : workers)
        worker->restore();
    {
        // The final move is made under the shared lock, as every other observer call is.
        const auto held = shared.lock();
        observer.moved(report);
    }
    // The failure is rethrown only after the report was delivered.
    if (fatal)
        std::rethrow_exception(fatal);
}

void RunUpload(Connection& connection, const UploadOptions& options, const QList<UploadItem>& items,
               TransferReport& report, TransferObserver& observer)
{
    // The single session goes in a one-element list.
    RunUpload(QList<Connection*>{&connection}, options, items, report, observer);
}

void RunUpload(Connection& connection, const UploadOptions& options, const QStringList& paths, TransferReport& report,
               TransferObserver& observer)
{
    QList<UploadItem> items;
    for (const QString& path : paths)
        items.append({path, QFileInfo(path).fileName()});
    RunUpload(connection, options, items, report, observer);
}
