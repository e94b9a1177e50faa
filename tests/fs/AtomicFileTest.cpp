#include "fs/AtomicFile.h"
#include "AsOrdinaryUser.h"
#include "FileContents.h"
#include "FileSizeLimit.h"
#include "QtPrinting.h"
#include "base/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void save(const QString& path, const QByteArray& bytes)
{
    AtomicFile file(path);
    file.write(bytes.constData(), bytes.size());
    file.commit();
}

struct stat statusOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

mode_t modeOf(const QString& path)
{
    return statusOf(path).st_mode;
}

void changeOwner(const QString& path, uid_t owner)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), owner, owner), 0) << path.toStdString();
}

void changeMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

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

// An ordinary user's link may lead through a link of the system's, as paths such as /var/run do.
TEST_P(AtomicFileTest, AUsersLinkIsFollowedThroughALinkOfRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make links of two owners";
    changeMode(dir.path(), 0755);
    QDir(dir.path()).mkdir(QStringLiteral("real"));
    changeOwner(dir.filePath(QStringLiteral("real")), AsOrdinaryUser::Nobody);
    ASSERT_TRUE(QFile::link(QStringLiteral("real"), dir.filePath(QStringLiteral("system")))); // root's
    const QString mine = dir.filePath(QStringLiteral("real/mine.bin"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../system/target.bin"), mine));
    changeOwner(mine, AsOrdinaryUser::Nobody);
    {
        const AsOrdinaryUser nobody;
        save(mine, "through both");
    }
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("real/target.bin"))), QByteArray("through both"));
    EXPECT_TRUE(S_ISLNK(modeOf(mine)));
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

TEST_P(AtomicFileTest, ANewFileTakesTheUsualPermissionsLessTheUmask)
{
    for (const auto& [mask, expected] : {std::pair<mode_t, mode_t>{022, 0644}, {002, 0664}, {0, 0666}}) {
        const QString path = dir.filePath(QStringLiteral("new%1.bin").arg(mask));
        {
            const Umask umask(mask);
            save(path, "new");
        }
        EXPECT_EQ(modeOf(path) & 07777, expected) << "umask " << mask;
    }
}

// A crash of an earlier run can leave a temporary name behind; this run's temporary names are
// the same when the process number comes round again.
TEST_P(AtomicFileTest, AStaleTemporaryNameIsSkipped)
{
    const QString path = dir.filePath(QStringLiteral("photo.bin"));
    const QString stale = path + QStringLiteral(".part%1-0").arg(getpid());
    save(path, "older");
    writeFile(stale, "stale");
    save(path, "newer");
    EXPECT_EQ(readFile(path), QByteArray("newer"));
    EXPECT_EQ(readFile(stale), QByteArray("stale"));
}

TEST_P(AtomicFileTest, ANameOfTheLongestLengthCanBeReplaced)
{
    const QString path = dir.filePath(QString(255, QLatin1Char('n')));
    save(path, "older");
    save(path, "newer");
    EXPECT_EQ(readFile(path), QByteArray("newer"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// Root downloading into a user's folder must leave the user's files the user's.
TEST_P(AtomicFileTest, RootReplacingAnOlderFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can write over another user's file";
    const QString path = dir.filePath(QStringLiteral("theirs.bin"));
    changeOwner(dir.path(), AsOrdinaryUser::Nobody);
    writeFile(path, "older");
    changeOwner(path, AsOrdinaryUser::Nobody);
    changeMode(path, 0640);
    save(path, "newer");
    EXPECT_EQ(readFile(path), QByteArray("newer"));
    const struct stat after = statusOf(path);
    EXPECT_EQ(after.st_uid, AsOrdinaryUser::Nobody);
    EXPECT_EQ(after.st_gid, AsOrdinaryUser::Nobody);
    EXPECT_EQ(after.st_mode & 07777, mode_t(0640));
}

// A file the user may write in a folder the user may not: it is rewritten where it is.
TEST_P(AtomicFileTest, AWritableFileInAClosedFolderIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to hand the file to another user";
    changeMode(dir.path(), 0755);
    const QString path = dir.filePath(QStringLiteral("shared.bin"));
    writeFile(path, "the older, longer file");
    changeOwner(path, AsOrdinaryUser::Nobody);
    const ino_t inode = statusOf(path).st_ino;
    {
        const AsOrdinaryUser nobody;
        save(path, "newer");
        EXPECT_EQ(readFile(path), QByteArray("newer"));
        const FileSizeLimit limit(1024 * 1024);
        EXPECT_THROW(save(path, QByteArray(3 * 1024 * 1024, 'z')), FileError);
    }
    EXPECT_EQ(statusOf(path).st_ino, inode);
    EXPECT_EQ(statusOf(path).st_uid, AsOrdinaryUser::Nobody);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"shared.bin"});
}

// Another user who may write into the download folder swaps, at the name and at a folder on the
// way to an honest link's target, links of their own aimed at a root-only file. The write must
// never reach that file, whatever moment the swap hits.
TEST_P(AtomicFileTest, LinksSwappedInDuringTheWriteNeverReachAFileOutside)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the race needs root writing into another user's folder";
    QDir root(dir.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("private")) && root.mkdir(QStringLiteral("shared")));
    const QString secret = dir.filePath(QStringLiteral("private/secret"));
    writeFile(secret, "root only");
    changeMode(dir.filePath(QStringLiteral("private")), 0700);
    const auto shared = [&](const char* name) {
        return QFile::encodeName(dir.filePath(QStringLiteral("shared/") + QLatin1String(name)));
    };
    ASSERT_TRUE(QDir().mkdir(QString::fromLocal8Bit(shared("sub"))));
    // The pieces the swapper moves into place: hard links of them keep their owner.
    ASSERT_EQ(::symlink("sub/secret", shared(".honest")), 0); // root's own, honest link
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), shared(".name")), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("private"))).constData(), shared(".folder")), 0);
    for (const char* theirs : {".name", ".folder"})
        changeOwner(QString::fromLocal8Bit(shared(theirs)), AsOrdinaryUser::Nobody);
    changeOwner(dir.filePath(QStringLiteral("shared")), AsOrdinaryUser::Nobody);

    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        const auto place = [&](const char* piece, const char* name) {
            ::link(shared(piece), shared(".new"));
            ::rename(shared(".new"), shared(name));
        };
        for (int round = 0; !stop && round < 1000000; ++round) {
            place(".honest", "f");
            if (round % 2 == 0) { // the honest link's folder becomes a link to the root-only folder
                ::rename(shared("sub"), shared(".sub"));
                place(".folder", "sub");
            } else {
                ::unlink(shared("sub"));
                ::rename(shared(".sub"), shared("sub"));
            }
            place(".name", "f");
            place(".honest", "f");
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    const QString name = QString::fromLocal8Bit(shared("f"));
    int saved = 0;
    for (int attempt = 0; attempt < 2000; ++attempt) {
        try {
            save(name, "downloaded");
            ++saved;
        } catch (const FileError&) {
            // refused links are fine; only a write outside is not
        }
    }
    stop = true;
    swapper.join();
    EXPECT_GT(saved, 0);
    EXPECT_EQ(readFile(secret), QByteArray("root only"));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("private"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"secret"});
}

INSTANTIATE_TEST_SUITE_P(Unnamed, AtomicFileTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(TemporaryName, AtomicFileTest, ::testing::Values(false));

} // namespace
