#include "fs/FolderWalk.h"

#include "base/TransferObserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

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
    if (!found.isEmpty() && recurse)
        AddSubFolders(found, true, observer);
    for (const QString& folder : std::as_const(found)) {
        yield(observer);
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern)
{
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    return QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}
