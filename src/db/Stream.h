#pragma once

#include <QByteArrayView>
#include <QString>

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
    // The file appears under its name only when it is complete: it is written under a temporary
    // name in the same folder and renamed over the final name at the end. Throws DbError.
    void saveToFile(const QString& path, int option);
    void close();

private:
    bool m_open = false;
    int m_type = TypeBinary;
    QByteArrayView m_bytes;
};
