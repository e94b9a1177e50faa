#pragma once

#include <QString>
#include <ctime>

// A file read front to back, in reads as large as the caller asks for: one open and one fstat a
// file (its size is taken then, once), one read a block. Failures throw FileError:
// "Could not open "<path>": <reason>" and "Could not read "<path>": <reason>".
class FileReader {
public:
    explicit FileReader(const QString& path);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    qint64 size() const { return m_size; }
    qint64 left() const { return m_size - m_read; }
    // The next count bytes of the file, into buffer.
    void read(char* buffer, qint64 count);
    // Raises when the file changed (its size or time of change) since it was opened: what was
    // read is then not the file as it is.
    void requireUnchanged() const;

private:
    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_read = 0;
    timespec m_changed{};
};
