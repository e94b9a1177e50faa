/*
 * Asks for a folder through the shared dialogs, starting at the desktop, and joins folder and file
 * names.
 */
#include "fs/BrowseForFolder.h"

#include "base/Dialogs.h"
#include "base/PathChecks.h"

QString BrowseForFolder(const QString& title)
{
    return dialogs().folder(title, DesktopFolderPath());
}

QString JoinPath(const QString& folder, const QString& name)
{
    // A folder of "/" gives "/name", not "//name".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
