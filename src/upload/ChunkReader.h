#pragma once

#include <QString>
#include <memory>

// Reads a file front to back in large blocks and hands it out in chunks cut from them: a chunk
// costs no system call, a block one read, the whole file one open and one fstat (its size is
// taken then, once). Failures throw DbError: "Could not open "<path>": <reason>" and
// "Could not read "<path>": <reason>".
class ChunkReader {
public:
    static constexpr qint64 BlockSize = 1024 * 1024;

    explicit ChunkReader(const QString& path);
    ~ChunkReader();
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    qint64 size() const { return m_size; }
    // The next count bytes of the file (count at most BlockSize), valid until the next call.
    const char* next(qint64 count);

private:
    [[noreturn]] void failRead(int error) const;
    void refill(qint64 wanted);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_unread = 0; // bytes of the file not yet in the block
    std::unique_ptr<char[]> m_block; // BlockSize bytes, taken when the first chunk is read
    qint64 m_begin = 0; // the bytes of the block not yet handed out: [m_begin, m_end)
    qint64 m_end = 0;
};
