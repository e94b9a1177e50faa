#pragma once

#include <QString>

// Small tests on paths, shared by the windows. None of them raises.

// The path names something that exists (a file or a folder).
bool FileExists(const QString& path);

// The path names an ordinary file that a folder listing shows: not hidden (no leading "."),
// not a folder, not a socket, device or pipe.
bool FileExistsByDir(const QString& path);

// The path names a folder.
bool IsFolder(const QString& path);

// The user's desktop folder, or the home folder when there is no desktop folder, with exactly one
// trailing "/". The default download folder and where the folder and file dialogs start.
QString DesktopFolderPath();

// The folder of the program file, without a trailing "/". The skin, the hand cursor and the
// start-up pictures are found there; tests put a folder of their own in its place.
QString ApplicationFolder();
void setApplicationFolderForTesting(const QString& folder);
