#include "AtomicFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

AtomicFile::AtomicFile(QString path) : m_path(std::move(path)), m_final(QFile::encodeName(m_path))
{
    if (!openUnnamed())
        openNamed();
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
    throw std::runtime_error(
        QStringLiteral("Could not %1 \"%2\": %3").arg(QLatin1String(what), m_path, reason).toStdString());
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
