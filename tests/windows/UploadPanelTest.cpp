/*
 * Tests Form2's upload panel end to end against a scratch database. Files are written to a
 * temporary folder, the table and blob field are picked in List4 and List3, paths are added to
 * ListView1, and PushButton7 starts the run. Checks cover the boxes scriptedDialogs records, table
 * rows, the progress bar, the window pointer and open file descriptors, plus a byte-exact round
 * trip through SaveBlobsToFiles. SetUp creates table pics and a Form2 whose login callback asks db
 * each time it is called.
 */
#include "BytePattern.h"
#include "Child.h"
#include "FileContents.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "download/BlobExport.h"
#include "upload/BlobImport.h"
#include "widgets/NameList.h"
#include "windows/Form2.h"
#include "windows/TableListing.h"
#include "windows/UploadList.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

int openDescriptors()
{
    // Comparing this count before and after a run shows whether a file was left open.
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size());
}

class UploadPanelTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Without a scratch database there is no table or form to build.
        if (!db)
            return;
        db->exec(QStringLiteral("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, photo LONGBLOB)"));
        form = std::make_unique<Form2>([this] { return db->login(); });
        form->Form_Load();
    }
    QString makeFile(const QString& name, const QByteArray& bytes) { return writeFile(files.filePath(name), bytes); }
    // Fills List4 with AddMySQLToList1, then selects the table and the field by exact name.
    void chooseTarget(const QString& table, const QString& field)
    {
        AddMySQLToList1(form->List4(), db->login());
        auto* tables = form->List4();
        tables->setCurrentItem(tables->findItems(table, Qt::MatchExactly).value(0));
        auto* fields = child<NameList>(form.get(), "List3");
        fields->setCurrentItem(fields->findItems(field, Qt::MatchExactly).value(0));
    }
    // Adds to whatever is already listed. The checks after it assume the run has ended by the time
    // the click returns.
    void upload(const QStringList& paths)
    {
        for (const QString& path : paths)
            list()->addPath(path);
        QTest::mouseClick(child<QPushButton>(form.get(), "PushButton7"), Qt::LeftButton);
    }
    UploadList* list() { return child<UploadList>(form.get(), "ListView1"); }
    QProgressBar* bar() { return child<QProgressBar>(form.get(), "ProgressBar1"); }
    // The name is pasted inside backquotes, so callers pass it with any backquote already doubled.
    qint64 rows(const QString& table = QStringLiteral("pics"))
    {
        return db->value(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toLongLong();
    }
    static QStringList reportedSteps() { return scriptedDialogs().reportedSteps(); }

    std::unique_ptr<Form2> form;
    QTemporaryDir files;
};

TEST_F(UploadPanelTest, UploadedFilesDownloadByteForByte)
{
    // Sizes sit on both sides of 10240 and reach 3 MiB + 17, so files of one chunk, exactly one
    // chunk, a partial last chunk and many chunks are all covered.
    const QList<qint64> sizes{1, 10239, 10240, 25000, 3 * 1024 * 1024 + 17};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i)
        paths.append(makeFile(QStringLiteral("f%1.bin").arg(i), patterned(sizes[i], i)));
    chooseTarget(QStringLiteral("pics"), QStringLiteral("photo"));
    upload(paths);
    QStringList expected(sizes.size(), QStringLiteral("File Stored"));
    expected.append(QStringLiteral("Done."));
    EXPECT_EQ(scriptedDialogs().messageTexts(), expected);
    EXPECT_EQ(list()->paths(), paths) << "the list stays as it was";
    EXPECT_EQ(bar()->value(), 0);
    EXPECT_EQ(form->pointer().value(), WindowPointer::Arrow);

    QTemporaryDir out;
    // With prefix "f" and extension "bin" the copies come out as f1.bin, f2.bin and so on, so file
    // i is compared with f(i+1).bin.
    const ExportOutcome outcome = SaveBlobsToFiles(db->connection(), QStringLiteral("pics"), QStringLiteral("photo"),
                                                   QStringLiteral("f"), out.path(), QStringLiteral("bin"));
    ASSERT_EQ(outcome.rows, sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        const QString copy = out.filePath(QStringLiteral("f%1.bin").arg(i + 1));
        EXPECT_EQ(readFile(copy), patterned(sizes[i], i)) << "size " << sizes[i];
    }
}

TEST_F(UploadPanelTest, TheBarCountsWholeChunks)
{
    chooseTarget(QStringLiteral("pics"), QStringLiteral("photo"));
    // Consistent with 10240-byte chunks: 25000 = 2×10240 + 4520 gives 2, and 1024000 gives 100,
    // yet a file under one chunk still gets a maximum of 1.
    const QList<std::pair<qint64, int>> cases{{10239, 1}, {10240, 1}, {25000, 2}, {1024000, 100}};
    for (const auto& [size, maximum] : cases) {
        list()->clear();
        // The same file name is rewritten in each round with the new size.
        upload({makeFile(QStringLiteral("one"), patterned(size, 1))});
        EXPECT_EQ(bar()->maximum(), maximum) << size;
        EXPECT_EQ(bar()->minimum(), 0);
        EXPECT_EQ(bar()->value(), 0);
    }
}

TEST_F(UploadPanelTest, EmptyHiddenAndVanishedFiles)
{
    const QString empty = makeFile(QStringLiteral("empty.bin"), QByteArray());
    const QString hidden = makeFile(QStringLiteral(".hidden.bin"), "secret");
    const QString vanished = makeFile(QStringLiteral("gone.bin"), "gone");
    const QString good = makeFile(QStringLiteral("good.bin"), "good");
    chooseTarget(QStringLiteral("pics"), QStringLiteral("photo"));
    list()->addPath(vanished);
    QFile::remove(vanished);
    // Five entries, three of them unusable (vanished, empty, hidden), yield only two invalid boxes
    // before the two stores.
    upload({empty, hidden, good, good});
    EXPECT_EQ(scriptedDialogs().messageTexts(),
              (QStringList{"File does not appear to be valid.", "File does not appear to be valid.", "File Stored",
                           "File Stored", "Done."}));
    EXPECT_EQ(rows(), 2) << "no row for the empty file, two for the file listed twice";
}

TEST_F(UploadPanelTest, AnEmptyListOrNoFieldIsToldPlainly)
{
    LoginValues unreachable = db->login();
    unreachable.port = QStringLiteral("1");
    // Port 1 makes the form's login unreachable; both checks come before any connection would be
    // needed.
    Form2 offline([unreachable] { return unreachable; });
    offline.Form_Load();
    auto* start = child<QPushButton>(&offline, "PushButton7");
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"No files added."});
    scriptedDialogs().reset();
    child<UploadList>(&offline, "ListView1")->addPath(makeFile(QStringLiteral("a"), "a"));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please select blob field."});

    // The focus resting on a field is no choice: only a highlighted one is.
    auto* fields = child<NameList>(&offline, "List3");
    fields->addName(QStringLiteral("photo"));
    // NoUpdate makes the row current without selecting it.
    fields->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    scriptedDialogs().reset();
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{"Please select blob field."});
}

TEST_F(UploadPanelTest, ANonStrictServerCannotCutAValueShortOrConvertIt)
{
    // A new connection, like the form's, picks up the global mode; Restore puts the default back
    // at scope end, even after a fatal assertion.
    db->exec(QStringLiteral("SET GLOBAL sql_mode = ''"));
    struct Restore {
        ScratchDatabase* db;
        ~Restore() { db->exec(QStringLiteral("SET GLOBAL sql_mode = DEFAULT")); }
    } restore{db.get()};
    db->exec(QStringLiteral("CREATE TABLE small_blob (v BLOB)"));
    db->exec(QStringLiteral("CREATE TABLE short_bin (v VARBINARY(100))"));
    db->exec(QStringLiteral("CREATE TABLE number (v INT)"));
    // 100000 bytes exceed a BLOB's 65535, 300 exceed VARBINARY(100), and binary bytes are no
    // integer. Each must be refused as step 126 rather than stored cut short or converted.
    const QList<std::pair<QString, qint64>> cases{
        {QStringLiteral("small_blob"), 100000}, {QStringLiteral("short_bin"), 300}, {QStringLiteral("number"), 10}};
    for (const auto& [table, size] : cases) {
        scriptedDialogs().reset();
        list()->clear();
        chooseTarget(table, QStringLiteral("v"));
        upload({makeFile(table, patterned(size, 5))});
        EXPECT_EQ(reportedSteps(), QStringList{"126"}) << table.toStdString();
        EXPECT_FALSE(scriptedDialogs().messageTexts().contains(QStringLiteral("File Stored")));
        EXPECT_EQ(rows(table), 0) << table.toStdString();
    }
}

// A click on a button posted to the window system's queue, as the user makes it.
void postClick(QPushButton* button)
{
    // Press and release are posted, not sent, so they arrive only when the running code next
    // processes events. Qt takes ownership of posted events.
    const QPointF centre = QRectF(button->rect()).center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
}

TEST_F(UploadPanelTest, AClickDuringARunStartsNoSecondRun)
{
    chooseTarget(QStringLiteral("pics"), QStringLiteral("photo"));
    auto* startUpload = child<QPushButton>(form.get(), "PushButton7");
    // After the first file, a second click on "Start Uploading" waits for the next yield.
    scriptedDialogs().whileShown([&](const ScriptedDialogs::Prompt& prompt) {
        if (prompt.text == QStringLiteral("File Stored") && rows() == 1)
            postClick(startUpload);
    });
    upload({makeFile(QStringLiteral("a.bin"), patterned(30000, 1)),
            makeFile(QStringLiteral("b.bin"), patterned(30000, 2))});
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(scriptedDialogs().messageTexts().count(QStringLiteral("Done.")), 1);

    // "Add All Files In Folder" yields during its walk: a second click then finds it running.
    list()->clear();
    auto* addFolder = child<QPushButton>(form.get(), "PushButton4");
    // The files folder holds only a.bin and b.bin at this point, so a second walk would have
    // listed four entries.
    scriptedDialogs().whileShown([&](const ScriptedDialogs::Prompt& prompt) {
        if (prompt.kind == ScriptedDialogs::Kind::Folder)
            postClick(addFolder);
    });
    scriptedDialogs().answerInput(QStringLiteral("bin"));
    scriptedDialogs().answerFolder(files.path());
    QTest::mouseClick(addFolder, Qt::LeftButton);
    EXPECT_EQ(list()->entryCount(), 2);
}

TEST(ChunkPlanTest, HoldsForFilesBeyondTwoAndFourGigabytes)
{
    // Lengths just past 2^31 and 2^32 catch sizes held in 32 bits. The pieces must add back to the
    // length exactly, with a remainder shorter than one chunk.
    for (const qint64 length : {(qint64(1) << 31) + 10, (qint64(1) << 32) + 10}) {
        const ChunkPlan plan = PlanChunks(length);
        EXPECT_EQ(plan.remainder + plan.wholeChunks * ChunkSize, length);
        EXPECT_LT(plan.remainder, ChunkSize);
        EXPECT_EQ(plan.barMaximum, plan.wholeChunks);
    }
    EXPECT_EQ(PlanChunks(10239).barMaximum, 1);
}

TEST_F(UploadPanelTest, ARefusedRowIsReportedAndTheRunGoesOn)
{
    // The CHECK refuses the 5-byte file but accepts the 6-byte one.
    db->exec(QStringLiteral("CREATE TABLE checked (photo BLOB, CHECK (LENGTH(photo) <> 5))"));
    chooseTarget(QStringLiteral("checked"), QStringLiteral("photo"));
    const int descriptors = openDescriptors();
    upload({makeFile(QStringLiteral("five"), "12345"), makeFile(QStringLiteral("six"), "123456")});
    EXPECT_EQ(reportedSteps(), QStringList{"126"});
    // mid(1) skips the error box that the refused row raised.
    EXPECT_EQ(scriptedDialogs().messageTexts().mid(1), (QStringList{"File Stored", "Done."}));
    EXPECT_EQ(rows(QStringLiteral("checked")), 1);
    EXPECT_EQ(openDescriptors(), descriptors) << "a file was left open";
}

TEST_F(UploadPanelTest, AColumnThatRequiresAValueRefusesEachRow)
{
    // With no value for the NOT NULL column, every row is refused. Each refusal is reported as
    // step 126, the first message names the column, and the run still ends with "Done.".
    db->exec(QStringLiteral("CREATE TABLE strict_t (photo BLOB, needed INT NOT NULL)"));
    chooseTarget(QStringLiteral("strict_t"), QStringLiteral("photo"));
    upload({makeFile(QStringLiteral("a"), "a"), makeFile(QStringLiteral("b"), "b")});
    EXPECT_EQ(reportedSteps(), (QStringList{"126", "126"}));
    EXPECT_TRUE(scriptedDialogs().messageTexts()[0].contains(QStringLiteral("needed")));
    EXPECT_EQ(scriptedDialogs().messageTexts().last(), QStringLiteral("Done."));
    EXPECT_EQ(rows(QStringLiteral("strict_t")), 0);
}

TEST_F(UploadPanelTest, AwkwardNamesUpload)
{
    // In SQL the doubled backquotes stand for single ones, so the table is listed as "my `odd`
    // table". rows() needs the doubled form again.
    db->exec(QStringLiteral("CREATE TABLE `my ``odd`` table` (`the photo` BLOB)"));
    chooseTarget(QStringLiteral("my `odd` table"), QStringLiteral("the photo"));
    upload({makeFile(QStringLiteral("x"), "x")});
    EXPECT_EQ(scriptedDialogs().messageTexts(), (QStringList{"File Stored", "Done."}));
    EXPECT_EQ(rows(QStringLiteral("my ``odd`` table")), 1);
}

TEST_F(UploadPanelTest, AFileLargerThanTheServerTakesIsReportedWithTheServersMessage)
{
    // A 1 MiB packet limit refuses the 2 MiB file. The report carries the server's own message,
    // and the small file after it is still stored; Restore sets the limit back to 1 GiB.
    db->exec(QStringLiteral("SET GLOBAL max_allowed_packet = 1048576"));
    struct Restore {
        ScratchDatabase* db;
        ~Restore() { db->exec(QStringLiteral("SET GLOBAL max_allowed_packet = 1073741824")); }
    } restore{db.get()};
    chooseTarget(QStringLiteral("pics"), QStringLiteral("photo"));
    upload({makeFile(QStringLiteral("big"), patterned(2 * 1024 * 1024, 3)), makeFile(QStringLiteral("small"), "s")});
    EXPECT_EQ(reportedSteps(), QStringList{"126"});
    EXPECT_TRUE(scriptedDialogs().messageTexts()[0].contains(QStringLiteral("max_allowed_packet")))
        << scriptedDialogs().messageTexts()[0].toStdString();
    EXPECT_EQ(rows(), 1);
}

} // namespace
