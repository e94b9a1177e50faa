#include "upload/UploadSession.h"

#include "base/FileError.h"
#include "db/BatchInsert.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "db/StatementCache.h"
#include "db/Statements.h"
#include "db/TableFacts.h"
#include "upload/BlobImport.h"
#include "upload/FileReader.h"
#include "upload/UploadShared.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <sys/socket.h>
#include <utility>

namespace {

constexpr qint64 SmallestBudget = 64 * 1024;
constexpr qint64 LargestBudget = 16 * 1024 * 1024;
// A thousand small files in one statement: over a distant link the round trips of each batch,
// not the bytes, are what small files cost.
constexpr int MostRows = 1024;
constexpr int MostParameters = 65535;    // what a prepared statement can have
constexpr size_t MostShapes = 16;        // batch statements kept prepared a session
constexpr qint64 ParameterOverhead = 16; // a parameter's type and length in the packet that runs the statement

const QString MayBeStored =
    QStringLiteral("stopped while the server was storing the row: it may have been stored all the same");

// A file that goes alone, as the window stores it: its bar moves the run's byte count, its stop
// questions go to the run, and its being stored is told only once the row is lasting.
class AloneProgress : public TransferObserver {
public:
    AloneProgress(qint64 length, UploadShared& run) : m_plan(PlanChunks(length)), m_run(run) {}
    void setValue(qint64 chunks) override { add(m_plan.remainder + chunks * ChunkSize - m_added); }
    bool shouldStop() override { return m_run.shouldStop(); }
    // Takes back the bytes counted so far: the file is counted whole when stored, or not at all.
    void undo() { add(-m_added); }

private:
    void add(qint64 bytes)
    {
        const auto held = m_run.lock();
        m_added += bytes;
        m_run.report.bytes += bytes;
        m_run.observer.moved(m_run.report);
    }
    ChunkPlan m_plan;
    UploadShared& m_run;
    qint64 m_added = 0;
};

// A row stored whose hash the server could not be asked for (a stop cuts the session off, too).
QString unverifiedReason(const DbError& error)
{
    return QStringLiteral("stored, but could not be verified (the row stays): ") + error.message();
}

// Why a row failed; one whose session was lost while the server made it lasting may be stored.
QString lostReason(const DbError& error, bool wasStoring)
{
    if (wasStoring && error.sessionLost())
        return error.message() + QStringLiteral(": the session was lost while the server was storing the row, which "
                                                "may have been stored all the same");
    return error.message();
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw FileError(QStringLiteral("Could not read \"%1\" again to verify it: %2").arg(path, file.errorString()));
    return hash.result().toHex();
}

} // namespace

UploadSession::UploadSession(Connection& connection, UploadShared& run, const QString& key)
    : m_connection(connection), m_run(run), m_key(key)
{}

UploadSession::~UploadSession() = default;

void UploadSession::prepare()
{
    const UploadOptions& options = m_run.options;
    m_socket = m_connection.socket();
    const TableFacts facts = LearnTableFacts(m_connection, options.table);
    m_transactions = facts.transactions;
    if (m_transactions && m_key.isEmpty())
        m_key = facts.autoIncrement;
    // Without RETURNING a batch's keys could only be guessed: its files then go one by one.
    m_batches = m_transactions && (m_key.isEmpty() || HasInsertReturning(m_connection));
    m_budget = std::clamp(facts.packetLimit / 2, SmallestBudget, LargestBudget);
    const int columns = int(options.values.size()) + (options.nameColumn.isEmpty() ? 1 : 2);
    m_rowLimit = int(std::min<qsizetype>({MostRows, MostParameters / columns, m_run.share()}));
    m_rowValueBytes = columns * ParameterOverhead;
    for (const ColumnValue& value : options.values)
        m_rowValueBytes += value.value.size();
    if (const auto statements = m_connection.statements().lock())
        m_piece = statements->longDataPiece();
    m_piece = std::max<qint64>(m_piece, 1024);
    // A row is lasting only once committed, so that a stop or a failure leaves nothing half done.
    m_connection.prepareForStoring(m_transactions ? "autocommit = 0" : nullptr);
}

void UploadSession::run()
{
    UploadItem item;
    while (!m_stopped) {
        if (m_run.shouldStop()) {
            m_run.cancelled();
            return; // the files gathered are not stored
        }
        if (m_batchRows >= m_rowLimit) { // sent before taking more, which the other sessions may have
            flush();
            continue;
        }
        if (!m_run.take(item))
            break;
        {
            const auto held = m_run.lock();
            m_run.report.current = item.path;
            m_run.observer.moved(m_run.report);
        }
        if (const QString refusal = UploadRefusal(item.path); !refusal.isEmpty()) {
            note({item, 0, Pending::Refused, refusal});
            continue;
        }
        const qint64 bytes = QFileInfo(item.path).size();
        const qint64 cost = rowCost(item, bytes);
        if (!m_batches || cost > smallFileLimit()) {
            flush(); // the files before it go first
            if (!m_stopped && !storeAlone(item))
                return;
            continue;
        }
        if (bytes == 0) {
            note({item, 0, Pending::Skipped});
            continue;
        }
        if (m_batchBytes + cost > m_budget)
            flush();
        m_batch.append({item, bytes});
        m_batchBytes += cost;
        ++m_batchRows;
    }
    if (!m_stopped)
        flush();
}

void UploadSession::note(const Pending& entry)
{
    if (m_batch.isEmpty())
        tell(entry);
    else
        m_batch.append(entry);
}

void UploadSession::tell(const Pending& entry)
{
    if (entry.what == Pending::Refused)
        m_run.failed(entry.item.path, entry.reason);
    else
        m_run.skipped(entry.item.path, entry.reason);
}

void UploadSession::restore()
{
    if (!m_transactions || m_cut || m_stopped)
        return;
    try {
        RunCommand(m_connection, "SET autocommit = 1");
    } catch (const DbError&) {
        // A session that failed is of no further use to anyone.
    }
}

void UploadSession::flush()
{
    QList<Pending> entries = std::exchange(m_batch, {});
    m_batchBytes = 0;
    m_batchRows = 0;
    if (entries.isEmpty())
        return;
    QList<Pending> files;
    bool tried = false; // a batch was sent, and its transaction is to be rolled back
    try {
        if (m_run.options.skipExisting)
            markStoredNames(entries);
        for (const Pending& entry : std::as_const(entries))
            if (entry.what == Pending::Store)
                files.append(entry);
        if (files.size() > 1) {
            tried = true;
            const Stored rows = storeBatch(files);
            qsizetype row = 0;
            for (const Pending& entry : std::as_const(entries)) {
                if (entry.what != Pending::Store) {
                    tell(entry);
                    continue;
                }
                const qint64 key = rows.keys.value(row++);
                reportStored(entry.item.path, entry.bytes, key, rows.hashes.value(key), rows.unverified);
            }
            return;
        }
    } catch (const Cancelled&) {
        m_stopped = true;
        m_run.cancelled();
        m_connection.abandon(); // the pieces sent so far never become rows
        return;
    } catch (const FileError&) {
        // Told below, for the file it concerns.
    } catch (const DbError& error) {
        const bool wasStoring = m_storing.exchange(false);
        if (m_run.shouldStop()) { // the stop cut the session off
            m_stopped = true;
            m_run.cancelled();
            if (wasStoring) // the server may have committed all the same: never "not stored"
                for (const Pending& file : std::as_const(files))
                    m_run.failed(file.item.path, MayBeStored);
            return;
        }
        if (error.sessionLost()) { // no file of the batch could be stored alone either
            m_stopped = true;
            for (const Pending& entry : std::as_const(entries)) {
                if (entry.what != Pending::Store)
                    tell(entry);
                else
                    m_run.failed(entry.item.path, lostReason(error, wasStoring));
            }
            throw;
        }
    }
    if (tried)
        rollback();
    for (const Pending& entry : std::as_const(entries)) {
        if (entry.what != Pending::Store)
            tell(entry);
        else if (!storeAlone(entry.item))
            return;
    }
}

UploadSession::Stored UploadSession::storeBatch(const QList<Pending>& files)
{
    const UploadOptions& options = m_run.options;
    BatchInsert& insert = shape(int(files.size()));
    QByteArrayList others;
    for (const Pending& file : files) {
        for (const ColumnValue& value : options.values)
            others.append(value.value);
        if (!options.nameColumn.isEmpty())
            others.append(file.item.name.toUtf8());
    }
    insert.start(others);
    m_buffer.resize(qsizetype(m_piece));
    for (int row = 0; row < files.size(); ++row) {
        if (m_run.shouldStop())
            throw Cancelled();
        FileReader file(files[row].item.path);
        if (file.size() != files[row].bytes || file.size() == 0)
            throw FileError(QStringLiteral("\"%1\" changed while it was read").arg(files[row].item.path));
        while (file.left() > 0) {
            const qint64 take = std::min(file.left(), m_piece);
            file.read(m_buffer.data(), take);
            insert.sendPiece(row, m_buffer.constData(), take);
        }
        file.requireUnchanged(); // a row holds the file as it is, or nothing
    }
    Stored rows;
    rows.keys = insert.execute();
    const QList<qint64>& keys = rows.keys;
    if (!m_key.isEmpty() && keys.size() != files.size())
        throw DbError(QStringLiteral("The server told %1 new keys for %2 rows.").arg(keys.size()).arg(files.size()));
    commit();
    if (options.verify) {
        try {
            QByteArrayList parameters;
            for (const qint64 key : keys)
                parameters.append(QByteArray::number(key));
            RecordSet hashes;
            hashes.open(Statements::hashesOfKeys(SqlName(options.table), SqlName(options.field), SqlName(m_key),
                                                 int(keys.size())),
                        m_connection, parameters);
            for (; !hashes.eof(); hashes.moveNext())
                rows.hashes.insert(hashes.field(0).value().toLongLong(),
                                   hashes.field(1).isNull() ? QByteArray() : hashes.field(1).value().toLower());
        } catch (const DbError& error) {
            rows.unverified = unverifiedReason(error); // the rows are stored: they are not tried again
        }
    }
    return rows;
}

// The file goes as long data, in packets of its own, but the other values of every row of a batch
// go in the one packet that runs it: they count too, so that it stays below the packet limit.
qint64 UploadSession::rowCost(const UploadItem& item, qint64 bytes) const
{
    const qint64 name = m_run.options.nameColumn.isEmpty() ? 0 : item.name.toUtf8().size();
    return bytes + m_rowValueBytes + name;
}

bool UploadSession::storeAlone(const UploadItem& item)
{
    if (m_run.shouldStop()) {
        m_stopped = true;
        m_run.cancelled();
        return false;
    }
    const UploadOptions& options = m_run.options;
    {
        const auto held = m_run.lock();
        m_run.report.current = item.path;
        m_run.observer.moved(m_run.report);
    }
    if (const QString refusal = UploadRefusal(item.path); !refusal.isEmpty()) {
        m_run.failed(item.path, refusal);
        return true;
    }
    const qint64 bytes = QFileInfo(item.path).size();
    AloneProgress progress(bytes, m_run);
    try {
        if (options.skipExisting && nameIsStored(item.name)) {
            m_run.skipped(item.path, nameStoredReason());
            return true;
        }
        QList<ColumnValue> others = options.values;
        if (!options.nameColumn.isEmpty())
            others.append({options.nameColumn, item.name.toUtf8()});
        {
            const std::lock_guard held(m_phase);
            m_storing = !m_transactions; // without a transaction the INSERT itself makes the row lasting
        }
        const StoreResult result =
            StoreFileAsBlob(m_connection, options.table, options.field, item.path, progress, others);
        m_storing = false;
        progress.undo();
        if (result == StoreResult::SkippedEmpty) {
            m_run.skipped(item.path);
            return true;
        }
        const qint64 key = LastInsertId(m_connection); // read before any other statement
        if (m_transactions)
            commit();
        QByteArray hash;
        QString unverified;
        if (options.verify) {
            try {
                RecordSet row = m_connection.execute(
                    Statements::insertedHash(SqlName(options.table), SqlName(options.field), SqlName(m_key)));
                hash = row.eof() || row.field(0).isNull() ? QByteArray() : row.field(0).value().toLower();
            } catch (const DbError& error) {
                unverified = unverifiedReason(error); // the row is stored: it is not tried again
            }
        }
        reportStored(item.path, bytes, key, hash, unverified);
    } catch (const Cancelled&) {
        m_storing = false;
        progress.undo();
        m_stopped = true;
        m_run.cancelled();
        m_connection.abandon(); // the pieces sent so far never become a row
        return false;
    } catch (const FileError& error) {
        m_storing = false;
        progress.undo();
        rollback();
        m_run.failed(item.path, error.message());
    } catch (const DbError& error) {
        const bool wasStoring = m_storing.exchange(false);
        progress.undo();
        if (m_run.shouldStop()) { // the stop cut the session off
            m_stopped = true;
            m_run.cancelled();
            // The server may finish storing a row whose statement it had: never "not stored".
            const bool mayBeStored =
                m_transactions ? wasStoring : dynamic_cast<const StoreStatementFailed*>(&error) != nullptr;
            if (mayBeStored)
                m_run.failed(item.path, MayBeStored);
            return false;
        }
        rollback();
        m_run.failed(item.path, lostReason(error, wasStoring));
        if (!m_connection.isOpen() || error.sessionLost())
            throw;
    }
    return true;
}

void UploadSession::commit()
{
    {
        const std::lock_guard held(m_phase);
        if (m_cut || m_run.shouldStop()) // stopped before the rows were lasting: they are dropped
            throw Cancelled();
        m_storing = true;
    }
    RunCommand(m_connection, "COMMIT");
    m_storing = false;
}

bool UploadSession::cutOff(bool force)
{
    const std::lock_guard held(m_phase);
    if (m_cut || (m_storing && !force) || m_socket < 0)
        return m_cut;
    ::shutdown(m_socket, SHUT_RDWR);
    m_cut = true;
    return true;
}

void UploadSession::rollback()
{
    if (!m_transactions)
        return;
    try {
        RunCommand(m_connection, "ROLLBACK");
    } catch (const DbError&) {
        // A session that cannot roll back is gone, and its transaction with it.
    }
}

void UploadSession::reportStored(const QString& path, qint64 bytes, qint64 key, const QByteArray& storedHash,
                                 const QString& unverified)
{
    const bool verify = m_run.options.verify;
    QString problem = unverified;
    if (verify && problem.isEmpty()) {
        try {
            if (storedHash != fileHash(path))
                problem = QStringLiteral("the stored value's SHA-256 differs from the file's (the row stays)");
        } catch (const FileError& error) {
            problem = error.message();
        }
    }
    const auto held = m_run.lock();
    TransferReport& report = m_run.report;
    report.current = path;
    ++report.rows;
    ++report.files;
    report.bytes += bytes;
    report.key = key;
    m_run.observer.stored(path);
    if (verify && problem.isEmpty()) {
        ++report.verified;
    } else if (verify) {
        const TransferFailure failure{path, problem};
        report.failures.append(failure);
        m_run.observer.failed(failure);
    }
    m_run.observer.moved(report);
}

QString UploadSession::nameStoredReason() const
{
    return QStringLiteral("its name is in \"%1\" already").arg(m_run.options.nameColumn);
}

bool UploadSession::nameIsStored(const QString& name)
{
    return NameIsStored(m_connection, m_run.options, name);
}

// Marks skipped the files whose names are in the name column already, all looked up in one
// statement.
void UploadSession::markStoredNames(QList<Pending>& entries)
{
    const UploadOptions& options = m_run.options;
    QByteArrayList names;
    for (const Pending& entry : std::as_const(entries))
        if (entry.what == Pending::Store)
            names.append(entry.item.name.toUtf8());
    if (names.isEmpty())
        return;
    QSet<QByteArray> stored;
    RecordSet found;
    found.open(Statements::valuesAmong(SqlName(options.table), SqlName(options.nameColumn), int(names.size())),
               m_connection, names);
    for (; !found.eof(); found.moveNext()) {
        if (!found.field(0).isNull()) // the collation may find more: only the same bytes count
            stored.insert(found.field(0).value());
    }
    found.close();
    for (Pending& entry : entries)
        if (entry.what == Pending::Store && stored.contains(entry.item.name.toUtf8())) {
            entry.what = Pending::Skipped;
            entry.reason = nameStoredReason();
        }
}

BatchInsert& UploadSession::shape(int rows)
{
    if (auto found = m_shapes.find(rows); found != m_shapes.end())
        return *found->second;
    if (m_shapes.size() >= MostShapes) // an odd size now and then: keep the full batch's only
        std::erase_if(m_shapes, [this](const auto& each) { return each.first != m_rowLimit; });
    const UploadOptions& options = m_run.options;
    QStringList others;
    for (const ColumnValue& value : options.values)
        others.append(value.column);
    if (!options.nameColumn.isEmpty())
        others.append(options.nameColumn);
    auto insert = std::make_unique<BatchInsert>(m_connection, options.table, options.field, others, rows, m_key);
    BatchInsert& made = *insert;
    m_shapes.emplace(rows, std::move(insert));
    return made;
}

bool NameIsStored(Connection& connection, const UploadOptions& options, const QString& name)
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
