// What the login window's "Test Connection" box says for the logins of other kinds of account.
#include "Child.h"
#include "ScriptedDialogs.h"
#include "TestAccount.h"
#include "TestServer.h"
#include "windows/Form1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString CouldNotConnect = QStringLiteral(
    "Could not connect. Please check with your administrator. Make sure you are allowed to connect to your database "
    "remotely and not just through web-based control panels.");

class LoginBoxTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        form.Form_Load();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The box "Test Connection" shows for these values, typed into the fields.
    QStringList testConnection(const LoginValues& login)
    {
        child<QLineEdit>(&form, "Text1")->setText(login.server);
        child<QLineEdit>(&form, "Text2")->setText(login.user);
        child<QLineEdit>(&form, "Text3")->setText(login.password);
        child<QLineEdit>(&form, "Text4")->setText(login.database);
        child<QLineEdit>(&form, "Text5")->setText(login.port);
        scriptedDialogs().reset();
        QTest::mouseClick(child<QPushButton>(&form, "PushButton5"), Qt::LeftButton);
        return scriptedDialogs().messageTexts();
    }

    // The scratch database's login as the account user, whose password is "pw".
    LoginValues loginAs(const QString& user) const
    {
        LoginValues login = db->login();
        login.user = user;
        login.password = QStringLiteral("pw");
        return login;
    }

    Form1 form;
};

TEST_F(LoginBoxTest, AnExpiredPasswordIsNamedAfterTheFailure)
{
    const TestAccount account(*db, QStringLiteral("fw_expired"), QStringLiteral("%"),
                              QStringLiteral("IDENTIFIED BY 'pw' PASSWORD EXPIRE"));
    const QStringList shown = testConnection(loginAs(QStringLiteral("fw_expired")));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(CouldNotConnect + QStringLiteral("\r\r"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("The password of this account has expired")))
        << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QStringLiteral("You must SET PASSWORD"))) << "the library's own words stay out";
}

// "localhost" with the server's TCP port reaches the server through that port. The account may log
// in only from 127.0.0.1, which a login through the local socket never comes from: only TCP can
// succeed. (The client library reads MYSQL_UNIX_PORT once per process, so a missing socket cannot
// be set up for one test.)
TEST_F(LoginBoxTest, LocalhostWithTheServersPortLogsInOverTcp)
{
    const TestAccount account(*db, QStringLiteral("fw_tcp"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("IDENTIFIED BY 'pw'"));
    LoginValues login = loginAs(QStringLiteral("fw_tcp"));
    login.server = QStringLiteral("localhost");
    EXPECT_EQ(testConnection(login), QStringList{QStringLiteral("Connection successful.")});
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("MYSQL_UNIX_PORT"));
    login.port.clear(); // the test server's local socket, which the account cannot use
    EXPECT_EQ(testConnection(login), QStringList{CouldNotConnect});
}

} // namespace
