#pragma once

#include <QString>

class Connection;
class Progress;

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
// session refuses values the server would cut short or convert. Throws on any failure; the row
// is then not written and the file is closed.
StoreResult StoreFileAsBlob(Connection& connection, const QString& table, const QString& field, const QString& path,
                            Progress& progress);
