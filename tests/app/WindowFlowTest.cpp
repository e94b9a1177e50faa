/*
 * Drives the flow from the login window to the main window against a scratch database. SetUp adds
 * the tables pictures and notes. The tests check the following: a stored complete login opens the
 * main window with no click. A missing password or an unreachable port keeps the login window and
 * shows no dialog. Switching database reuses the same main window without a second load. Closing
 * either window calls the end-program hook once.
 */
#include "app/WindowFlow.h"
#include "Child.h"
#include "Login.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "widgets/NameList.h"
#include "widgets/WindowHelpers.h"
#include "windows/Form1.h"
#include "windows/Form2.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class WindowFlowTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // With no database available, db is null and SetUp stops before any exec.
        if (!db)
            return;
        db->exec(QStringLiteral("CREATE TABLE pictures (id INT, photo LONGBLOB)"));
        db->exec(QStringLiteral("CREATE TABLE notes (id INT, body TEXT)"));
    }
    static QStringList names(NameList* list) { return list->names(); }
    static void click(QWidget* window, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
    }
    static void setField(QWidget* window, const char* name, const QString& text)
    {
        child<QLineEdit>(window, name)->setText(text);
    }
};

TEST_F(WindowFlowTest, StoredCompleteLoginOpensTheMainWindowByItself)
{
    storeLogin(db->login());
    WindowFlow flow;
    flow.start();
    ASSERT_NE(flow.mainWindow(), nullptr);
    EXPECT_TRUE(flow.mainWindow()->isVisible());
    EXPECT_FALSE(flow.loginWindow()->isVisible());
    EXPECT_EQ(names(flow.mainWindow()->List1()), (QStringList{"notes", "pictures"}));
    EXPECT_EQ(names(flow.mainWindow()->List4()), (QStringList{"notes", "pictures"}));
    // Row 0 is notes, so both field lists below show the columns of notes.
    EXPECT_EQ(flow.mainWindow()->List1()->currentRow(), 0);
    EXPECT_EQ(names(child<NameList>(flow.mainWindow(), "List2")), (QStringList{"body", "id"}));
    EXPECT_EQ(names(child<NameList>(flow.mainWindow(), "List3")), (QStringList{"body", "id"}));
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
    // The window opens on the first stop of its tab order, the download's extension.
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.mainWindow()));
    // Text3 is the download panel's first field, which Form_Load gives focus.
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(flow.mainWindow(), "Text3"));
}

TEST_F(WindowFlowTest, AnEmptyPasswordOrAnUnreachableServerKeepsTheLoginWindow)
{
    LoginValues noPassword = db->login();
    noPassword.password.clear();
    LoginValues unreachable = db->login();
    // Port 1 stands for a server that cannot be reached.
    unreachable.port = QStringLiteral("1");
    for (const LoginValues& login : {noPassword, unreachable}) {
        storeLogin(login);
        WindowFlow flow;
        flow.start();
        EXPECT_EQ(flow.mainWindow(), nullptr);
        EXPECT_TRUE(flow.loginWindow()->isVisible());
        click(flow.loginWindow(), "PushButton3"); // "Next >" changes nothing either
        EXPECT_EQ(flow.mainWindow(), nullptr);
    }
    // Neither failure shows a dialog, even after the extra click.
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
}

TEST_F(WindowFlowTest, SwitchingDatabaseRefillsBothListsWithoutASecondLoad)
{
    ScratchDatabase other;
    other.exec(QStringLiteral("CREATE TABLE invoices (scan BLOB)"));
    WindowFlow flow;
    flow.start();
    Form1* login = flow.loginWindow();
    setField(login, "Text1", db->login().server);
    setField(login, "Text2", db->login().user);
    setField(login, "Text3", db->login().password);
    setField(login, "Text4", db->name());
    setField(login, "Text5", db->login().port);
    click(login, "PushButton3");
    Form2* main = flow.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());

    // Form_Load reloads the download settings, so a second load would overwrite this text.
    setField(main, "Text2", QStringLiteral("kept")); // a second load would bring back the stored prefix
    click(main, "PushButton5");
    EXPECT_TRUE(login->isVisible());
    EXPECT_FALSE(main->isVisible());

    setField(login, "Text4", other.name());
    click(login, "PushButton3");
    // The same main window object comes back after the switch.
    EXPECT_EQ(flow.mainWindow(), main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(names(main->List1()), QStringList{"invoices"});
    EXPECT_EQ(names(main->List4()), QStringList{"invoices"});
    EXPECT_EQ(names(child<NameList>(main, "List2")), QStringList{"scan"});
    EXPECT_EQ(child<QLineEdit>(main, "Text2")->text(), QStringLiteral("kept"));
}

TEST_F(WindowFlowTest, ClosingEitherWindowEndsTheProgram)
{
    // The counter is static so the lambda, which captures nothing, can reach it. It is reset
    // because the static outlives a single test run.
    static int ends = 0;
    ends = 0;
    setEndProgramForTesting([] { ++ends; });
    storeLogin(db->login());
    WindowFlow flow;
    flow.start();
    flow.mainWindow()->close();
    EXPECT_EQ(ends, 1);
    // Closing the login window also ends the program, bringing the count to two.
    flow.loginWindow()->close();
    EXPECT_EQ(ends, 2);
}

} // namespace
