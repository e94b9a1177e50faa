#pragma once

#include "fs/Descriptor.h"

#include <QByteArray>

// Where a file name leads when only the user's own symbolic links are followed. A link that
// someone else put into a folder both may write would otherwise let them aim the user's write at
// any file the user may write.
//
// Every step is taken on what was opened (the folder by descriptor, each name without following
// it), never on a name looked at earlier: a link swapped in meanwhile is seen as what it is.
struct FilePlace {
    Descriptor folder; // the opened folder that holds the file
    QByteArray name;   // the file's name in it; the file need not exist
};

// The folder part of path is opened as given, links and all: it is the folder the user chose.
// A link at the last name is followed only when it is the user's own; the names inside its target
// follow the user's links and root's (the system's), as the path the user's link names.
// Fails with an invalid folder and errno set: EPERM for another user's link, ELOOP for too many.
FilePlace followOwnLinks(const QByteArray& path);
