/*
 * Checks the error-report text and the Guard that runs a handler's numbered steps. compose joins a
 * message, a location and a line number with carriage returns, and adds a closing support line.
 * Guard::step catches whatever a step throws, shows it as a warning dialog and goes on to the next
 * step. Guard::test treats a check that throws as true. Dialogs are captured by scriptedDialogs,
 * so each test reads back what was shown.
 */
#include "base/ErrorReport.h"
#include "ScriptedDialogs.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

namespace {

const QString Location = QStringLiteral("in Tarnwick11/7/2013.Form1.PushButton3_Click ");

TEST(ErrorReportTest, ComposesTheMessageExactly)
{
    // The location ends in a space, so compose can append "at line N" straight after it.
    EXPECT_EQ(ErrorReport::location(QStringLiteral("Form1"), QStringLiteral("PushButton3_Click")), Location);
    EXPECT_EQ(ErrorReport::compose(QStringLiteral("Lost connection"), Location, 106),
              QStringLiteral("Lost connection\r\nin Tarnwick11/7/2013.Form1.PushButton3_Click at line 106\r\r"
                             "Please email screenshot of this message to support@ferrowind.app"));
    // An empty message still gives the line break and the location.
    EXPECT_TRUE(ErrorReport::compose(QString(), Location, 100).startsWith(QStringLiteral("\r\nin Tarnwick")));
}

TEST(ErrorReportTest, EachFailedStepIsReportedAndTheHandlerGoesOn)
{
    Guard guard(Location);
    QList<int> ran;
    // Both a DbError and a std::runtime_error are caught, and the steps after each still run. So
    // only 102 and 106 are appended, and two dialogs appear.
    guard.step(100, [&] { throw DbError(QStringLiteral("first")); });
    guard.step(102, [&] { ran.append(102); });
    guard.step(104, [&] { throw std::runtime_error("second"); });
    guard.step(106, [&] { ran.append(106); });

    EXPECT_EQ(ran, (QList<int>{102, 106}));
    const auto& shown = scriptedDialogs().shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(shown[0].icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("first\r\n") + Location + QStringLiteral("at line 100\r\r")));
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("at line 104")));
}

TEST(ErrorReportTest, AFailedTestLetsTheGuardedStepsRun)
{
    Guard guard(Location);
    // A check that throws counts as true, so its guarded steps run, and the throw is reported like
    // a failed step.
    EXPECT_TRUE(guard.test(140, []() -> bool { throw std::runtime_error("cannot tell"); }));
    EXPECT_FALSE(guard.test(142, [] { return false; }));
    ASSERT_EQ(scriptedDialogs().shown().size(), 1);
    EXPECT_TRUE(scriptedDialogs().shown()[0].text.contains(QStringLiteral("at line 140")));
}

TEST(ErrorReportTest, ShowingNeverThrows)
{
    // With no dialogs set, show must still return quietly. The scripted dialogs are put back
    // because later tests read them.
    setDialogs(nullptr);
    EXPECT_NO_THROW(ErrorReport::show(Location, 100, QStringLiteral("x")));
    setDialogs(&scriptedDialogs());
}

} // namespace
