#include "fs/AtomicFile.h"

#include "base/FileError.h"
#include "fs/OwnLinks.h"

#include <QFile>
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

// The folder refuses a new file to this user, as opposed to a file system that cannot make one.
bool refusedByFolder(int error)
{
    return error == EACCES || error == EPERM;
}

// A name beside the final one while the file is written. It is cut to fit the system's limit, so
// that any name that could be made once can also be replaced.
QByteArray temporaryName(const QByteArray& name, int attempt)
{
    const QByteArray suffix = ".part" + QByteArray::number(getpid()) + "-" + QByteArray::number(attempt);
    return name.left(NAME_MAX - suffix.size()) + suffix;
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
    FilePlace place = followOwnLinks(QFile::encodeName(m_path));
    if (!place.folder.valid())
        fail("create");
    m_folder = std::move(place.folder);
    m_name = place.name;
    openOlderFile();
    if (openUnnamed() || openNamed()) {
        m_older.reset(); // only its owner and permissions are needed from here on
        return;
    }
    if (!refusedByFolder(errno) || !m_older.valid())
        fail("create");
    takeOverOlderFile();
}

void AtomicFile::openOlderFile()
{
    struct stat older {};
    if (::fstatat(m_folder.get(), m_name.constData(), &older, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(older.st_mode))
        return;
    // Opening for writing, without truncating, asks the system whether this user may replace it.
    // Not following a link keeps one swapped in since from being opened instead.
    m_older = Descriptor(
        ::openat(m_folder.get(), m_name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!m_older.valid()) {
        if (errno == ENOENT)
            return; // gone meanwhile: a new file after all
        fail("write");
    }
    if (::fstat(m_older.get(), &older) != 0)
        fail("write");
    if (!S_ISREG(older.st_mode)) {
        m_older.reset();
        return;
    }
    m_olderMode = int(older.st_mode & 07777);
    m_olderOwner = older.st_uid;
    m_olderGroup = older.st_gid;
}

AtomicFile::~AtomicFile()
{
    m_file.reset(); // an unnamed file vanishes with its descriptor
    if (m_way == Way::Named)
        ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
}

bool AtomicFile::openUnnamed()
{
#ifdef O_TMPFILE
    if (!unnamedFilesAllowed)
        return false;
    m_file = Descriptor(::openat(m_folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    m_way = Way::Unnamed;
    return m_file.valid();
#else
    return false;
#endif
}

bool AtomicFile::openNamed()
{
    // A stale temporary name left by a crash is skipped over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName(m_name, attempt);
        m_file = Descriptor(
            ::openat(m_folder.get(), m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_file.valid()) {
            m_way = Way::Named;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

void AtomicFile::takeOverOlderFile()
{
    if (::ftruncate(m_older.get(), 0) != 0)
        fail("write");
    m_file = std::move(m_older);
    m_way = Way::InPlace;
}

void AtomicFile::fail(const char* what)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    throw FileError(QStringLiteral("Could not %1 \"%2\": %3").arg(QLatin1String(what), m_path, reason));
}

void AtomicFile::write(const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_file.get(), data, size_t(size));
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
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_file.get());
    if (::linkat(AT_FDCWD, self, m_folder.get(), m_name.constData(), AT_SYMLINK_FOLLOW) == 0) {
        m_file.reset();
        m_way = Way::Done;
        return;
    }
    if (errno != EEXIST)
        fail("write");
    // Replacing an older file: give the new one a temporary name, then rename it over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName(m_name, attempt);
        if (::linkat(AT_FDCWD, self, m_folder.get(), m_temporary.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_way = Way::Named;
            commitNamed();
            return;
        }
        if (errno != EEXIST)
            fail("write");
    }
    fail("write");
}

void AtomicFile::commitNamed()
{
    // Renamed within the opened folder: whatever is at the name now, a link too, is replaced.
    const int fd = m_file.release();
    if (::close(fd) != 0 ||
        ::renameat(m_folder.get(), m_temporary.constData(), m_folder.get(), m_name.constData()) != 0) {
        const int saved = errno;
        ::unlinkat(m_folder.get(), m_temporary.constData(), 0);
        m_way = Way::Done;
        errno = saved;
        fail("write");
    }
    m_way = Way::Done;
}

void AtomicFile::commit()
{
    if (m_way == Way::InPlace) {
        m_way = Way::Done;
        if (::close(m_file.release()) != 0)
            fail("write");
        return;
    }
    if (m_olderMode >= 0) {
        // Root writing into a user's folder must not leave root's files there; the owner goes
        // first, since changing it clears the set-id bits.
        if (::geteuid() == 0 && ::fchown(m_file.get(), m_olderOwner, m_olderGroup) != 0)
            fail("write");
        if (::fchmod(m_file.get(), mode_t(m_olderMode)) != 0)
            fail("write");
    }
    if (m_way == Way::Unnamed)
        commitUnnamed();
    else
        commitNamed();
}
