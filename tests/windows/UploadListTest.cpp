/*
 * Exercises the upload list widget and the functions that fill it. AddChosenFiles takes its files
 * from the file dialog; AddFolderFiles uses an extension prompt plus a folder picker. Also covered
 * are JoinPath and the Delete key and double-click that remove entries. scriptedDialogs is given
 * its answers before each call, and records each prompt for checks of titles, filters and start
 * folders. Folder tests build files in a temporary tree and compare paths relative to it.
 */
#include "windows/UploadList.h"
#include "FileContents.h"
#include "ScriptedDialogs.h"
#include "base/PathChecks.h"
#include "fs/BrowseForFolder.h"
#include "widgets/WindowPointer.h"
#include "windows/FileQueueing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UploadListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The images column is added and the widget sized before it is shown, so rows have a
        // visible rect for the mouse tests.
        list.addImagesColumn();
        list.resize(400, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // Creates any missing parent folders, then an empty file.
    void touch(const QString& relative)
    {
        const QString path = tree.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, {});
    }
    // Strips the temporary tree's prefix so expectations do not depend on the folder's name.
    QStringList relativePaths() const
    {
        QStringList relative;
        for (const QString& path : list.paths())
            relative.append(QDir(tree.path()).relativeFilePath(path));
        return relative;
    }

    UploadList list;
    QWidget window;
    WindowPointer pointer{&window};
    QTemporaryDir tree;
};

TEST_F(UploadListTest, ChosenFilesGoToTheEndInTheDialogsOrder)
{
    list.addPath(QStringLiteral("/first.png"));
    scriptedDialogs().answerOpenFiles({QStringLiteral("/pics/b.jpg"), QStringLiteral("/pics/a.jpg")});
    // Chosen files go after the existing entry, in the order the dialog returned them: b.jpg
    // before a.jpg.
    AddChosenFiles(list);
    scriptedDialogs().answerOpenFiles({}); // cancelled
    // An empty answer stands for a cancelled dialog and adds nothing.
    AddChosenFiles(list);
    EXPECT_EQ(list.paths(), (QStringList{"/first.png", "/pics/b.jpg", "/pics/a.jpg"}));
    EXPECT_EQ(scriptedDialogs().shown().at(0).title,
              QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    const QStringList filters = scriptedDialogs().lastFilters();
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All Pictures (*.emf *.wmf *.jpg")));
    // The picture filter lists 23 patterns, each starting with '*', and is followed by a catch-all
    // filter.
    EXPECT_EQ(filters[0].count(QLatin1Char('*')), 23);
    EXPECT_EQ(filters[1], QStringLiteral("All Files (*)"));
}

TEST_F(UploadListTest, TheFileDialogAndTheFolderPickerOpenAtTheDesktopFolder)
{
    scriptedDialogs().answerOpenFiles({});
    AddChosenFiles(list);
    scriptedDialogs().answerInput(QStringLiteral("*"));
    scriptedDialogs().answerFolder(QString());
    AddFolderFiles(list, pointer);
    QStringList startFolders;
    // The extension prompt has no start folder, so only the file dialog and the folder picker are
    // compared.
    for (const auto& prompt : scriptedDialogs().shown())
        if (prompt.kind != ScriptedDialogs::Kind::Input)
            startFolders.append(prompt.startFolder);
    EXPECT_EQ(startFolders, (QStringList{DesktopFolderPath(), DesktopFolderPath()}));
}

// A path no file can have fails its add: one chosen file at its own step, several at the loop's.
TEST_F(UploadListTest, AFailedAddIsReportedWithTheStepOfOneFileOrOfSeveral)
{
    // The embedded NUL makes a path no file can have.
    const QString broken = QStringLiteral("/pics/a") + QChar(0) + QStringLiteral("b.jpg");
    for (const auto& [chosen, step] :
         {std::pair{QStringList{broken}, QStringLiteral("122")},
          std::pair{QStringList{QStringLiteral("/pics/c.jpg"), broken}, QStringLiteral("140")}}) {
        scriptedDialogs().reset();
        list.clear();
        scriptedDialogs().answerOpenFiles(chosen);
        AddChosenFiles(list);
        EXPECT_EQ(scriptedDialogs().reportedSteps(), QStringList{step});
        // Every file before the broken last one stays listed: for one file none, for two just
        // "/pics/c.jpg". A single file fails at step 122, several at the loop's step 140.
        EXPECT_EQ(list.paths(), chosen.mid(0, chosen.size() - 1));
    }
}

TEST_F(UploadListTest, AFolderAddsItsFilesThenItsSubfoldersFilesLevelByLevel)
{
    touch(QStringLiteral("top.jpg"));
    touch(QStringLiteral("notes.txt"));
    touch(QStringLiteral("~draft.txt"));
    touch(QStringLiteral(".shown-hidden.txt"));
    touch(QStringLiteral("b/b.txt"));
    touch(QStringLiteral("a/a.txt"));
    touch(QStringLiteral("a/a1/deep.txt"));
    touch(QStringLiteral(".secret/never.txt"));
    scriptedDialogs().answerInput(QStringLiteral("*"));
    scriptedDialogs().answerFolder(tree.path());
    AddFolderFiles(list, pointer);
    // Files at the top level come first, then every file one level down, then two levels down. A
    // dot-file at the top is listed, "~draft.txt" is not, and ".secret" is never entered.
    EXPECT_EQ(relativePaths(),
              (QStringList{".shown-hidden.txt", "notes.txt", "top.jpg", "a/a.txt", "b/b.txt", "a/a1/deep.txt"}));
    EXPECT_EQ(scriptedDialogs().shown().at(0).text,
              QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all "
                             "doc files, etc.)"));
    EXPECT_EQ(scriptedDialogs().shown().at(0).title, QStringLiteral("Ferrowind"));
    EXPECT_EQ(scriptedDialogs().lastDefaultAnswer(), QStringLiteral("*"));
    EXPECT_EQ(scriptedDialogs().shown().at(1).title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(pointer.value(), WindowPointer::Arrow);

    list.clear();
    scriptedDialogs().answerInput(QStringLiteral("jpg"));
    // The trailing slash on the folder must not produce "//" in the joined paths. The answer "jpg"
    // keeps only top.jpg.
    scriptedDialogs().answerFolder(tree.path() + QStringLiteral("/"));
    AddFolderFiles(list, pointer);
    EXPECT_EQ(relativePaths(), QStringList{"top.jpg"});
    EXPECT_FALSE(list.paths().value(0).contains(QLatin1String("//")));
}

TEST_F(UploadListTest, CancellingAddsNothing)
{
    touch(QStringLiteral("a.txt"));
    // An empty extension answer, and then an empty folder answer, each add nothing and show no
    // message.
    scriptedDialogs().answerInput(QString());
    AddFolderFiles(list, pointer);
    scriptedDialogs().answerInput(QStringLiteral("*"));
    scriptedDialogs().answerFolder(QString());
    AddFolderFiles(list, pointer);
    EXPECT_EQ(list.entryCount(), 0);
    EXPECT_TRUE(scriptedDialogs().messageTexts().isEmpty());
}

TEST_F(UploadListTest, JoiningAtTheRootDoesNotDoubleTheSlash)
{
    // JoinPath adds a slash only when the folder does not already end with one.
    EXPECT_EQ(JoinPath(QStringLiteral("/"), QStringLiteral("a.jpg")), QStringLiteral("/a.jpg"));
    EXPECT_EQ(JoinPath(QStringLiteral("/pics"), QStringLiteral("a.jpg")), QStringLiteral("/pics/a.jpg"));
    EXPECT_EQ(JoinPath(QStringLiteral("/pics/"), QStringLiteral("a.jpg")), QStringLiteral("/pics/a.jpg"));
}

TEST_F(UploadListTest, DeleteAndDoubleClickRemoveTheSelectedEntryOnly)
{
    for (const char* path : {"/a", "/b", "/c", "/d"})
        list.addPath(QLatin1String(path));
    // Delete with no current item removes nothing.
    QTest::keyClick(&list, Qt::Key_Delete); // nothing selected: nothing happens
    EXPECT_EQ(list.entryCount(), 4);

    list.setCurrentItem(list.topLevelItem(1));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.paths(), (QStringList{"/a", "/c", "/d"}));

    // After "/b" was removed, row 2 holds "/d", which the double-click removes.
    const QRect row = list.visualItemRect(list.topLevelItem(2));
    ASSERT_FALSE(row.isEmpty());
    // A double-click arrives as a click followed by the double-click event.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(list.paths(), (QStringList{"/a", "/c"}));
}

} // namespace
