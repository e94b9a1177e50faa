#include "ChunkReader.h"

#include "db/DbError.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The block goes back here when a file is done and serves the next file of the thread: a fresh
// block for each file cost the allocator a round of fresh pages, 256 page faults a file.
std::unique_ptr<char[]>& spareBlock()
{
    thread_local std::unique_ptr<char[]> block;
    return block;
}
} // namespace

ChunkReader::ChunkReader(const QString& path) : m_path(path)
{
    // The reasons are worded as QFile words them.
    const QByteArray name = QFile::encodeName(path);
    do
        m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (m_fd < 0 && errno == EINTR);
    struct stat status {};
    QString reason;
    if (m_fd < 0)
        reason = qt_error_string(errno);
    else if (::fstat(m_fd, &status) != 0)
        reason = qt_error_string(errno);
    else if (S_ISDIR(status.st_mode))
        reason = QStringLiteral("file to open is a directory");
    if (!reason.isEmpty()) {
        if (m_fd >= 0)
            ::close(m_fd);
        throw DbError(QStringLiteral("Could not open \"%1\": %2").arg(path, reason));
    }
    m_size = S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
    m_unread = m_size;
}

ChunkReader::~ChunkReader()
{
    ::close(m_fd);
    if (m_block)
        spareBlock() = std::move(m_block);
}

void ChunkReader::failRead(int error) const
{
    throw DbError(QStringLiteral("Could not read \"%1\": %2")
                      .arg(m_path, error ? qt_error_string(error) : QStringLiteral("the file got shorter")));
}

const char* ChunkReader::next(qint64 count)
{
    if (m_end - m_begin < count)
        refill(count);
    const char* chunk = m_block.get() + m_begin;
    m_begin += count;
    return chunk;
}

void ChunkReader::refill(qint64 wanted)
{
    if (wanted > m_end - m_begin + m_unread)
        failRead(0);
    if (!m_block) {
        m_block = std::move(spareBlock());
        if (!m_block)
            m_block = std::make_unique_for_overwrite<char[]>(size_t(BlockSize));
    }
    // A chunk that straddles two blocks: its first bytes move to the front.
    std::memmove(m_block.get(), m_block.get() + m_begin, size_t(m_end - m_begin));
    m_end -= m_begin;
    m_begin = 0;
    while (m_end < wanted) {
        const ssize_t got = ::read(m_fd, m_block.get() + m_end, size_t(std::min(BlockSize - m_end, m_unread)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            failRead(got < 0 ? errno : 0);
        m_end += got;
        m_unread -= got;
    }
}
