#include "fs/FolderWalk.h"

#include "base/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool representable(const QString& name)
{
    return QFile::decodeName(QFile::encodeName(name)) == name;
}

} // namespace

void AddSubFolders(QStringList& folders, bool recurse, Progress& progress)
{
    QStringList found;
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        progress.yield();
        for (const QString& name : names) {
            progress.yield();
            if (!representable(name))
                continue;
            const QFileInfo info(folder + name);
            if (info.isDir() && !info.isSymLink())
                found.append(folder + name + QLatin1Char('/'));
        }
    }
    if (!found.isEmpty() && recurse)
        AddSubFolders(found, true, progress);
    for (const QString& folder : std::as_const(found)) {
        progress.yield();
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern)
{
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    return QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}
