#include "fs/FolderWalk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool representable(const QString& name)
{
    return QFile::decodeName(QFile::encodeName(name)) == name;
}

void yieldToWindows()
{
    QCoreApplication::processEvents();
}

} // namespace

void AddSubFolders(QStringList& folders, bool recurse)
{
    QStringList found;
    for (const QString& folder : std::as_const(folders)) {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        yieldToWindows();
        for (const QString& name : names) {
            yieldToWindows();
            if (!representable(name))
                continue;
            const QFileInfo info(folder + name);
            if (info.isDir() && !info.isSymLink())
                found.append(folder + name + QLatin1Char('/'));
        }
    }
    if (!found.isEmpty() && recurse)
        AddSubFolders(found, true);
    for (const QString& folder : std::as_const(found)) {
        yieldToWindows();
        folders.append(folder);
    }
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern)
{
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    return QDir(folder).entryList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}
