/*
 * Checks the folder walker and the file lister against real folders built in a temporary
 * directory. Each test shapes a tree with the fixture's mkdir and touch. It then compares the
 * walk, with the temporary path cut off each entry, or the names ListFolderFiles returns, with the
 * expected list. The walk must go level by level in case-blind name order and leave out hidden
 * folders, names that do not decode and link loops. The lister must take hidden files, match the
 * pattern without regard to case and leave folders out.
 */
#include "fs/FolderWalk.h"
#include "FileContents.h"
#include "QtPrinting.h"
#include "base/TransferObserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

class FolderWalkTest : public ::testing::Test {
protected:
    // QTemporaryDir cannot remove a name that does not decode; std::filesystem takes bytes.
    ~FolderWalkTest() override { std::filesystem::remove_all(QFile::encodeName(tree.path()).toStdString()); }
    void mkdir(const char* relative) { ASSERT_TRUE(QDir().mkpath(tree.filePath(QLatin1String(relative)))); }
    void touch(const char* relative) { writeFile(tree.filePath(QLatin1String(relative)), {}); }
    QString root() const { return tree.path() + QStringLiteral("/"); }
    QStringList walk()
    {
        QStringList folders{root()};
        TransferObserver none;
        AddSubFolders(folders, true, none);
        for (QString& folder : folders)
            folder.remove(0, tree.path().size());
        return folders;
    }
    QTemporaryDir tree;
};

TEST_F(FolderWalkTest, WalksLevelByLevelAndSkipsHiddenFolders)
{
    mkdir("b");
    mkdir("a/a1");
    mkdir(".hidden/inside");
    touch("a/file.txt");
    // All folders of one depth come before any deeper one, so "/b/" precedes "/a/a1/"; neither
    // .hidden nor its child shows, and neither does the file.
    EXPECT_EQ(walk(), (QStringList{"/", "/a/", "/b/", "/a/a1/"}));

    QStringList flat{root()};
    TransferObserver none;
    AddSubFolders(flat, false, none);
    // With false the walk stays one level deep: the root, a and b make 3.
    EXPECT_EQ(flat.size(), 3);
}

TEST_F(FolderWalkTest, EachLevelIsInNameOrderIgnoringCase)
{
    for (const char* folder : {"B", "a", "c", "a/B", "a/a", "a/c"})
        mkdir(folder);
    EXPECT_EQ(walk(), (QStringList{"/", "/a/", "/B/", "/c/", "/a/a/", "/a/B/", "/a/c/"}));
}

TEST_F(FolderWalkTest, SkipsUnrepresentableNamesAndLinkLoops)
{
    mkdir("a");
    // Made from raw bytes through the system call, since this name does not decode to a QString;
    // it and its child "below" must both be left out.
    const QByteArray odd = QFile::encodeName(tree.path()) + "/bad\xff\xfe";
    ASSERT_EQ(::mkdir(odd.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((odd + "/below").constData(), 0755), 0);
    // A link back to the root; following it would repeat the tree without end, and it must not
    // show up as "/a/loop/".
    ASSERT_TRUE(QFile::link(tree.path(), tree.filePath(QStringLiteral("a/loop"))));
    EXPECT_EQ(walk(), (QStringList{"/", "/a/"}));
}

TEST_F(FolderWalkTest, ListsMatchingFilesHiddenIncludedButNoFolders)
{
    touch("b.txt");
    touch("A.TXT");
    touch(".hidden.txt");
    touch("noextension");
    touch("atxt");
    touch("b.mytxt");
    mkdir("folder.txt");
    EXPECT_EQ(ListFolderFiles(root(), QStringLiteral("*.txt")), (QStringList{".hidden.txt", "A.TXT", "b.txt"}));
    EXPECT_EQ(ListFolderFiles(tree.path(), QStringLiteral("*.*")),
              (QStringList{".hidden.txt", "A.TXT", "atxt", "b.mytxt", "b.txt", "noextension"}));
    EXPECT_TRUE(ListFolderFiles(root(), QStringLiteral("*.doc")).isEmpty());
}

TEST_F(FolderWalkTest, ListsManyFiles)
{
    for (int i = 0; i < 150; ++i)
        touch(QStringLiteral("f%1.jpg").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData());
    const QStringList names = ListFolderFiles(root(), QStringLiteral("*.jpg"));
    ASSERT_EQ(names.size(), 150);
    EXPECT_EQ(names.first(), QStringLiteral("f000.jpg"));
    EXPECT_EQ(names.last(), QStringLiteral("f149.jpg"));
}

} // namespace
