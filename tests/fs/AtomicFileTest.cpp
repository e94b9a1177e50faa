#include "fs/AtomicFile.h"
#include "FileContents.h"
#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "base/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>
#include <sys/stat.h>

namespace {

void save(const QString& path, const QByteArray& bytes)
{
    AtomicFile file(path);
    file.write(bytes.constData(), bytes.size());
    file.commit();
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode;
}

// Both ways of writing: unnamed files, and temporary names where a file system has none.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { AtomicFile::setUnnamedFilesForTesting(GetParam()); }
    QTemporaryDir dir;
};

TEST_P(AtomicFileTest, AnOlderFileKeepsItsPermissionsAndALinkIsWrittenThrough)
{
    const QString older = dir.filePath(QStringLiteral("older.bin"));
    save(older, "first");
    ASSERT_EQ(::chmod(QFile::encodeName(older).constData(), 0640), 0);
    save(older, "second");
    EXPECT_EQ(readFile(older), QByteArray("second"));
    EXPECT_EQ(modeOf(older) & 07777, mode_t(0640));

    QDir(dir.path()).mkdir(QStringLiteral("elsewhere"));
    const QString target = dir.filePath(QStringLiteral("elsewhere/target.bin"));
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("elsewhere/target.bin"), link)); // relative, as users make them
    save(link, "through a new link");
    save(link, "through the link again");
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(readFile(target), QByteArray("through the link again"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"link.bin", "older.bin"}));
}

// Another user's link in a folder both may write must not aim the write at a file of the user's.
TEST_P(AtomicFileTest, ALinkOfAnotherUserIsNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can make a link that another user owns";
    const QString target = dir.filePath(QStringLiteral("mine.txt"));
    const QString link = dir.filePath(QStringLiteral("theirs.bin"));
    writeFile(target, "keep me");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    EXPECT_THROW(save(link, "overwritten"), FileError);
    EXPECT_EQ(readFile(target), QByteArray("keep me"));
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
}

TEST_P(AtomicFileTest, AFailureHalfwayKeepsTheOlderFileAndLeavesNothingElse)
{
    const QString path = dir.filePath(QStringLiteral("kept.bin"));
    save(path, "the older file");
    {
        const FileSizeLimit limit(1024 * 1024);
        const QByteArray big(3 * 1024 * 1024, 'z');
        EXPECT_THROW(save(path, big), FileError);
    }
    EXPECT_EQ(readFile(path), QByteArray("the older file"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"kept.bin"});
}

INSTANTIATE_TEST_SUITE_P(Unnamed, AtomicFileTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(TemporaryName, AtomicFileTest, ::testing::Values(false));

} // namespace
