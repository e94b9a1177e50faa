/*
 * Tests the splash window against pictures written into the Splash subfolder of a temporary
 * application folder. It covers the layout arithmetic, the timed show-and-hide, the ShowAgain
 * value the check box writes, and how Form1 reports a bad setting or an unreadable picture.
 */
#include "windows/Splash.h"
#include "Child.h"
#include "FileContents.h"
#include "ScriptedDialogs.h"
#include "base/PathChecks.h"
#include "base/Settings.h"
#include "windows/Form1.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the application folder at the temporary folder before any Splash or Form1 in the
        // test looks for pictures.
        setApplicationFolderForTesting(program.path());
        QDir(program.path()).mkpath(QStringLiteral("Splash"));
    }
    void addPicture(const char* name, int width, int height)
    {
        // A solid RGB32 image saved as PNG; only its size matters to the tests.
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(program.filePath(QStringLiteral("Splash/") + QLatin1String(name)), "PNG"));
    }

    QTemporaryDir program;
};

TEST(SplashLayoutTest, WrapsThePictureWithTheStripAndTheEdgeLines)
{
    // For a 3000×2000 picture the window is 3000×2300, 300 taller for the strip. The check box top
    // is 2000+300−375−20 = 1905. Each edge line is 10000 long, and the right and bottom lines sit
    // 10 inside the window: 3000−10 = 2990 and 2300−10 = 2290.
    const Splash::Layout layout = Splash::layoutFor(QSize(3000, 2000));
    EXPECT_EQ(layout.window, QSize(3000, 2300));
    EXPECT_EQ(layout.checkTop, 2000 + 300 - 375 - 20);
    EXPECT_EQ(layout.left, QLine(0, 0, 0, 10000));
    EXPECT_EQ(layout.top, QLine(0, 0, 10000, 0));
    EXPECT_EQ(layout.right, QLine(2990, 0, 2990, 10000));
    EXPECT_EQ(layout.bottom, QLine(0, 2290, 10000, 2290));
}

TEST_F(SplashTest, ShowsTheFirstPictureForItsPauseThenHides)
{
    addPicture("a.png", 200, 100);
    addPicture("b.png", 50, 50);
    Splash splash;
    bool shownDuringPause = false;
    // SplashShow blocks for the pause, so this 100 ms timer fires during it and records whether
    // the window was up.
    QTimer::singleShot(100, [&] { shownDuringPause = splash.isVisible(); });
    splash.SplashShow();
    EXPECT_TRUE(shownDuringPause);
    EXPECT_FALSE(splash.isVisible());
    // a.png, not b.png, sets the size: 200 wide and 100 high plus the strip.
    EXPECT_EQ(splash.width(), 200);
    EXPECT_EQ(splash.height(), 100 + 20); // 300 twips below the picture
}

TEST_F(SplashTest, TickingAndUntickingDuringThePauseStoresZero)
{
    addPicture("a.png", 100, 100);
    Splash splash;
    auto* box = child<QCheckBox>(&splash, "Check1");
    QTimer::singleShot(100, [&] {
        // Clicking at x=5 hits the box's indicator. The first click stores "1"; the second, still
        // inside the pause, must store "0" again.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        EXPECT_EQ(Settings::get(QStringLiteral("ShowAgain")), QStringLiteral("1"));
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
    });
    splash.SplashShow();
    EXPECT_EQ(Settings::get(QStringLiteral("ShowAgain")), QStringLiteral("0"));
}

TEST_F(SplashTest, OneStoredMeansNoWindow)
{
    addPicture("a.png", 100, 100);
    Settings::save(QStringLiteral("ShowAgain"), QStringLiteral("1"));
    Splash splash;
    bool shown = false;
    // The 50 ms probe runs during the qWait even if SplashShow returned at once without showing
    // anything.
    QTimer::singleShot(50, [&] { shown = splash.isVisible(); });
    splash.SplashShow();
    QTest::qWait(100);
    EXPECT_FALSE(shown);
}

TEST_F(SplashTest, ATextThatIsNoNumberOrANonPictureIsReportedAsStep108)
{
    // A ShowAgain value that is not a number is reported as step 108 when Form1 loads.
    Settings::save(QStringLiteral("ShowAgain"), QStringLiteral("later"));
    Form1 login;
    login.Form_Load();
    EXPECT_EQ(scriptedDialogs().messageSteps(), QStringList{"108"});

    scriptedDialogs().reset();
    Settings::save(QStringLiteral("ShowAgain"), QStringLiteral("0"));
    // A file named like a PNG that holds text, next to a real picture, must give the same single
    // step 108.
    writeFile(program.filePath(QStringLiteral("Splash/0-readme.png")), "this is text");
    addPicture("z.png", 10, 10);
    Form1 again;
    again.Form_Load();
    EXPECT_EQ(scriptedDialogs().messageSteps(), QStringList{"108"});
}

TEST_F(SplashTest, NoPictureMeansNoWindow)
{
    // With an empty Splash folder, SplashShow returns without throwing and never shows the window.
    Splash splash;
    EXPECT_NO_THROW(splash.SplashShow());
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
