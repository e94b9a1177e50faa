#pragma once

#include <QString>

// Asks the user for a folder, starting at the desktop folder; the empty text when the user cancels.
QString BrowseForFolder(const QString& title);

// folder + "/" + name, without doubling the "/" of the root folder.
QString JoinPath(const QString& folder, const QString& name);
