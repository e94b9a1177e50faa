#pragma once

#include "db/RecordSet.h"

#include <QString>

class Connection;
class TransferObserver;

constexpr qint64 ChunkSize = 10240;

enum class StoreResult { Stored, SkippedEmpty };

// How a file of the given length goes in: the remainder of the length divided by the chunk size
// first, then the whole chunks; the progress bar runs from 0 to barMaximum.
struct ChunkPlan {
    qint64 remainder = 0;
    qint64 wholeChunks = 0;
    qint64 barMaximum = 1;
};
ChunkPlan PlanChunks(qint64 length);

// Adds one row to the table whose field receives the file's bytes, sent in chunks: the remainder
// of the length divided by 10240 first, then the whole chunks. An empty file adds no row. The
// session refuses values the server would cut short or convert. The observer's bar counts the
// whole chunks; it is asked whether to stop before and after each move of the bar, and a stop
// throws Cancelled there. Throws on any failure; the row is then not written (drop the session to
// drop the pieces sent) and the file is closed. The other columns given get their values in the
// same row.
StoreResult StoreFileAsBlob(Connection& connection, const QString& table, const QString& field, const QString& path,
                            TransferObserver& observer, const QList<ColumnValue>& others = {});
