#include "BlobImport.h"

#include "ChunkReader.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

StoreResult StoreFileAsBlob(Connection& connection, const QString& table, const QString& field, const QString& path,
                            ImportProgress& progress)
{
    RecordSet records;
    records.setCursorType(1);
    records.setLockType(3);
    records.open(QStringLiteral("Select ") + quoteName(field) + QStringLiteral(" FROM ") + quoteName(table),
                 connection);

    ChunkReader file(path);
    const qint64 length = file.size();
    if (length == 0)
        return StoreResult::SkippedEmpty;

    records.addNew();
    Field& value = records.field(0);
    const qint64 wholeChunks = length / ChunkSize;
    const qint64 remainder = length % ChunkSize;
    value.appendChunk(file.next(remainder), remainder);

    progress.setMaximum(1);
    if (wholeChunks > 1)
        progress.setMaximum(wholeChunks);
    progress.setMinimum(0);
    progress.setValue(0);
    for (qint64 i = 1; i <= wholeChunks; ++i) {
        value.appendChunk(file.next(ChunkSize), ChunkSize);
        progress.yield();
        progress.setValue(i);
        progress.yield();
    }
    records.update();
    records.close();
    return StoreResult::Stored;
}
