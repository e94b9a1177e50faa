#pragma once

#include <QString>

// A file that appears under its name only when it is complete. It is written as an unnamed file
// in the target folder (O_TMPFILE) and linked under its name by commit(); where a file of that
// name is there already, or the file system has no unnamed files, it goes under a temporary name
// beside the final one and is renamed over it. Until commit() an older file of that name stays as
// it was; a file that is never committed leaves nothing behind. Failures throw FileError with the
// system's message.
//
// An older file of that name is treated as the user's: one the user may not write is a failure
// and stays untouched, the new file takes over its permissions, and a symbolic link at the name
// is written through to its target and stays a link, when the link is the user's own (a link of
// another user is refused).
//
// There is no fsync: like other download tools we leave flushing to the system, which keeps
// thousands of small files fast.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const char* data, qint64 size);
    void commit();

    // Tests take the path of file systems without unnamed files.
    static void setUnnamedFilesForTesting(bool allowed);

private:
    [[noreturn]] void fail(const char* what);
    void checkOlderFile();
    bool openUnnamed();
    void openNamed();
    void commitUnnamed();

    QString m_path;
    QByteArray m_final;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_unnamed = false;
    int m_olderMode = -1; // the permissions of the file this one replaces, if any
};
