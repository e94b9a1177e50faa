/*
 * Drives the download panel of Form2 as a user would, against a scratch database. The fixture
 * builds a Form2 whose login function returns the scratch database's login; prepare() fills the
 * table list, picks a table and a field, and sets the folder, prefix and extension texts, and
 * download() then clicks PushButton1. Messages, error-report steps and folder answers go through
 * scriptedDialogs(), which tests reset, script and read instead of real dialogs. Tests cover the
 * order of the input checks, how each kind of run ends, the busy pointer, clicks queued during a
 * run, a close asked for mid-run, an unreachable server and the settings the three texts keep.
 */
#include "Child.h"
#include "DownloadTables.h"
#include "FileContents.h"
#include "FileSizeLimit.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "base/PathChecks.h"
#include "base/Settings.h"
#include "widgets/NameList.h"
#include "widgets/WindowHelpers.h"
#include "windows/Form2.h"
#include "windows/TableListing.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {

class DownloadPanelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // When no server is described, DatabaseTest::SetUp skips the test and leaves db null;
        // GTEST_SKIP returns only from that SetUp, so this one has to stop on its own.
        DatabaseTest::SetUp();
        if (!db)
            return;
        // The lambda reads db->login() each time it is called, so the form always logs in to this
        // test's scratch database.
        form = std::make_unique<Form2>([this] { return db->login(); });
        form->Form_Load();
    }

    // Lists the tables, picks one and its field, fills the three texts and presses the button.
    void download(const QString& table, const QString& field, const QString& folder, const QString& prefix,
                  const QString& extension)
    {
        prepare(table, field, folder, prefix, extension);
        QTest::mouseClick(start(), Qt::LeftButton);
    }
    void prepare(const QString& table, const QString& field, const QString& folder, const QString& prefix,
                 const QString& extension)
    {
        AddMySQLToList1(form->List1(), db->login());
        // The field is looked up in List2 straight after the table is picked, so the table choice
        // must have filled the field list by the time select returns.
        select("List1", table);
        select("List2", field);
        text("Text1")->setText(folder);
        text("Text2")->setText(prefix);
        text("Text3")->setText(extension);
    }
    QPushButton* start() { return child<QPushButton>(form.get(), QStringLiteral("PushButton1")); }
    void select(const char* list, const QString& name)
    {
        auto* names = child<NameList>(form.get(), QLatin1String(list));
        const auto found = names->findItems(name, Qt::MatchExactly);
        // Exactly one match is required: a missing name and a name listed twice both stop select
        // here, and the test is marked failed.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        names->setCurrentItem(found.first());
    }
    QLineEdit* text(const char* name) { return child<QLineEdit>(form.get(), QLatin1String(name)); }
    // Hidden files are listed too, sorted by name, so comparisons against fixed lists are stable
    // and nothing extra escapes notice.
    QStringList filesOut() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    std::unique_ptr<Form2> form;
    QTemporaryDir out;
};

// What the engine ends with is shown: "Done.", the message for a field that is not binary, or the
// engine's failure in the error report at step 122; the pointer comes back either way. The files
// are the ones the panel's lists and fields name.
TEST_F(DownloadPanelTest, HowTheRunEndsIsShownAndThePointerComesBack)
{
    createDownloadTroubleTables(*db);
    db->exec(QStringLiteral("CREATE TABLE notes (photo TEXT)"));
    db->exec(QStringLiteral("INSERT INTO notes VALUES ('hello')"));
    // A prefix with a NUL character in it; the case expects a report at step 122 and nothing new
    // in the folder.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    struct Case {
        const char* table;
        QString prefix;
        bool diskFull; // writes past 1 MiB fail
        QString starts;
        QStringList contains;
        QString ends;
        QStringList steps; // reported by the error report
        QStringList files;
    };
    // starts and ends are checked as prefix and suffix of the one message, and an empty string
    // matches anything; for instance, the notes row holds 'hello' in a TEXT field, so the message
    // opens with the not-a-blob line and ends with "Type: 201", and only the earlier img2.bin
    // remains.
    const Case cases[] = {
        {"pics", "img", false, "Done.", {}, "Done.", {}, {"img1.bin", "img2.bin", "img3.bin", "img4.bin"}},
        {"notes",
         "img",
         false,
         "Selected field does not appear to be a blob.\r\r",
         {},
         "\r\rType: 201",
         {},
         {"img2.bin"}},
        {"big",
         "img",
         true,
         "",
         {"in Tarnwick11/7/2013.Form2.PushButton1_Click at line 122"},
         "",
         {"122"},
         {"img1.bin", "img2.bin"}},
        {"breaking",
         "img",
         false,
         "",
         {"Subquery returns more than 1 row", "at line 122"},
         "",
         {"122"},
         {"img1.bin", "img2.bin"}},
        {"pics", withNul, false, "", {}, "", {"122"}, {"img2.bin"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        // Every case's expected list includes img2.bin, so a run that fails before writing leaves
        // this file where it was.
        writeFile(folder.filePath("img2.bin"), "the older file");
        // One form serves all cases, so the previous case's messages and steps are cleared first.
        scriptedDialogs().reset();
        {
            // The size limit exists only inside this block, so it covers this one download and is
            // gone before the checks; for the disk-full case, writing past 1024 × 1024 bytes
            // fails, which leaves img1.bin and img2.bin.
            std::optional<FileSizeLimit> limit;
            if (c.diskFull)
                limit.emplace(1024 * 1024);
            download(QLatin1String(c.table), QStringLiteral("photo"), folder.path(), c.prefix, QStringLiteral("bin"));
        }
        const QStringList shown = scriptedDialogs().messageTexts();
        // Exactly one message: a failure must not be followed by "Done.".
        ASSERT_EQ(shown.size(), 1) << c.table; // no "Done." after a failure
        EXPECT_TRUE(shown[0].startsWith(c.starts) && shown[0].endsWith(c.ends)) << shown[0].toStdString();
        for (const QString& words : c.contains)
            EXPECT_TRUE(shown[0].contains(words)) << shown[0].toStdString();
        EXPECT_EQ(scriptedDialogs().reportedSteps(), c.steps) << c.table;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files) << c.table;
        EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow) << c.table;
    }
}

TEST_F(DownloadPanelTest, TheChecksRunInOrder)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    AddMySQLToList1(form->List1(), db->login());
    // Each stage below carries several faults at once (no field, missing folder, empty extension),
    // so the one message shown tells which check comes first.
    child<NameList>(form.get(), QStringLiteral("List2"))->setCurrentRow(-1);
    text("Text1")->setText(out.filePath("missing"));
    text("Text3")->clear();
    auto* start = child<QPushButton>(form.get(), QStringLiteral("PushButton1"));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please select blob field."});

    select("List2", QStringLiteral("photo"));
    writeFile(out.filePath("a file"), "x");
    // A path that does not exist and a path naming a regular file both fail the folder check.
    for (const QString& folder : {out.filePath("missing"), out.filePath("a file")}) {
        scriptedDialogs().reset();
        text("Text1")->setText(folder);
        QTest::mouseClick(start, Qt::LeftButton);
        EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Folder does not appear to be valid."});
    }
    scriptedDialogs().reset();
    text("Text1")->setText(out.path());
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please give a file extension such as bmp."});
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);
}

TEST_F(DownloadPanelTest, AFieldWithTheFocusButNoHighlightIsNotChosen)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('a')"));
    prepare(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("p"), QStringLiteral("x"));
    auto* fields = child<NameList>(form.get(), QStringLiteral("List2"));
    fields->clearSelection();
    // Row 0 becomes current without being selected; the panel must go by the highlight, and with
    // none it asks for a field and writes nothing.
    fields->setCurrentRow(0, QItemSelectionModel::NoUpdate); // where tabbing into the list leaves it
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please select blob field."});
    EXPECT_TRUE(filesOut().isEmpty());
}

TEST_F(DownloadPanelTest, TheBusyPointerShowsWhileItRunsAndOneClickMakesOneRun)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('a'), ('b')"));
    prepare(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("p"), QStringLiteral("x"));
    QList<int> pointerWhileShown;
    // Records the pointer setting each time a dialog appears, so the single entry shows the
    // pointer was still Busy when "Done." was shown.
    scriptedDialogs().whileShown([&](const auto&) { pointerWhileShown.append(form->pointer().value()); });
    // A second click waits in the queue; the run lets the window system work once before it saves.
    const QPointF centre = QRectF(start()->rect()).center();
    // Posted events wait until the run lets the window system work, so this press and release
    // arrive while the direct click's run is under way; one "Done." means they started no run of
    // their own.
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(start(), new QMouseEvent(type, centre, start()->mapToGlobal(centre), Qt::LeftButton,
                                                             Qt::LeftButton, Qt::NoModifier));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
    EXPECT_EQ(pointerWhileShown, QList<int>{WindowPointer::Busy});
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);
}

// The second click is turned away; the third must find the first run still marked as running.
TEST_F(DownloadPanelTest, ClicksQueuedWhileItRunsStartNoSecondRun)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('a')"));
    prepare(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("p"), QStringLiteral("x"));
    const QPointF centre = QRectF(start()->rect()).center();
    // Two whole clicks are queued; the comment above this test says the second is turned away and
    // the third must still find the first run marked as running.
    for (int click = 0; click < 2; ++click)
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(start(), new QMouseEvent(type, centre, start()->mapToGlobal(centre),
                                                                 Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
}

TEST_F(DownloadPanelTest, ACloseAskedForDuringTheRunEndsTheProgramWhenItReturns)
{
    // Static so the captureless lambda can reach it; reset because a static keeps its value from
    // one test to the next.
    static int ends = 0;
    ends = 0;
    setEndProgramForTesting([] { ++ends; });
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('a')"));
    int endsWhileRunning = -1;
    // The close is asked for while "Done." is shown, that is while the run has not yet returned;
    // ends still at zero there shows the close waited for the run.
    scriptedDialogs().whileShown([&](const auto&) {
        form->close();
        endsWhileRunning = ends;
    });
    download(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("p"), QStringLiteral("x"));
    EXPECT_EQ(endsWhileRunning, 0);
    EXPECT_EQ(ends, 1);
    // One row, prefix p and extension x give a single file p1.x.
    EXPECT_EQ(filesOut(), QStringList{"p1.x"});
}

TEST_F(DownloadPanelTest, AnUnreachableServerIsReportedAndThePointerComesBack)
{
    LoginValues unreachable = db->login();
    // Port 1, where the test expects no server to answer.
    unreachable.port = QStringLiteral("1");
    Form2 offline([unreachable] { return unreachable; });
    offline.Form_Load();
    // The field list is filled by hand, since no listing can reach the server; the run then
    // reports steps 118 and 122.
    child<NameList>(&offline, QStringLiteral("List2"))->addName(QStringLiteral("photo"));
    child<NameList>(&offline, QStringLiteral("List2"))->setCurrentRow(0);
    child<QLineEdit>(&offline, QStringLiteral("Text1"))->setText(out.path());
    child<QLineEdit>(&offline, QStringLiteral("Text3"))->setText(QStringLiteral("x"));
    QTest::mouseClick(child<QPushButton>(&offline, QStringLiteral("PushButton1")), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageSteps(), (QStringList{"118", "122"}));
    EXPECT_EQ(offline.pointer().value(), WindowPointer::Arrow);
}

TEST(DownloadSettingsTest, TheFirstRunStoresTheDefaultsAtOnce)
{
    Form2 form([] { return LoginValues{}; });
    form.Form_Load();
    EXPECT_EQ(child<QLineEdit>(&form, QStringLiteral("Text1"))->text(), DesktopFolderPath());
    // The "unset" defaults would come back only if nothing were stored, so these checks show
    // Form_Load itself wrote the desktop folder and the empty prefix and extension.
    EXPECT_EQ(Settings::get(QStringLiteral("Destination"), QStringLiteral("unset")), DesktopFolderPath());
    EXPECT_EQ(Settings::get(QStringLiteral("Prefix"), QStringLiteral("unset")), QString());
    EXPECT_EQ(Settings::get(QStringLiteral("Extension"), QStringLiteral("unset")), QString());

    QTest::keyClicks(child<QLineEdit>(&form, QStringLiteral("Text3")), QStringLiteral("png"));
    // Typing alone stores the extension; nothing else has to happen before the setting holds png.
    EXPECT_EQ(Settings::get(QStringLiteral("Extension")), QStringLiteral("png"));
}

TEST(DownloadSettingsTest, TheFolderButtonStoresThePickedFolderAndCancelKeepsTheOld)
{
    Settings::save(QStringLiteral("Destination"), QStringLiteral("/srv/old"));
    Form2 form([] { return LoginValues{}; });
    form.Form_Load();
    auto* browse = child<QPushButton>(&form, QStringLiteral("PushButton2"));
    // An empty answer stands for a cancelled folder dialog, which must leave the stored folder as
    // it was.
    scriptedDialogs().answerFolder(QString());
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(Settings::get(QStringLiteral("Destination")), QStringLiteral("/srv/old"));
    scriptedDialogs().answerFolder(QStringLiteral("/srv/new"));
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(&form, QStringLiteral("Text1"))->text(), QStringLiteral("/srv/new"));
    EXPECT_EQ(Settings::get(QStringLiteral("Destination")), QStringLiteral("/srv/new"));
    EXPECT_EQ(scriptedDialogs().shown().at(0).title, QStringLiteral("Please select folder:"));
    // The first dialog opened at the desktop folder, not at the stored /srv/old.
    EXPECT_EQ(scriptedDialogs().shown().at(0).startFolder, DesktopFolderPath());
}

} // namespace
