#include "db/Stream.h"

#include "base/FileError.h"
#include "db/DbError.h"
#include "db/RecordSet.h"
#include "fs/AtomicFile.h"

#include <QFileInfo>
#include <vector>

namespace {
constexpr qint64 SavePieceSize = 1024 * 1024;
}

void Stream::open()
{
    if (m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    m_open = true;
    m_field = nullptr;
    m_bytes = {};
}

void Stream::write(const Field& field)
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_field = &field;
    m_bytes = {};
}

void Stream::write(QByteArrayView bytes)
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_field = nullptr;
    m_bytes = bytes;
}

void Stream::saveToFile(const QString& path, int option)
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    if (option != SaveCreateOverWrite && QFileInfo::exists(path))
        throw FileError(QStringLiteral("Write to file failed: \"%1\" exists already.").arg(path));

    AtomicFile file(path);
    file.write(m_bytes.data(), m_bytes.size());
    if (m_field) {
        std::vector<char> piece(size_t(std::min(SavePieceSize, std::max<qint64>(m_field->size(), 1))));
        qint64 offset = 0;
        for (;;) {
            const qint64 got = m_field->read(offset, piece.data(), qint64(piece.size()));
            if (got <= 0)
                break;
            file.write(piece.data(), got);
            offset += got;
        }
    }
    file.commit();
}

void Stream::close()
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
    m_open = false;
    m_field = nullptr;
    m_bytes = {};
}
