#include "ScriptedDialogs.h"
#include "app/MakerSite.h"
#include "app/PathChecks.h"
#include "app/WindowHelpers.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts with an empty settings store and no dialogs shown, and ends with every
// scripted answer used.
class FreshState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_settings = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
        scriptedDialogs().reset();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        EXPECT_FALSE(scriptedDialogs().hasUnusedAnswers()) << "a scripted answer was never asked for";
    }

private:
    std::unique_ptr<QTemporaryDir> m_settings;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("FERROWIND_DEVELOPMENT_RUN", "1");
    QApplication app(argc, argv);
    // No skin, hand cursor or start-up picture unless a test puts one there.
    QTemporaryDir applicationFolder;
    setApplicationFolderForTesting(applicationFolder.path());
    setDialogs(&scriptedDialogs());
    setEndProgramForTesting([] {});
    setMakerSiteDrawForTesting([] { return 1; }); // never a browser from a test
    setUrlOpenerForTesting([](const QUrl& url) { ADD_FAILURE() << "would open " << url.toString().toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshState);
    return RUN_ALL_TESTS();
}
