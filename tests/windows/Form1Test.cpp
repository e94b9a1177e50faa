/*
 * Drives the login form through its widgets the way a user would: it types into the five line
 * edits, tabs between them and clicks the buttons. It then checks what the form stored in
 * Settings, which boxes scriptedDialogs recorded, and the window pointer afterwards. Each test
 * gets a new fixture whose SetUp runs Form_Load before showing the form, so the fields start with
 * what Form_Load put in them. Tests that need a live database begin with REQUIRE_TEST_SERVER. The
 * last test builds its own Form1 objects and uses setNextAction to see whether Form_Load carries
 * on by itself.
 */
#include "windows/Form1.h"
#include "Child.h"
#include "Login.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "base/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class Form1Test : public ::testing::Test {
protected:
    // Form_Load runs before show so that the window first appears with its loaded values. The
    // assertion stops the test if the window is never exposed, because the focus and mouse tests
    // need a mapped window.
    void SetUp() override
    {
        form.Form_Load();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Both lookups go by object name, so a renamed widget in the form breaks every test that uses
    // that name.
    QLineEdit* field(const char* name) { return child<QLineEdit>(&form, name); }
    QPushButton* button(const char* name) { return child<QPushButton>(&form, name); }
    // Maps the login onto the boxes: Text1 server, Text2 user, Text3 password, Text4 database,
    // Text5 port. It uses setText, not key events.
    void typeLogin(const LoginValues& login)
    {
        field("Text1")->setText(login.server);
        field("Text2")->setText(login.user);
        field("Text3")->setText(login.password);
        field("Text4")->setText(login.database);
        field("Text5")->setText(login.port);
    }

    Form1 form;
};

// Compared whole, so any change to this wording fails both failure tests.
const QString CouldNotConnect = QStringLiteral(
    "Could not connect. Please check with your administrator. Make sure you are allowed to connect to your database "
    "remotely and not just through web-based control panels.");

TEST_F(Form1Test, TabRunsThroughTheFieldsThenTheButtons)
{
    field("Text1")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    // Seven Tab presses from Text1 visit eight widgets in all. The expected order puts the port
    // (Text5) right after the server, and the buttons in falling number order.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(visited,
              (QStringList{"Text1", "Text5", "Text2", "Text3", "Text4", "PushButton5", "PushButton4", "PushButton3"}));
}

// Checks both ways into a field, Tab and mouse click. processEvents lets queued events run before
// selectedText is read.
TEST_F(Form1Test, FocusSelectsTheWholeText)
{
    field("Text2")->setText(QStringLiteral("someone"));
    field("Text1")->setFocus();
    QTest::keyClick(field("Text1"), Qt::Key_Tab); // to the port
    QTest::keyClick(field("Text5"), Qt::Key_Tab); // to the user name
    QCoreApplication::processEvents();
    EXPECT_EQ(field("Text2")->selectedText(), QStringLiteral("someone"));

    // Text4 is clicked and edited first, so the later click on Text1 moves focus in from another
    // field. Text1 still holds "localhost" as SetUp left it.
    QTest::mouseClick(field("Text4"), Qt::LeftButton);
    field("Text4")->setText(QStringLiteral("shop"));
    QTest::mouseClick(field("Text1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(field("Text1")->selectedText(), QStringLiteral("localhost"));
}

// Each field writes its own Settings key on every keystroke: Text5 to MyPort, Text3 to MyPassword.
TEST_F(Form1Test, EachKeystrokeIsStoredAtOnce)
{
    field("Text5")->clear();
    // The "unset" default would be returned for a missing key, so an empty result shows that
    // clear() stored an empty value rather than removing the key.
    EXPECT_EQ(Settings::get(QStringLiteral("MyPort"), QStringLiteral("unset")), QString());
    QTest::keyClick(field("Text5"), Qt::Key_3);
    EXPECT_EQ(Settings::get(QStringLiteral("MyPort")), QStringLiteral("3"));
    QTest::keyClick(field("Text5"), Qt::Key_7);
    EXPECT_EQ(Settings::get(QStringLiteral("MyPort")), QStringLiteral("37"));
    // The semicolon is stored as typed, while the box shows one asterisk per character: three for
    // "a;b".
    QTest::keyClicks(field("Text3"), QStringLiteral("a;b"));
    EXPECT_EQ(Settings::get(QStringLiteral("MyPassword")), QStringLiteral("a;b"));
    EXPECT_EQ(field("Text3")->displayText(), QStringLiteral("***"));
}

TEST_F(Form1Test, TestConnectionWithGoodValuesSaysSo)
{
    REQUIRE_TEST_SERVER();
    typeLogin(TestServer::login());
    // PushButton5 tests the connection. The pointer must be back to Arrow once the box has been
    // shown.
    QTest::mouseClick(button("PushButton5"), Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{QStringLiteral("Connection successful.")});
    EXPECT_EQ(scriptedDialogs().shown().at(0).title, QStringLiteral("Ferrowind"));
    EXPECT_EQ(form.pointer().value(), WindowPointer::Arrow);
}

TEST_F(Form1Test, TestConnectionWithAWrongPasswordOrAClosedPortShowsOnlyTheFailure)
{
    REQUIRE_TEST_SERVER();
    LoginValues wrongPassword = TestServer::login();
    wrongPassword.password = QStringLiteral("wrong");
    LoginValues closedPort = TestServer::login();
    closedPort.port = QStringLiteral("1");
    LoginValues unknownDatabase = TestServer::login(QStringLiteral("no_such_database"));
    // A wrong password, a closed port and an unknown database all give the same generic text with
    // no icon. The WindowPointer value and the Qt cursor shape are checked separately.
    for (const LoginValues& login : {wrongPassword, closedPort, unknownDatabase}) {
        // The reset makes messageTexts hold only this round's box.
        scriptedDialogs().reset();
        typeLogin(login);
        QTest::mouseClick(button("PushButton5"), Qt::LeftButton);
        EXPECT_EQ(scriptedDialogs().messageTexts(), QStringList{CouldNotConnect});
        EXPECT_EQ(scriptedDialogs().shown().at(0).icon, Dialogs::Icon::None);
        EXPECT_EQ(form.pointer().value(), WindowPointer::Arrow);
        EXPECT_EQ(form.cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(Form1Test, HelpShowsTheAdvice)
{
    // PushButton4 shows the help. Only the first and last sentences are checked, and the "\r\r"
    // pairs are part of the stored text.
    QTest::mouseClick(button("PushButton4"), Qt::LeftButton);
    const QStringList texts = scriptedDialogs().messageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(
        QStringLiteral("If you cannot establish connection to your database with this program, please go to: \r\r")));
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("\r\r Finally, make sure your host allows a direct connection to "
                                                 "your MySQL database -- not a web based connection, for example.")));
}

TEST_F(Form1Test, TheLoadConnectsByItselfOnlyWithServerUserPasswordAndDatabase)
{
    REQUIRE_TEST_SERVER();
    const LoginValues login = TestServer::login(QStringLiteral("mysql"));
    bool nextRan = false;
    // storeLogin rewrites every key in each round, so only one of the four is empty at a time.
    // With any one of them blank, Form_Load must not call the next action.
    for (const char* emptyKey : {"MyServer", "MyUser", "MyPassword", "MyDatabase"}) {
        storeLogin(login);
        Settings::save(QLatin1String(emptyKey), QString());
        // A new Form1 is built each round because Form_Load reads the settings when it runs.
        Form1 fresh;
        fresh.setNextAction([&] { nextRan = true; });
        fresh.Form_Load();
        EXPECT_FALSE(nextRan) << emptyKey << " was empty";
    }

    // With every value but the port, it goes on by itself: "localhost" and no port reach the
    // local socket (scripts/test points MYSQL_UNIX_PORT at the test server's).
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MYSQL_UNIX_PORT"));
    // Server "localhost", the real database and an empty port: the only value missing is the port,
    // and that one is allowed to be blank.
    Settings::save(QStringLiteral("MyServer"), QStringLiteral("localhost"));
    Settings::save(QStringLiteral("MyDatabase"), login.database);
    Settings::save(QStringLiteral("MyPort"), QString());
    Form1 complete;
    complete.setNextAction([&] { nextRan = true; });
    complete.Form_Load();
    EXPECT_TRUE(nextRan);
    // Going on by itself also means no box was shown on the way.
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());
}

} // namespace
