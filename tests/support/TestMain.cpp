#include "ScriptedDialogs.h"
#include "base/PathChecks.h"
#include "fs/AtomicFile.h"
#include "widgets/WindowHelpers.h"
#include "windows/MakerSite.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts with an empty settings store and no dialogs shown, and ends with every
// scripted answer used.
class FreshState : public ::testing::EmptyTestEventListener {
public:
    // Every process-wide hook is set here, before each test, so that a test that fails halfway
    // cannot leave its own in place for the next.
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
        scriptedDialogs().reset();
        setDialogs(&scriptedDialogs());
        // No skin, hand cursor or start-up picture unless a test puts one there.
        setApplicationFolderForTesting(m_applicationFolder.path());
        setEndProgramForTesting([] {});
        setMakerSiteDrawForTesting([] { return 1; }); // never a browser from a test
        setUrlOpenerForTesting([](const QUrl& url) { ADD_FAILURE() << "would open " << url.toString().toStdString(); });
        AtomicFile::setUnnamedFilesForTesting(true);
        qApp->setStyleSheet(QString());
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        EXPECT_FALSE(scriptedDialogs().hasUnusedAnswers()) << "a scripted answer was never asked for";
    }

private:
    std::unique_ptr<QTemporaryDir> m_settings;
    QTemporaryDir m_applicationFolder;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("FERROWIND_DEVELOPMENT_RUN", "1");
    QApplication app(argc, argv);
    setDialogs(&scriptedDialogs());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
