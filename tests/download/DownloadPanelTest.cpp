/*
 * Drives the download window, Form2, through its own widgets against the test server and a
 * temporary folder. Each download lists the tables into List1, picks a table and then a field in
 * List2, types folder, prefix and extension into Text1 to Text3 and clicks PushButton1. Results
 * are read from the message texts scriptedDialogs captured, the files left in the folder, and the
 * window pointer, which must be back to an arrow after success and failure alike. FileSizeLimit
 * makes writes fail past a size, as a full disk would. The settings tests check what Form_Load
 * stores on a first run and what typing or the folder button stores.
 */
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "app/Form2.h"
#include "app/PathChecks.h"
#include "connection/Settings.h"
#include "schema/NameList.h"
#include "schema/TableListing.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Gives "<missing>" when the file cannot be opened, so a missing file fails a comparison
// differently from an empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT in a helper returns from the helper only; the test goes on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DownloadPanelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without db there is no login to give the form, so form stays null.
        if (!db)
            return;
        // The form gets the login through this callback, called whenever the form needs it, rather
        // than as a stored value.
        form = std::make_unique<Form2>([this] { return db->login(); });
        form->Form_Load();
    }

    // Lists the tables, picks one and its field, fills the three texts and presses the button.
    void download(const QString& table, const QString& field, const QString& folder, const QString& prefix,
                  const QString& extension)
    {
        // The table must be picked before the field; select then requires exactly one exact match
        // in List2.
        AddMySQLToList1(form->List1(), db->login());
        select("List1", table);
        select("List2", field);
        text("Text1")->setText(folder);
        text("Text2")->setText(prefix);
        text("Text3")->setText(extension);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("PushButton1")), Qt::LeftButton);
    }
    void select(const char* list, const QString& name)
    {
        auto* names = form->findChild<NameList*>(QLatin1String(list));
        const auto found = names->findItems(name, Qt::MatchExactly);
        // On a failed assertion select returns early and leaves the list's current item unchanged.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        names->setCurrentItem(found.first());
    }
    QLineEdit* text(const char* name) { return form->findChild<QLineEdit*>(QLatin1String(name)); }
    // Hidden files are listed too, so a leftover temporary dot-file would show in any comparison.
    QStringList filesOut() const { return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    std::unique_ptr<Form2> form;
    // The temporary folder and everything in it are removed when the fixture is destroyed.
    QTemporaryDir out;
};

// File numbers follow row positions, not files written: row 2's NULL writes nothing, yet row 3
// still goes to img3, not img2.
TEST_F(DownloadPanelTest, ANullRowUsesUpItsNumber)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES (1, 'first'), (2, NULL), (3, x'00FF00')"));
    download(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("img"), QStringLiteral("bmp"));
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
    EXPECT_EQ(filesOut(), (QStringList{"img1.bmp", "img3.bmp"}));
    EXPECT_EQ(readFile(out.filePath("img1.bmp")), QByteArray("first"));
    EXPECT_EQ(readFile(out.filePath("img3.bmp")), QByteArray::fromHex("00FF00"));
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);
}

// An empty table still ends with "Done." and creates no file.
TEST_F(DownloadPanelTest, NoRowsWritesNothingAndIsDone)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo VARBINARY(100))"));
    download(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("img"), QStringLiteral("bmp"));
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
    EXPECT_TRUE(filesOut().isEmpty());
}

TEST_F(DownloadPanelTest, ATextFieldIsRefusedWithItsTypeNumber)
{
    db->exec(QStringLiteral("CREATE TABLE notes (body TEXT)"));
    db->exec(QStringLiteral("INSERT INTO notes VALUES ('hello')"));
    download(QStringLiteral("notes"), QStringLiteral("body"), out.path(), QStringLiteral("n"), QStringLiteral("txt"));
    const QStringList shown = scriptedDialogs().messageTexts();
    ASSERT_EQ(shown.size(), 1);
    // The refusal's parts are joined by pairs of carriage returns, and it ends with the type
    // number the field reported.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Selected field does not appear to be a blob.\r\r")));
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\r\rType: 201")));
    EXPECT_TRUE(filesOut().isEmpty());
}

// Parts are joined as typed: an empty prefix, number 1, the joining dot and ".bmp" make "1..bmp";
// the extra slash after the folder still places the files in out.
TEST_F(DownloadPanelTest, NamesAreBuiltFromFolderPrefixNumberAndExtensionAsTyped)
{
    db->exec(QStringLiteral("CREATE TABLE `my pictures` (id INT PRIMARY KEY, `select` BLOB)"));
    db->exec(QStringLiteral("INSERT INTO `my pictures` VALUES (1, 'a'), (2, 'b')"));
    download(QStringLiteral("my pictures"), QStringLiteral("select"), out.path() + QStringLiteral("/"), QString(),
             QStringLiteral(".bmp"));
    EXPECT_EQ(filesOut(), (QStringList{"1..bmp", "2..bmp"}));
    // Clears the messages captured so far, so the next click's "Done." is checked alone.
    scriptedDialogs().reset();
    // Even an extension of one space is accepted, so row 2 is written to "2. ".
    text("Text3")->setText(QStringLiteral(" "));
    // The second click reuses the table and field still selected from the first download.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("PushButton1")), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Done."});
    EXPECT_EQ(readFile(out.filePath("2. ")), QByteArray("b"));
}

TEST_F(DownloadPanelTest, OlderFilesOfTheSameNameAreReplaced)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES ('new')"));
    writeFile(out.filePath("p1.x"), QByteArray("old and longer"));
    download(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("p"), QStringLiteral("x"));
    // A write in place without truncating would leave "new and longer"; the whole older file is
    // replaced, leaving exactly "new".
    EXPECT_EQ(readFile(out.filePath("p1.x")), QByteArray("new"));
}

// Each click shows only the first failing check: field, then folder, then extension, although all
// three are wrong at the start.
TEST_F(DownloadPanelTest, TheChecksRunInOrder)
{
    db->exec(QStringLiteral("CREATE TABLE pics (photo BLOB)"));
    AddMySQLToList1(form->List1(), db->login());
    // A row of -1 clears List2's selection, so no field is chosen.
    form->findChild<NameList*>(QStringLiteral("List2"))->setCurrentRow(-1);
    text("Text1")->setText(out.filePath("missing"));
    text("Text3")->clear();
    auto* start = form->findChild<QPushButton*>(QStringLiteral("PushButton1"));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please select blob field."});

    select("List2", QStringLiteral("photo"));
    writeFile(out.filePath("a file"), "x");
    // Both a path that does not exist and a path to a plain file count as an invalid folder.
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
    // Refusals before any download still leave the pointer as an arrow.
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);
}

// Lets writes past a size fail, as a full disk would.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit returns an error instead of killing the
    // test process; the old disposition is kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        // Only the soft limit is lowered, so the destructor can raise it back without privilege.
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the signal's old disposition, the reverse of the constructor's
    // order.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int);
};

TEST_F(DownloadPanelTest, AFailureHalfwayKeepsTheOlderFileAndLeavesNoTemporaryFile)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES (1, 'small'), (2, REPEAT('z', 3000000)), (3, 'never')"));
    writeFile(out.filePath("img2.bin"), QByteArray("the older file"));
    {
        // The inner scope lifts the limit before the files are read back.
        FileSizeLimit limit(1024 * 1024);
        // Row 2's 3,000,000 bytes pass the 1 MiB limit: row 1 is written whole, row 2 fails, and
        // row 3 is never reached.
        download(QStringLiteral("pics"), QStringLiteral("photo"), out.path(), QStringLiteral("img"),
                 QStringLiteral("bin"));
    }
    const QStringList shown = scriptedDialogs().messageTexts();
    ASSERT_EQ(shown.size(), 1);
    // The one report names the click handler's step that failed, the same step the server failure
    // below reports.
    EXPECT_TRUE(shown[0].contains(QStringLiteral("in Tarnwick11/7/2013.Form2.PushButton1_Click at line 122")));
    // Hidden files are listed too, so this also shows that no temporary file is left behind.
    EXPECT_EQ(filesOut(), (QStringList{"img1.bin", "img2.bin"}));
    EXPECT_EQ(readFile(out.filePath("img2.bin")), QByteArray("the older file"));
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);
}

// The server gives up on the statement after sending two rows: the rows it sent are saved, and
// the failure is reported with the server's message instead of "Done.".
TEST_F(DownloadPanelTest, AServerFailureHalfwayIsReportedWithTheServersMessage)
{
    db->exec(QStringLiteral("CREATE TABLE pics (id INT PRIMARY KEY, photo LONGBLOB)"));
    db->exec(QStringLiteral("INSERT INTO pics VALUES (1, 'one'), (2, 'two'), (3, 'three'), (4, 'four')"));
    // With ORDER BY id, rows 1 and 2 come out first; row 3's subquery returns all four photos, so
    // the server fails only when it reaches row 3.
    db->exec(QStringLiteral("CREATE VIEW breaking AS SELECT CASE WHEN id = 3 THEN (SELECT photo FROM pics) "
                            "ELSE photo END AS photo FROM pics ORDER BY id"));
    download(QStringLiteral("breaking"), QStringLiteral("photo"), out.path(), QStringLiteral("img"),
             QStringLiteral("bin"));
    const QStringList shown = scriptedDialogs().messageTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Subquery returns more than 1 row"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("at line 122")));
    EXPECT_EQ(filesOut(), (QStringList{"img1.bin", "img2.bin"}));
    EXPECT_EQ(readFile(out.filePath("img2.bin")), QByteArray("two"));
}

TEST_F(DownloadPanelTest, AnUnreachableServerIsReportedAndThePointerComesBack)
{
    LoginValues unreachable = db->login();
    // Nothing listens on port 1, so opening the session fails.
    unreachable.port = QStringLiteral("1");
    // A separate form is built here, with the unreachable login in its callback.
    Form2 offline([unreachable] { return unreachable; });
    offline.Form_Load();
    // The field is added by hand, because listing the tables would need the server.
    offline.findChild<NameList*>(QStringLiteral("List2"))->addName(QStringLiteral("photo"));
    offline.findChild<NameList*>(QStringLiteral("List2"))->setCurrentRow(0);
    offline.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(out.path());
    offline.findChild<QLineEdit*>(QStringLiteral("Text3"))->setText(QStringLiteral("x"));
    QTest::mouseClick(offline.findChild<QPushButton*>(QStringLiteral("PushButton1")), Qt::LeftButton);
    QStringList steps;
    for (const QString& shown : scriptedDialogs().messageTexts())
        steps.append(shown.section(QStringLiteral("at line "), 1).left(3));
    EXPECT_EQ(steps, (QStringList{"118", "122"}));
    EXPECT_EQ(offline.pointer().value(), WindowPointer::Arrow);
}

// The "unset" defaults tell a stored empty prefix and extension apart from values never stored.
TEST(DownloadSettingsTest, TheFirstRunStoresTheDefaultsAtOnce)
{
    Form2 form([] { return LoginValues{}; });
    form.Form_Load();
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), DesktopFolderPath());
    EXPECT_EQ(Settings::get(QStringLiteral("Destination"), QStringLiteral("unset")), DesktopFolderPath());
    EXPECT_EQ(Settings::get(QStringLiteral("Prefix"), QStringLiteral("unset")), QString());
    EXPECT_EQ(Settings::get(QStringLiteral("Extension"), QStringLiteral("unset")), QString());

    // Typing alone stores the extension at once; no button is pressed.
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("Text3")), QStringLiteral("png"));
    EXPECT_EQ(Settings::get(QStringLiteral("Extension")), QStringLiteral("png"));
}

TEST(DownloadSettingsTest, TheFolderButtonStoresThePickedFolderAndCancelKeepsTheOld)
{
    Settings::save(QStringLiteral("Destination"), QStringLiteral("/srv/old"));
    Form2 form([] { return LoginValues{}; });
    form.Form_Load();
    auto* browse = form.findChild<QPushButton*>(QStringLiteral("PushButton2"));
    // An empty answer stands for a cancelled folder dialog, which must leave the stored folder
    // unchanged.
    scriptedDialogs().answerFolder(QString());
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(Settings::get(QStringLiteral("Destination")), QStringLiteral("/srv/old"));
    scriptedDialogs().answerFolder(QStringLiteral("/srv/new"));
    QTest::mouseClick(browse, Qt::LeftButton);
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("/srv/new"));
    EXPECT_EQ(Settings::get(QStringLiteral("Destination")), QStringLiteral("/srv/new"));
    // The first dialog shown is the folder picker, with this title.
    EXPECT_EQ(scriptedDialogs().shown().at(0).title, QStringLiteral("Please select folder:"));
}

} // namespace
