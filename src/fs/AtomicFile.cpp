#include "fs/AtomicFile.h"

#include "base/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool unnamedFilesAllowed = true;

// The file a name leads to: a symbolic link is followed to its target, which need not exist yet.
// Only the user's own links are followed: a link that someone else put into a folder both may
// write would otherwise let them aim the user's download at any file the user may write.
QByteArray followLinks(QByteArray path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat link {};
        if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return path;
        if (link.st_uid != ::geteuid()) {
            errno = EPERM;
            return QByteArray();
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.constData(), target, sizeof target);
        if (length < 0)
            return path; // not a link
        QByteArray next(target, length);
        if (!next.startsWith('/'))
            next = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path()) + '/' + next;
        path = next;
    }
    errno = ELOOP;
    return QByteArray();
}

} // namespace

void AtomicFile::setUnnamedFilesForTesting(bool allowed)
{
    unnamedFilesAllowed = allowed;
}

AtomicFile::AtomicFile(QString path) : m_path(std::move(path))
{
    // A file-size limit must fail the write, so that it is reported, not end the program.
    static const bool sizeSignalIgnored = [] { return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)sizeSignalIgnored;
    if (m_path.contains(QChar(0))) {
        errno = EINVAL;
        fail("create");
    }
    m_final = QFile::encodeName(m_path);
    // A new name, the common case, costs one system call here; only a name that is there
    // already is followed through its links and checked.
    struct stat there {};
    if (::lstat(m_final.constData(), &there) == 0) {
        if (S_ISLNK(there.st_mode))
            m_final = followLinks(m_final);
        if (m_final.isEmpty())
            fail("create");
        checkOlderFile();
    }
    if (!openUnnamed())
        openNamed();
}

void AtomicFile::checkOlderFile()
{
    struct stat older {};
    if (::stat(m_final.constData(), &older) != 0 || !S_ISREG(older.st_mode))
        return;
    // Opening for writing, without truncating, asks the system whether this user may replace it.
    const int probe = ::open(m_final.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (probe < 0)
        fail("write");
    ::close(probe);
    m_olderMode = int(older.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
    if (m_fd < 0)
        return;
    ::close(m_fd); // an unnamed file vanishes with its descriptor
    if (!m_unnamed)
        ::unlink(m_temporary.constData());
}

bool AtomicFile::openUnnamed()
{
#ifdef O_TMPFILE
    if (!unnamedFilesAllowed)
        return false;
    // The folder of the final name, cut from the encoded name: a file costs no QFileInfo.
    const qsizetype slash = m_final.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_final.left(slash);
    m_fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    m_unnamed = m_fd >= 0;
#endif
    return m_unnamed;
}

void AtomicFile::openNamed()
{
    // A stale temporary name left by a crash is skipped over.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = m_final + ".part" + QByteArray::number(getpid()) + "-" + QByteArray::number(attempt);
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
        fail("create");
}

void AtomicFile::fail(const char* what)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw FileError(QStringLiteral("Could not %1 \"%2\": %3").arg(QLatin1String(what), m_path, reason));
}

void AtomicFile::write(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("write");
        }
        data += written;
        size -= written;
    }
}

void AtomicFile::commitUnnamed()
{
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, m_final.constData(), AT_SYMLINK_FOLLOW) == 0)
        return;
    if (errno != EEXIST)
        fail("write");
    // Replacing an older file: give the new one a temporary name, then rename it over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = m_final + ".part" + QByteArray::number(getpid()) + "-" + QByteArray::number(attempt);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, m_temporary.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_unnamed = false;
            return;
        }
        if (errno != EEXIST)
            fail("write");
    }
    fail("write");
}

void AtomicFile::commit()
{
    if (m_olderMode >= 0 && ::fchmod(m_fd, mode_t(m_olderMode)) != 0)
        fail("write");
    if (m_unnamed) {
        commitUnnamed();
        if (m_unnamed) { // linked under its final name: done
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_temporary.constData(), m_final.constData()) != 0) {
        const int saved = errno;
        ::unlink(m_temporary.constData());
        errno = saved;
        fail("write");
    }
}
