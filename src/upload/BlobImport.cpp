#include "upload/BlobImport.h"

#include "base/FileError.h"
#include "base/Progress.h"
#include "db/Connection.h"
#include "db/RecordSet.h"
#include "db/SqlName.h"

#include <QFile>
#include <algorithm>
#include <array>

namespace {

void readExactly(QFile& file, char* buffer, qint64 count)
{
    if (count > 0 && file.read(buffer, count) != count)
        throw FileError(QStringLiteral("Could not read \"%1\": %2")
                            .arg(file.fileName(), file.error() == QFile::NoError
                                                      ? QStringLiteral("the file got shorter")
                                                      : file.errorString()));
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
                            Progress& progress)
{
    RecordSet records;
    records.setCursorType(1);
    records.setLockType(3);
    records.open(QStringLiteral("Select ") + quoteName(field) + QStringLiteral(" FROM ") + quoteName(table),
                 connection);
    connection.refuseTruncation();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Could not open \"%1\": %2").arg(path, file.errorString()));
    const qint64 length = file.size();
    if (length == 0)
        return StoreResult::SkippedEmpty;

    records.addNew();
    const ChunkPlan plan = PlanChunks(length);
    std::array<char, ChunkSize> chunk;
    readExactly(file, chunk.data(), plan.remainder);
    records.field(0).appendChunk(chunk.data(), plan.remainder);

    progress.setMaximum(1);
    if (plan.barMaximum > 1)
        progress.setMaximum(plan.barMaximum);
    progress.setMinimum(0);
    progress.setValue(0);
    for (qint64 i = 1; i <= plan.wholeChunks; ++i) {
        readExactly(file, chunk.data(), ChunkSize);
        records.field(0).appendChunk(chunk.data(), ChunkSize);
        progress.yield();
        progress.setValue(i);
        progress.yield();
    }
    records.update();
    file.close();
    records.close();
    return StoreResult::Stored;
}
