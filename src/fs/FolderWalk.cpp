/*
 * Walks folders for an upload: it lists subfolders level by level, lists the files that match a
 * pattern, and separately reads raw directory entries to name those whose bytes do not survive
 * decoding. The first two go through QDir, which hands back decoded names; the third uses readdir
 * and stat on the undecoded bytes. AddSubFolders and its helper yield share the observer, asked
 * between steps so that a long walk can be stopped.
 */
#include "fs/FolderWalk.h"

#include "base/TransferObserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// A name whose encoded bytes decode back to something else would name a different entry on disk.
bool representable(const QString& name)
{
    return QFile::decodeName(QFile::encodeName(name)) == name;
}

void yield(TransferObserver& observer)
{
    if (observer.shouldStop())
        throw Cancelled();
}

} // namespace

void AddSubFolders(QStringList& folders, bool recurse, TransferObserver& observer)
{
    QStringList found;
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        yield(observer);
        for (const QString& name : names) {
            yield(observer);
            if (!representable(name))
                continue;
            const QFileInfo info(folder + name);
            if (info.isDir() && !info.isSymLink())
                found.append(folder + name + QLatin1Char('/'));
        }
    }
    // Deeper levels are added to found first, so found ends up with this level's subfolders and
    // then each deeper level before they are appended.
    if (!found.isEmpty() && recurse)
        AddSubFolders(found, true, observer);
    for (const QString& folder : std::as_const(found)) {
        yield(observer);
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern)
{
    // QDir would read "*.*" as names with a dot only.
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    return QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

QStringList UnrepresentableNames(const QString& folder, bool withFolders)
{
    QStringList names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || name.startsWith('~') || QFile::encodeName(QFile::decodeName(name)) == name)
            continue;
        // A link to a file is a file to upload; a link to a folder is never walked.
        struct stat target {};
        struct stat own {};
        // A dangling link fails the first stat and is left out.
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &target, 0) != 0 ||
            ::fstatat(::dirfd(dir.get()), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(target.st_mode))
            names.append(QFile::decodeName(name));
        else if (withFolders && S_ISDIR(own.st_mode))
            names.append(QFile::decodeName(name) + QLatin1Char('/'));
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}
