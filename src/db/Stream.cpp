/*
 * Stream moves through open, write, saveToFile and close, and every call except open needs the
 * stream to be open. write() only records a view of the caller's bytes. saveToFile() passes that
 * view to AtomicFile, which decides whether the file is kept.
 */
#include "db/Stream.h"

#include "base/FileError.h"
#include "db/DbError.h"
#include "fs/AtomicFile.h"

#include <QFileInfo>

void Stream::open()
{
    if (m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    m_open = true;
    // Clearing the view on open means bytes from an earlier use can never be saved by mistake.
    m_bytes = {};
}

void Stream::write(QByteArrayView bytes)
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_bytes = bytes;
}

bool Stream::saveToFile(const QString& path, int option, const std::function<bool(bool inPlace)>& keep)
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    // Any option other than SaveCreateOverWrite refuses an existing path, and the check comes
    // before anything is written.
    if (option != SaveCreateOverWrite && QFileInfo::exists(path))
        throw FileError(QStringLiteral("Write to file failed: \"%1\" exists already.").arg(path));

    AtomicFile file(path);
    file.write(m_bytes.data(), m_bytes.size());
    // The result is false only when keep says no and the file was not written in place; a file
    // written in place is committed whatever keep answers.
    if (keep && !keep(file.writesInPlace()) && !file.writesInPlace())
        return false; // the unnamed file goes with `file`
    file.commit();
    return true;
}

void Stream::close()
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_open = false;
    m_bytes = {};
}
