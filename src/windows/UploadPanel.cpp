/*
 * Builds the Upload frame and runs uploads. Files are queued in an UploadList, List4 lists the
 * tables, and clicking a table fills List3 with its fields. Start Uploading stores each queued
 * path through StoreFileAsBlob over one connection. The two long-running handlers each do their
 * work only when their RunGuard reports entered on a flag owned by the panel. Each step of the
 * upload is a numbered call through a Guard that carries the location Form2/PushButton7_Click.
 */
#include "windows/UploadPanel.h"

#include "base/Dialogs.h"
#include "base/ErrorReport.h"
#include "base/PathChecks.h"
#include "base/RunGuard.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "upload/BlobImport.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/NameList.h"
#include "widgets/Twips.h"
#include "widgets/WindowPointer.h"
#include "widgets/WindowProgress.h"
#include "windows/FieldListing.h"
#include "windows/FileQueueing.h"
#include "windows/UploadList.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <limits>

namespace {

// The progress bar counts chunks; a bar holds an int, which covers files of 20 TiB.
class BarProgress : public WindowProgress {
public:
    // Passes WindowProgress's 64-bit values to a bar that holds only an int.
    explicit BarProgress(QProgressBar* bar) : m_bar(bar) {}
    void setMaximum(qint64 value) override { m_bar->setMaximum(clamp(value)); }
    void setMinimum(qint64 value) override { m_bar->setMinimum(clamp(value)); }
    void setValue(qint64 value) override { m_bar->setValue(clamp(value)); }

private:
    // Values above INT_MAX are capped: 3000000000 becomes 2147483647. Values below are passed
    // through unchanged.
    static int clamp(qint64 value) { return int(std::min<qint64>(value, std::numeric_limits<int>::max())); }
    QProgressBar* m_bar;
};

} // namespace

// The login is held as a function and called at each use, so a login changed after construction is
// picked up on the next action. The pointer is held by reference, so the WindowPointer must
// outlive the panel.
UploadPanel::UploadPanel(QWidget* parent, std::function<LoginValues()> login, WindowPointer& pointer, QProgressBar* bar)
    : QGroupBox(QStringLiteral("Upload"), parent), m_login(std::move(login)), m_pointer(pointer), m_bar(bar)
{
    setObjectName(QStringLiteral("Frame2"));
    Twips::place(this, 120, 120, 5730, 6730);
    auto* files = Frame3 = makeFrame(this, "Frame3", QStringLiteral("Select files to upload"), 165, 345, 5415, 2775);
    ListView1 = new UploadList(files);
    Twips::place(ListView1, 240, 360, 4935, 1215);
    PushButton3 = makeButton(files, "PushButton3", QStringLiteral("Add Images or Other File(s)"), 240, 1680, 4935);
    PushButton4 = makeButton(files, "PushButton4", QStringLiteral("Add All Files In Folder"), 240, 2160, 4935);

    auto* target = Frame4 =
        makeFrame(this, "Frame4", QStringLiteral("Select table and field to upload to"), 165, 3240, 5415, 2775);
    makeLabel(target, "Label4", QStringLiteral(" Tables:"), 240, 360, 1695);
    List4 = makeNameList(target, "List4", 240, 720, 2370, 1860);
    makeLabel(target, "Label5", QStringLiteral(" Blob/Image Field:"), 2760, 360, 2295);
    List3 = makeNameList(target, "List3", 2760, 720, 2370, 1860);
    PushButton7 = makeButton(this, "PushButton7", QStringLiteral("Start Uploading"), 120, 6150, 5415);

    connect(List4, &NameList::entryClicked, this, &UploadPanel::List4_Click);
    connect(PushButton3, &QPushButton::clicked, this, &UploadPanel::PushButton3_Click);
    connect(PushButton4, &QPushButton::clicked, this, &UploadPanel::PushButton4_Click);
    connect(PushButton7, &QPushButton::clicked, this, &UploadPanel::PushButton7_Click);
}

QList<QWidget*> UploadPanel::tabFields() const
{
    return {ListView1, List3, List4};
}

QList<QWidget*> UploadPanel::tabButtons() const
{
    return {PushButton3, PushButton4};
}

QWidget* UploadPanel::startButton() const
{
    return PushButton7;
}

QList<QWidget*> UploadPanel::handSurfaces() const
{
    return {PushButton3, PushButton4, PushButton7};
}

QList<QWidget*> UploadPanel::arrowSurfaces()
{
    return {this, Frame3, Frame4, ListView1};
}

void UploadPanel::List4_Click()
{
    // Fills List3 with the fields of the table selected in List4, using the login as it is at the
    // moment of the click.
    ListFieldsOfSelectedTable(*List4, *List3, m_login(), m_pointer, true, QStringLiteral("List4_Click"));
}

void UploadPanel::PushButton3_Click()
{
    AddChosenFiles(*ListView1);
}

void UploadPanel::PushButton4_Click()
{
    // m_addingFolder is a separate flag from m_uploading, so adding a folder and uploading are
    // each checked only against themselves.
    const RunGuard run(m_addingFolder);
    if (run.entered())
        AddFolderFiles(*ListView1, m_pointer);
}

void UploadPanel::PushButton7_Click()
{
    const RunGuard run(m_uploading);
    if (run.entered())
        startUpload();
}

void UploadPanel::startUpload()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton7_Click")));
    Connection connection;
    // The file count is checked before the field selection, so an empty list with no field
    // selected only reports "No files added.".
    if (!guard.test(102, [&] { return ListView1->entryCount() > 0; })) {
        guard.step(140, [] { showMessage(QStringLiteral("No files added.")); });
        return;
    }
    // An index of -1 means no field is selected. The method returns before any connection is
    // opened.
    if (!guard.test(104, [&] { return List3->selectedIndex() != -1; })) {
        guard.step(138, [] { showMessage(QStringLiteral("Please select blob field.")); });
        return;
    }
    guard.step(106, [] { QCoreApplication::processEvents(); });
    // The busy pointer is set before connecting. Every path after this point reaches the reset to
    // the arrow at the end.
    guard.step(108, [&] { m_pointer.set(WindowPointer::Busy); });
    guard.step(110, [&] { connection.setMode(Connection::ModeReadWrite); });
    guard.step(112, [&] { connection.setCursorLocation(Connection::UseServer); });
    guard.step(114, [&] { connection.setCommandTimeout(5000); });
    guard.step(116, [&] { connection.setConnectionTimeout(5000); });
    // UploadOption is appended to the connection string built from the current login.
    guard.step(118, [&] { connection.open(BuildConnectionString(m_login()) + UploadOption); });
    BarProgress progress(m_bar);
    // For example, with three entries at the start, a file added while the run processes events is
    // not uploaded in this run.
    const QStringList paths = ListView1->paths(); // the count is read once, as the run starts
    for (const QString& path : paths) {
        // A path that fails the check shows its own message, and the loop goes on to the next
        // path.
        if (guard.test(124, [&] { return FileExistsByDir(path); })) {
            guard.step(126, [&] {
                if (StoreFileAsBlob(connection, List4->selectedName(), List3->selectedName(), path, progress) ==
                    StoreResult::Stored) {
                    showMessage(QStringLiteral("File Stored"));
                    // "File Stored" and the bar reset happen only when the result is Stored.
                    m_bar->setValue(0);
                }
            });
        } else {
            guard.step(128, [] { showMessage(QStringLiteral("File does not appear to be valid.")); });
        }
    }
    // "Done." is shown after the loop whatever the number of files stored.
    guard.step(132, [] { showMessage(QStringLiteral("Done.")); });
    guard.step(134, [&] { connection.close(); });
    guard.step(136, [&] { m_pointer.set(WindowPointer::Arrow); });
}
