/*
 * Tests the path helpers against a temporary folder that SetUp fills afresh for each test with a
 * plain file, a dot-hidden file and a subfolder. FileExistsByDir accepts only visible ordinary
 * files, while FileExists accepts folders too, and IsFolder accepts a trailing slash.
 * DesktopFolderPath is checked against a session whose HOME and XDG_CONFIG_HOME point into a
 * temporary folder. DesktopFolderOfSession sets both in its constructor and restores them in its
 * destructor. CenterForm is checked with a window wider than the screen.
 */
#include "base/PathChecks.h"
#include "FileContents.h"
#include "QtPrinting.h"
#include "widgets/WindowHelpers.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PathChecksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files are empty, since only their names and kinds matter to the checks.
        writeFile(dir.filePath(QStringLiteral("plain.jpg")), {});
        writeFile(dir.filePath(QStringLiteral(".hidden.jpg")), {});
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    QTemporaryDir dir;
};

TEST_F(PathChecksTest, FileExistsByDirFindsOnlyOrdinaryVisibleFiles)
{
    EXPECT_TRUE(FileExistsByDir(path("plain.jpg")));
    EXPECT_FALSE(FileExistsByDir(path(".hidden.jpg")));
    EXPECT_FALSE(FileExistsByDir(path("folder")));
    EXPECT_FALSE(FileExistsByDir(path("missing.jpg")));
    // An empty path counts as no file.
    EXPECT_FALSE(FileExistsByDir(QString()));
}

TEST_F(PathChecksTest, FileExistsAndIsFolder)
{
    EXPECT_TRUE(FileExists(path("plain.jpg")));
    EXPECT_TRUE(FileExists(path("folder")));
    EXPECT_FALSE(FileExists(path("missing")));
    EXPECT_TRUE(IsFolder(path("folder")));
    // A trailing slash still names the same folder.
    EXPECT_TRUE(IsFolder(path("folder") + QStringLiteral("/")));
    EXPECT_FALSE(IsFolder(path("plain.jpg")));
    EXPECT_FALSE(IsFolder(path("missing")));
}

TEST(DesktopFolderTest, EndsWithExactlyOneSlash)
{
    const QString desktop = DesktopFolderPath();
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    // The folder path must end in exactly one slash, so callers can append a file name directly.
    EXPECT_FALSE(desktop.endsWith(QLatin1String("//")));
}

// HOME and the user-dirs file as a user's session sets them, put back afterwards.
class DesktopFolderOfSession {
public:
    explicit DesktopFolderOfSession(const QString& desktopName)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        // Both variables are changed before user-dirs.dirs is written. The file names the desktop
        // as $HOME/<name>, so it resolves inside the temporary folder.
        qputenv("HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral(".config"))));
        QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
        writeFile(m_dir.filePath(QStringLiteral(".config/user-dirs.dirs")),
                  "XDG_DESKTOP_DIR=\"$HOME/" + desktopName.toUtf8() + "\"\n");
    }
    // Restoring the saved values keeps later tests from seeing the temporary home.
    ~DesktopFolderOfSession()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString path(const QString& relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home;
    QByteArray m_config;
};

TEST(DesktopFolderTest, IsTheFolderTheSessionNamesOrHomeWhenThatFolderIsMissing)
{
    // Each pass builds a fresh session, first with the named folder created and then without it.
    for (const bool made : {true, false}) {
        const DesktopFolderOfSession session(QStringLiteral("Schreibtisch"));
        if (made)
            QDir().mkpath(session.path(QStringLiteral("Schreibtisch")));
        // When the folder is missing, the expected path is the temporary home itself plus one
        // slash.
        const QString expected = made ? session.path(QStringLiteral("Schreibtisch/")) : session.path(QString()) + "/";
        EXPECT_EQ(DesktopFolderPath(), expected) << (made ? "made" : "missing");
    }
}

TEST(CenterFormTest, AWindowLargerThanTheScreenGetsNegativeEdges)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    window.resize(screen.width() + 200, 100);
    CenterForm(&window);
    // The window is screen width + 200 wide, so centring gives x = screen.x + (w − (w + 200)) / 2
    // = screen.x − 100. Its height of 100 centres normally at (h − 100) / 2.
    EXPECT_EQ(window.x(), screen.x() - 100);
    EXPECT_EQ(window.y(), screen.y() + (screen.height() - 100) / 2);
}

} // namespace
