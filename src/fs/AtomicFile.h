#pragma once

#include "fs/Descriptor.h"

#include <QString>
#include <sys/types.h>

// A file that appears under its name only when it is complete. It is written as an unnamed file
// in the target folder (O_TMPFILE) and linked under its name by commit(); where a file of that
// name is there already, or the file system has no unnamed files, it goes under a temporary name
// beside the final one and is renamed over it. Until commit() an older file of that name stays as
// it was; a file that is never committed leaves nothing behind. Failures throw FileError with the
// system's message.
//
// An older file of that name is treated as the user's: one the user may not write is a failure
// and stays untouched, and the new file takes over its permissions (and, when root writes it, its
// owner and group). A symbolic link at the name is written through to its target and stays a
// link, when the link is the user's own (a link of another user is refused). The folder is opened
// once and every step is taken on what was opened, so that a link swapped in meanwhile cannot
// send the write elsewhere.
//
// Where the folder takes no new file but the older file may be written, the older file is
// truncated and written in place: it keeps its inode, owner and links, but a failure halfway
// leaves it cut short (the failure is still reported).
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
    // The older file is being rewritten where it is: abandoning it now would leave it cut short.
    bool writesInPlace() const { return m_way == Way::InPlace; }

    // Tests take the path of file systems without unnamed files.
    static void setUnnamedFilesForTesting(bool allowed);

private:
    enum class Way { Unnamed, Named, InPlace, Done };

    [[noreturn]] void fail(const char* what);
    void openOlderFile();
    bool openUnnamed();
    bool openNamed();
    void takeOverOlderFile();
    void commitUnnamed();
    void commitNamed();

    QString m_path;
    Descriptor m_folder;
    QByteArray m_name;      // the final name in m_folder
    QByteArray m_temporary; // a temporary name in m_folder, while one is in use
    Descriptor m_file;
    Descriptor m_older; // the file this one replaces, open for writing, if any
    Way m_way = Way::Unnamed;
    int m_olderMode = -1;
    uid_t m_olderOwner = 0;
    gid_t m_olderGroup = 0;
};
