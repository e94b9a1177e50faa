/*
 * Runs a command-line download of one binary column into files, on one session or shared out over
 * several. RunDownload prepares the statement to learn the field's type before any row is read,
 * then makes the folder. It then hands the rows to SaveRows, with CommandLinePaths naming each
 * file. With jobs or parts it goes through runNumbered instead, which builds one numbered
 * statement per session and runs them all through SaveRowsAtOnce. There every session names its
 * files through one CommandLinePaths guarded by a mutex.
 */
#include "download/DownloadRun.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/MoreSessions.h"
#include "db/RecordSet.h"
#include "db/RowReader.h"
#include "db/SqlName.h"
#include "db/Statements.h"
#include "db/Stream.h"
#include "download/BlobExport.h"
#include "download/ContentKind.h"
#include "download/DownloadFolder.h"
#include "download/ExportNames.h"
#include "download/NumberedPaths.h"
#include "download/NumberedRows.h"
#include "download/ParallelRows.h"
#include "download/SaveRows.h"
#include "download/TableKey.h"

#include <array>
#include <memory>
#include <mutex>

namespace {

// The command line's names: numbered or taken from a column, ending in the extension given, the
// one told from the value, or nothing.
class CommandLinePaths : public RowPaths {
public:
    CommandLinePaths(const DownloadOptions& options, int nameColumn)
        : m_numbered(options.folder, options.prefix, dotted(options.extension), options.pad),
          m_names(options.prefix, options.pad), m_folder(options.folder + QLatin1Char('/')),
          m_end(dotted(options.extension)), m_sniff(options.sniff), m_nameColumn(nameColumn)
    {
        // Each kind's extension is built once, indexed by the enum's value, so naming a row builds
        // no extension string.
        for (size_t kind = 0; kind < m_sniffedEnds.size(); ++kind)
            m_sniffedEnds[kind] = dotted(QString(ExtensionOf(ContentKind(kind))));
    }

    void check() const override { m_numbered.check(); }

    const QString& at(const RowReader& row, qint64 number) override
    {
        // The value is in hand already: only its first bytes are looked at.
        const QString& end = m_sniff ? m_sniffedEnds[size_t(SniffContent(row.value(0)))] : m_end;
        // Without a name column, the reused NumberedPaths string comes back. With one, the name is
        // built into m_path, which each call overwrites, so the reference holds only until the
        // next call.
        if (m_nameColumn < 0)
            return m_numbered.at(number, end);
        m_path = m_folder + m_names.fromValue(row.value(m_nameColumn), row.isNull(m_nameColumn), number, end);
        return m_path;
    }

private:
    static QString dotted(const QString& extension)
    {
        return extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    }

    NumberedPaths m_numbered;
    ExportNames m_names;
    QString m_folder;
    QString m_end;
    // One entry per kind; Other is the last kind, so its value plus one is the count.
    std::array<QString, size_t(ContentKind::Other) + 1> m_sniffedEnds;
    bool m_sniff;
    int m_nameColumn; // -1: the names are numbers
    QString m_path;
};

// One session's view of paths that all sessions share, so that a name taken from a column is used
// once in the whole run.
class SharedPaths : public RowPaths {
public:
    SharedPaths(RowPaths& paths, std::mutex& lock) : m_paths(paths), m_lock(lock) {}
    void check() const override { m_paths.check(); }
    const QString& at(const RowReader& row, qint64 number) override
    {
        const std::lock_guard lock(m_lock);
        // The name is copied under the lock because the shared string is overwritten by the next
        // session's call; this session then uses its own copy after the lock is released.
        m_path = m_paths.at(row, number);
        return m_path;
    }

private:
    RowPaths& m_paths;
    std::mutex& m_lock;
    QString m_path;
};

RowRules commandLineRules(const DownloadOptions& options)
{
    RowRules rules;
    rules.stopAtFirstFailure = false;
    // The hash, when asked for, is the statement's second column, right after the value.
    rules.hashColumn = options.verify ? 1 : -1;
    rules.skipExisting = options.skipExisting;
    rules.dryRun = options.dryRun;
    return rules;
}

// The name column comes after the value and its hash.
int nameColumn(const DownloadOptions& options)
{
    // With verify and a name column, the columns are value, hash and name, so the name is column
    // 2.
    return options.nameFrom.isEmpty() ? -1 : options.verify ? 2 : 1;
}

bool runNumbered(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferObserver& observer, int& typeOut)
{
    const TableKey key = PrimaryKeyOf(connection, options.table);
    if (const QString problem = KeyProblem(key, options.table, QStringLiteral("a download shared out"));
        !problem.isEmpty())
        throw DbError(problem);
    // A jobs value of 0 or less still runs one session.
    const int jobs = std::max(options.jobs, 1);
    RecordSet records;
    // Job 0's statement is opened here only to learn the value's type, and it is closed after the
    // shares have run.
    records.open(NumberedStatement(options, key, 0, jobs), connection); // prepares only
    typeOut = records.field(0).type();
    if (!FieldType::isBinary(typeOut))
        return false;
    if (!options.dryRun)
        MakeDownloadFolder(options.folder);
    std::vector<std::unique_ptr<Connection>> sessions;
    try {
        // A DbError raised while a stop is asked for is swallowed, and the run ends cancelled just
        // below.
        sessions = OpenSessionsLike(connection, jobs - 1);
    } catch (const DbError&) {
        if (!observer.shouldStop())
            throw;
    }
    if (observer.shouldStop()) { // stopped while logging in
        report.cancelled = true;
        return true;
    }
    CommandLinePaths paths(options, nameColumn(options));
    std::mutex naming;
    // Each SharedPaths is held by unique_ptr, so the pointers stored in shares stay valid as the
    // vector grows.
    std::vector<std::unique_ptr<SharedPaths>> sharedPaths;
    std::vector<RowShare> shares;
    for (int job = 0; job < jobs; ++job) {
        sharedPaths.push_back(std::make_unique<SharedPaths>(paths, naming));
        // Job 0 uses the caller's connection; job k uses the k'th session opened, which sits at
        // index k - 1.
        Connection* session = job == 0 ? &connection : sessions[size_t(job - 1)].get();
        shares.push_back({session, NumberedStatement(options, key, job, jobs), sharedPaths.back().get()});
    }
    RowRules rules = commandLineRules(options);
    // The row number is the statement's last column: with verify and a name column, the columns
    // are value, hash, name and number, so it is column 3.
    rules.numberColumn = 1 + (options.verify ? 1 : 0) + (options.nameFrom.isEmpty() ? 0 : 1);
    SaveRowsAtOnce(shares, rules, report, observer);
    records.close();
    return true;
}

} // namespace

QString DownloadStatement(const DownloadOptions& options)
{
    return Statements::selectValues(SqlName(options.table), SqlName(options.field), options.verify,
                                    SqlName(options.nameFrom), options.where, SqlName(options.orderBy),
                                    options.descending);
}

bool RunDownload(Connection& connection, const DownloadOptions& options, TransferReport& report,
                 TransferObserver& observer, int& typeOut)
{
    // Parts alone, with jobs 1, also goes numbered, so that each row keeps its rank in the whole
    // selection.
    if (options.jobs > 1 || options.parts > 0)
        return runNumbered(connection, options, report, observer, typeOut);
    const QString sql = DownloadStatement(options);
    RecordSet records;
    records.open(sql, connection); // prepares only: the type is known before any row is read
    typeOut = records.field(0).type();
    if (!FieldType::isBinary(typeOut))
        return false;
    if (!options.dryRun)
        MakeDownloadFolder(options.folder);
    Stream stream;
    stream.setType(Stream::TypeBinary);
    CommandLinePaths paths(options, nameColumn(options));
    SaveRows(connection, sql, stream, paths, commandLineRules(options), report, observer);
    records.close();
    return true;
}
