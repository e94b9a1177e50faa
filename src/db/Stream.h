#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

// Carries one value into a file. The value is not copied when it is written to the stream: the
// bytes written as a view go to disk from where they are, in one write, so no second copy of a
// large value is ever held.
class Stream {
public:
    static constexpr int TypeBinary = 1;
    static constexpr int SaveCreateNotExist = 1;
    static constexpr int SaveCreateOverWrite = 2;

    void setType(int type) { m_type = type; } // recorded only: a stream always carries bytes
    void open();
    // The bytes must stay where they are until saveToFile() has run.
    void write(QByteArrayView bytes);
    // The file appears under its name only when it is complete (fs/AtomicFile: an unnamed file
    // linked under the name at the end, or, in a folder that takes no new file, the old file
    // written in place). Throws DbError when the stream is not open, FileError for the file.
    //
    // keep, when given, is asked once the bytes are written, before the file is kept, and told
    // whether they went into the file in place (a folder that takes no new file): false leaves
    // the file as it was and saveToFile() returns false. A file written in place is changed
    // already, so it is kept whatever the answer.
    bool saveToFile(const QString& path, int option, const std::function<bool(bool inPlace)>& keep = {});
    void close();

private:
    bool m_open = false;
    int m_type = TypeBinary;
    QByteArrayView m_bytes;
};
