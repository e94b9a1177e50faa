/*
 * Fills the upload list from two sources. The first is the files picked in a multi-select dialog.
 * The second is every file with a typed extension in a chosen folder and its subfolders. Each way
 * asks through dialogs(), stops quietly when a dialog gives back nothing, and adds paths one by
 * one through UploadList::addPath. The folder walk sets the window pointer to busy. It also lets
 * the window keep working through WindowProgress while the subfolders are gathered.
 */
#include "windows/FileQueueing.h"

#include "base/AppInfo.h"
#include "base/Dialogs.h"
#include "base/ErrorReport.h"
#include "base/PathChecks.h"
#include "fs/BrowseForFolder.h"
#include "fs/FolderWalk.h"
#include "widgets/WindowPointer.h"
#include "widgets/WindowProgress.h"
#include "windows/UploadList.h"

namespace {

// The first filter is the one offered first; the second lets the user pick any file at all.
const QStringList FileFilters{
    QStringLiteral("All Pictures (*.emf *.wmf *.jpg *.jpeg *.jfif *.jpe *.png *.bmp *.dib *.rle *.bmz *.gif *.gfa "
                   "*.emz *.wmz *.pcz *.tif *.tiff *.cgm *.eps *.pct *.pict *.wpg)"),
    QStringLiteral("All Files (*)"),
};

} // namespace

void AddChosenFiles(UploadList& list)
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton3_Click")));
    QStringList chosen;
    guard.step(112, [&] {
        chosen = dialogs().openFiles(QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"), FileFilters,
                                     DesktopFolderPath());
    });
    // An empty selection means the dialog was cancelled.
    if (!guard.test(114, [&] { return !chosen.isEmpty(); }))
        return;
    // One file is added by its own step; each of several by the step of the loop.
    if (chosen.size() == 1) {
        guard.step(122, [&] { list.addPath(chosen.constFirst()); });
        return;
    }
    for (const QString& path : std::as_const(chosen))
        guard.step(140, [&] { list.addPath(path); });
}

void AddFolderFiles(UploadList& list, WindowPointer& pointer)
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton4_Click")));
    QString extension;
    guard.step(100, [&] {
        // The default answer "*" makes the pattern "*.*" below.
        extension = dialogs().input(QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
                                        QStringLiteral("(* for all files, txt for all txt files, doc for all doc "
                                                       "files, etc.)"),
                                    AppInfo::Title, QStringLiteral("*"));
    });
    if (!guard.test(102, [&] { return !extension.isEmpty(); }))
        return;
    QString chosen;
    guard.step(104, [&] { chosen = BrowseForFolder(QStringLiteral("Please select folder:")); });
    // A cancelled folder dialog leaves the pointer as it was, because the busy pointer is set only
    // after this check.
    if (!guard.test(106, [&] { return !chosen.isEmpty(); }))
        return;
    guard.step(112, [&] { pointer.set(WindowPointer::Busy); });
    QStringList folders;
    // The chosen folder is the first entry; the walk then adds its subfolders to the same list.
    guard.step(114, [&] { folders.append(JoinPath(chosen, QString())); });
    guard.step(116, [&] {
        WindowProgress progress;
        AddSubFolders(folders, true, progress);
    });
    for (const QString& folder : std::as_const(folders)) {
        QStringList names;
        // The typed extension becomes the pattern: "txt" gives "*.txt".
        guard.step(122, [&] { names = ListFolderFiles(folder, QStringLiteral("*.") + extension); });
        for (const QString& name : std::as_const(names)) {
            // A name beginning with "~" is skipped and not added to the list.
            if (!name.startsWith(QLatin1Char('~')))
                guard.step(132, [&] { list.addPath(JoinPath(folder, name)); });
        }
    }
    guard.step(136, [&] { pointer.set(WindowPointer::Arrow); });
}
