#include "fs/BrowseForFolder.h"

#include "base/Dialogs.h"

QString BrowseForFolder(const QString& title)
{
    return dialogs().folder(title);
}

QString JoinPath(const QString& folder, const QString& name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
