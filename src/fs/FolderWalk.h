#pragma once

#include <QStringList>

class TransferObserver;

// The folder walk behind "Add All Files In Folder".

// Extends folders (each ending in "/") with their subfolders, level by level: the folders it held,
// then all their direct subfolders grouped by parent, then the next level. Hidden folders and
// folders behind symbolic links are not walked (a link may lead back up the tree); names that
// the file system's encoding cannot represent are skipped with everything below them. Asks the
// observer whether to stop once per folder and once per entry (a window lets its events run
// there); throws Cancelled when it says so.
void AddSubFolders(QStringList& folders, bool recurse, TransferObserver& observer);

// The names (without folder) of the files in folder that match the wildcard pattern, hidden files
// included, in name order. "*.*" matches every name, as it always has.
QStringList ListFolderFiles(const QString& folder, const QString& pattern);

// The entries of folder whose names the file system's encoding cannot represent (not valid UTF-8,
// say), shown as well as they can be: the listings above leave them out, so a caller that must
// not lose a file silently names these. Hidden names and names beginning with "~" are left out as
// above; subfolders, ending in "/", only when withFolders.
QStringList UnrepresentableNames(const QString& folder, bool withFolders);
