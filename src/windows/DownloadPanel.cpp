/*
 * Builds the "Download" frame and drives its export. The constructor lays out the controls,
 * connects the three text fields so that each change is saved under its settings key, and wires
 * the clicks. Clicking a table fills the field list through ListFieldsOfSelectedTable, using the
 * login values read from the login window at that moment. Start runs startDownload under a
 * re-entry guard. That method checks the inputs, opens a connection, sets the shared window
 * pointer to busy, saves the selected field of each row to files, and then puts the arrow back.
 */
#include "windows/DownloadPanel.h"

#include "base/Dialogs.h"
#include "base/ErrorReport.h"
#include "base/PathChecks.h"
#include "base/RunGuard.h"
#include "base/Settings.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "download/BlobExport.h"
#include "fs/BrowseForFolder.h"
#include "widgets/DesignedWidgets.h"
#include "widgets/NameList.h"
#include "widgets/Twips.h"
#include "widgets/WindowHelpers.h"
#include "widgets/WindowPointer.h"
#include "windows/FieldListing.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

DownloadPanel::DownloadPanel(QWidget* parent, std::function<LoginValues()> login, WindowPointer& pointer)
    : QGroupBox(QStringLiteral("Download"), parent), m_login(std::move(login)), m_pointer(pointer)
{
    setObjectName(QStringLiteral("Frame1"));
    // The frame's design rectangle in twips, converted to pixels; the width 5730 becomes 382
    // pixels at 96 DPI.
    Twips::place(this, 6030, 120, 5730, 5700);
    auto* tables = fraTables = makeFrame(
        this, "fraTables", QStringLiteral("Select table and field which contain images to save"), 180, 360, 5415, 4635);
    makeLabel(tables, "Label3", QStringLiteral(" Tables:"), 240, 360, 1695);
    List1 = makeNameList(tables, "List1", 240, 720, 2370, 2310);
    makeLabel(tables, "Label2", QStringLiteral(" Blob/Image Field:"), 2760, 360, 2295);
    List2 = makeNameList(tables, "List2", 2760, 720, 2370, 2310);
    Label8 = makeLabel(tables, "Label8", QStringLiteral(" Save images to this folder:"), 240, 3120, 2415);
    Text1 = makeTextField(tables, "Text1", 2760, 3120, 1935, 330);
    PushButton2 = makeButton(tables, "PushButton2", QStringLiteral("..."), 4800, 3113, 325, 345);
    Label6 = makeLabel(tables, "Label6", QStringLiteral(" Use this as filename prefix:"), 240, 3600, 2415);
    Text2 = makeTextField(tables, "Text2", 2760, 3600, 2355, 330);
    Label1 = makeLabel(tables, "Label1", QStringLiteral(" Use this as an extension:"), 240, 4080, 2415);
    Text3 = makeTextField(tables, "Text3", 2760, 4080, 2355, 330);
    PushButton1 =
        makeButton(this, "PushButton1", QStringLiteral("Start Saving Blob/Image As Local File"), 180, 5160, 5415);

    // Design-time texts: loading any other value is a change, and so is stored.
    Text1->setText(QStringLiteral("Text1"));
    Text2->setText(QStringLiteral("Text2"));
    Text3->setText(QStringLiteral("Text3"));
    const auto storeOnChange = [this](QLineEdit* field, const QString& key) {
        // The key is captured by value because the slot runs long after this lambda and its
        // arguments are gone.
        connect(field, &QLineEdit::textChanged, this, [key](const QString& text) { Settings::save(key, text); });
    };
    // These are connected only after the design texts are set, so those texts are never saved;
    // loadSettings sets the fields later and those values are saved.
    storeOnChange(Text1, Settings::Key::Destination);
    storeOnChange(Text2, Settings::Key::Prefix);
    storeOnChange(Text3, Settings::Key::Extension);

    // Only the table list is wired; the field list's selection is read when the download starts.
    connect(List1, &NameList::entryClicked, this, &DownloadPanel::List1_Click);
    connect(PushButton1, &QPushButton::clicked, this, &DownloadPanel::PushButton1_Click);
    connect(PushButton2, &QPushButton::clicked, this, &DownloadPanel::PushButton2_Click);
}

void DownloadPanel::loadSettings()
{
    // With no stored destination, the folder field starts at the desktop folder.
    Text1->setText(Settings::get(Settings::Key::Destination, DesktopFolderPath()));
    Text2->setText(Settings::get(Settings::Key::Prefix));
    Text3->setText(Settings::get(Settings::Key::Extension));
}

void DownloadPanel::List1_Click()
{
    // Passing false means no event processing while the fields are listed. Failures are reported
    // under the name "List1_Click".
    ListFieldsOfSelectedTable(*List1, *List2, m_login(), m_pointer, false, QStringLiteral("List1_Click"));
}

void DownloadPanel::PushButton2_Click()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton2_Click")));
    QString folder;
    guard.step(100, [&] { folder = BrowseForFolder(QStringLiteral("Please select folder:")); });
    // An empty result means the folder dialog was cancelled, and the folder field keeps its text.
    if (!guard.test(102, [&] { return !folder.isEmpty(); }))
        return;
    // Setting the text also saves it through the field's textChanged connection.
    guard.step(104, [&] { Text1->setText(folder); });
}

void DownloadPanel::PushButton1_Click()
{
    // m_running marks a start in progress. startDownload processes events, so a second click can
    // arrive during a run; that click returns here without starting again or emitting runEnded.
    const RunGuard run(m_running);
    if (!run.entered())
        return;
    startDownload();
    // Emitted after every entered run, whether it ends in "Done.", a warning or a reported
    // failure.
    emit runEnded();
}

QList<QWidget*> DownloadPanel::tabFields() const
{
    return {Text3, Text2, Text1, List2, List1};
}

QList<QWidget*> DownloadPanel::tabButtons() const
{
    return {PushButton2, PushButton1};
}

QList<QWidget*> DownloadPanel::handSurfaces() const
{
    return {PushButton1, PushButton2};
}

QList<QWidget*> DownloadPanel::arrowSurfaces()
{
    // The buttons are left out here because they show the hand instead.
    return {this, fraTables, Label1, Label6, Label8, List1, List2, Text1, Text2, Text3};
}

void DownloadPanel::startDownload()
{
    Guard guard(ErrorReport::location(QStringLiteral("Form2"), QStringLiteral("PushButton1_Click")));
    // Constructed at once but opened only in step 118, after the inputs pass their checks.
    Connection connection;
    // The checks run in order: a field is selected, the folder exists, and an extension is given.
    // The first one that fails shows its message and ends the start, so later checks are not made.
    if (!guard.test(102, [&] { return List2->selectedIndex() != -1; })) {
        guard.step(130, [] { showMessage(QStringLiteral("Please select blob field.")); });
        return;
    }
    if (!guard.test(104, [&] { return IsFolder(Text1->text()); })) {
        guard.step(128, [] { showMessage(QStringLiteral("Folder does not appear to be valid.")); });
        return;
    }
    if (!guard.test(106, [&] { return !Text3->text().isEmpty(); })) {
        guard.step(126, [] { showMessage(QStringLiteral("Please give a file extension such as bmp.")); });
        return;
    }
    // Lets the window repaint before the connection is set up.
    guard.step(108, [] { QCoreApplication::processEvents(); });
    guard.step(110, [&] { connection.setMode(Connection::ModeReadWrite); });
    guard.step(112, [&] { connection.setCommandTimeout(5000); });
    guard.step(114, [&] { connection.setConnectionTimeout(5000); });
    guard.step(116, [&] { connection.setCursorLocation(Connection::UseClient); });
    // The connection string comes from the login values as they stand in the login window now.
    guard.step(118, [&] { connection.open(BuildConnectionString(m_login())); });
    // The busy pointer is set only after the connection is open, so a failure to connect never
    // leaves the hourglass showing.
    guard.step(120, [&] { m_pointer.set(WindowPointer::Busy); });
    guard.step(122, [&] {
        // Exports the selected field of the selected table into the folder in Text1, with the
        // prefix from Text2 and the extension from Text3.
        const ExportOutcome outcome = SaveBlobsToFiles(connection, List1->selectedName(), List2->selectedName(),
                                                       Text2->text(), Text1->text(), Text3->text());
        // A close of the window asked for during the export waits in the window system's queue;
        // the message box would block the window and so drop it. Take it in now, while it can be
        // honoured.
        processPendingDroppingInput();
        // When the field is not binary, the message is built from the column type reported by the
        // export.
        showMessage(outcome.binary ? QStringLiteral("Done.") : NotBinaryMessage(outcome.type));
    });
    // The pointer goes back to the arrow only after the user has closed the message box.
    guard.step(124, [&] { m_pointer.set(WindowPointer::Arrow); });
}
