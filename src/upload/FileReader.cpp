/*
 * Opens a file, records its size and modification time from one fstat, and hands out its bytes
 * front to back through read, which loops until the count asked for arrives. requireUnchanged
 * checks the size and time again, so a caller can tell a file that changed while it was read.
 * Every failure throws FileError.
 */
#include "upload/FileReader.h"

#include "base/FileError.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileReader::FileReader(const QString& path) : m_path(path)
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
        throw FileError(QStringLiteral("Could not open \"%1\": %2").arg(path, reason));
    }
    // A file that is not regular, such as a pipe, counts as size 0, so left() starts at 0.
    m_size = S_ISREG(status.st_mode) ? qint64(status.st_size) : 0;
    m_changed = status.st_mtim;
}

void FileReader::requireUnchanged() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        throw FileError(QStringLiteral("Could not read \"%1\": %2").arg(m_path, qt_error_string(errno)));
    // Both parts of the time are compared, so a change within the same second still counts.
    if (qint64(status.st_size) != m_size || status.st_mtim.tv_sec != m_changed.tv_sec ||
        status.st_mtim.tv_nsec != m_changed.tv_nsec)
        throw FileError(QStringLiteral("Could not read \"%1\": the file changed while it was read").arg(m_path));
}

FileReader::~FileReader()
{
    ::close(m_fd);
}

void FileReader::read(char* buffer, qint64 count)
{
    while (count > 0) {
        // A read may return fewer bytes than asked: asking for 1024 and getting 600 leaves 424 for
        // the next pass.
        const ssize_t got = ::read(m_fd, buffer, size_t(count));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file came before count bytes did.
        if (got <= 0)
            throw FileError(
                QStringLiteral("Could not read \"%1\": %2")
                    .arg(m_path, got < 0 ? qt_error_string(errno) : QStringLiteral("the file got shorter")));
        buffer += got;
        count -= got;
        m_read += got;
    }
}
