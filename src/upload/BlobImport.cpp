#include "upload/BlobImport.h"

#include "base/TransferObserver.h"
#include "db/Connection.h"
#include "db/Statements.h"
#include "upload/FileReader.h"

#include <algorithm>

namespace {

// Appends the file's bytes to the new row's value in chunks of the sizes asked for. The file is
// read straight into the value's piece buffer, as much as it has room for (up to 1 MiB) at a
// time, and each chunk is appended where it lies: a chunk costs no copy and no system call.
class FileIntoValue {
public:
    FileIntoValue(FileReader& file, Field& value) : m_file(file), m_value(value) {}

    void appendChunk(qint64 size)
    {
        while (size > 0) {
            if (m_placed == 0) {
                const std::span<char> room = m_value.appendRoom();
                m_placed = std::min(qint64(room.size()), m_file.left());
                m_file.read(room.data(), m_placed);
                m_next = room.data();
            }
            const qint64 take = std::min(size, m_placed);
            m_value.appendChunk(m_next, take);
            m_next += take;
            m_placed -= take;
            size -= take;
        }
    }

private:
    FileReader& m_file;
    Field& m_value;
    const char* m_next = nullptr;
    qint64 m_placed = 0; // bytes read into the room and not yet appended
};

void yield(TransferObserver& observer)
{
    if (observer.shouldStop())
        throw Cancelled();
}

} // namespace

ChunkPlan PlanChunks(qint64 length)
{
    ChunkPlan plan;
    plan.remainder = length % ChunkSize;
    plan.wholeChunks = length / ChunkSize;
    plan.barMaximum = std::max<qint64>(plan.wholeChunks, 1);
    return plan;
}

StoreResult StoreFileAsBlob(Connection& connection, const QString& table, const QString& field, const QString& path,
                            TransferObserver& observer, const QList<ColumnValue>& others)
{
    RecordSet records;
    records.setCursorType(RecordSet::OpenKeyset);
    records.setLockType(RecordSet::LockOptimistic);
    records.open(Statements::selectValues(SqlName(table), SqlName(field)), connection);
    connection.prepareForStoring();

    FileReader file(path);
    const qint64 length = file.size();
    if (length == 0)
        return StoreResult::SkippedEmpty;

    records.addNew(others);
    FileIntoValue chunks(file, records.field(0));
    const ChunkPlan plan = PlanChunks(length);
    chunks.appendChunk(plan.remainder);

    observer.setMaximum(1);
    if (plan.barMaximum > 1)
        observer.setMaximum(plan.barMaximum);
    observer.setMinimum(0);
    observer.setValue(0);
    for (qint64 i = 1; i <= plan.wholeChunks; ++i) {
        chunks.appendChunk(ChunkSize);
        yield(observer);
        observer.setValue(i);
        yield(observer);
    }
    file.requireUnchanged(); // a row holds the file as it is, or nothing
    records.update();
    records.close();
    observer.stored(path);
    return StoreResult::Stored;
}
