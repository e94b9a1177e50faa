#include "base/PathChecks.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool FileExistsByDir(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QFileInfo info(path);
    return info.isFile() && !info.fileName().startsWith(QLatin1Char('.'));
}

bool IsFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString DesktopFolderPath()
{
    // The folder the system names (xdg-user-dirs); a minimal system may never have made it, and a
    // download into a missing folder would fail, so the home folder stands in.
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!IsFolder(desktop))
        desktop = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    while (desktop.endsWith(QLatin1Char('/')))
        desktop.chop(1);
    return desktop + QLatin1Char('/');
}

namespace {
QString folderForTesting;
}

QString ApplicationFolder()
{
    return folderForTesting.isEmpty() ? QCoreApplication::applicationDirPath() : folderForTesting;
}

void setApplicationFolderForTesting(const QString& folder)
{
    folderForTesting = folder;
}
