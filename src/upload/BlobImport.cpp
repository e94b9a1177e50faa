#include "BlobImport.h"

#include "FileReader.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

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

} // namespace

StoreResult StoreFileAsBlob(Connection& connection, const QString& table, const QString& field, const QString& path,
                            ImportProgress& progress)
{
    RecordSet records;
    records.setCursorType(1);
    records.setLockType(3);
    records.open(QStringLiteral("Select ") + quoteName(field) + QStringLiteral(" FROM ") + quoteName(table),
                 connection);

    FileReader file(path);
    const qint64 length = file.size();
    if (length == 0)
        return StoreResult::SkippedEmpty;

    records.addNew();
    FileIntoValue chunks(file, records.field(0));
    const qint64 wholeChunks = length / ChunkSize;
    const qint64 remainder = length % ChunkSize;
    chunks.appendChunk(remainder);

    progress.setMaximum(1);
    if (wholeChunks > 1)
        progress.setMaximum(wholeChunks);
    progress.setMinimum(0);
    progress.setValue(0);
    for (qint64 i = 1; i <= wholeChunks; ++i) {
        chunks.appendChunk(ChunkSize);
        progress.yield();
        progress.setValue(i);
        progress.yield();
    }
    records.update();
    records.close();
    return StoreResult::Stored;
}
