#include "BytePattern.h"
#include "Child.h"
#include "FileContents.h"
#include "ScriptedDialogs.h"
#include "TestServer.h"
#include "app/WindowFlow.h"
#include "widgets/NameList.h"
#include "windows/Form1.h"
#include "windows/Form2.h"
#include "windows/UploadList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The cipher of the session that runs the statement, as the server sees it: empty for a plain one.
const QString SessionCipher =
    QStringLiteral("(SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE VARIABLE_NAME = 'Ssl_cipher')");

class TlsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TLS_TEST_SERVER();
        db = std::make_unique<ScratchDatabase>(TlsServer::login());
        // Each row records the cipher of the session that stored it; the view shows the cipher of
        // the session that reads it.
        db->exec(QStringLiteral("CREATE TABLE pics (id INT AUTO_INCREMENT PRIMARY KEY, photo LONGBLOB, "
                                "cipher VARCHAR(200))"));
        db->exec(QStringLiteral("CREATE TRIGGER pics_cipher BEFORE INSERT ON pics FOR EACH ROW SET NEW.cipher = ") +
                 SessionCipher);
        db->exec(
            QStringLiteral("CREATE VIEW readers AS SELECT CAST(%1 AS BINARY) AS cipher FROM pics").arg(SessionCipher));
    }
    static void select(QWidget* window, const char* list, const QString& name)
    {
        auto* names = child<NameList>(window, QLatin1String(list));
        const auto found = names->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << list << ": " << name.toStdString();
        names->setCurrentItem(found.first());
    }
    static void type(QWidget* window, const char* field, const QString& text)
    {
        child<QLineEdit>(window, QLatin1String(field))->setText(text);
    }
    static void click(QWidget* window, const char* button)
    {
        QTest::mouseClick(child<QPushButton>(window, QLatin1String(button)), Qt::LeftButton);
    }
    // Downloads one field of a table through the main window's download frame into folder, as
    // prefix1.bin, prefix2.bin, ...
    static void download(Form2* main, const QString& table, const QString& field, const QString& folder,
                         const QString& prefix)
    {
        select(main, "List1", table);
        select(main, "List2", field);
        type(main, "Text1", folder);
        type(main, "Text2", prefix);
        type(main, "Text3", QStringLiteral("bin"));
        click(main, "PushButton1");
    }
    std::unique_ptr<ScratchDatabase> db;
};

// "localhost" with the server's own TCP port, as a user types them, reaches the server that takes
// encrypted sessions only; the account requires TLS. Every session of the windows is encrypted.
TEST_F(TlsWindowTest, AnAccountThatRequiresTlsLogsInAndAValueMovesBothWaysEncrypted)
{
    const LoginValues login = db->login();
    WindowFlow flow;
    flow.start();
    Form1* form1 = flow.loginWindow();
    type(form1, "Text1", QStringLiteral("localhost"));
    type(form1, "Text2", login.user);
    type(form1, "Text3", login.password);
    type(form1, "Text4", login.database);
    type(form1, "Text5", login.port);
    click(form1, "PushButton3");
    Form2* main = flow.mainWindow();
    ASSERT_NE(main, nullptr) << scriptedDialogs().messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(main->isVisible());

    QTemporaryDir files;
    const QByteArray value = patterned(300000, 18); // many TLS records, every byte value
    select(main, "List4", QStringLiteral("pics"));
    select(main, "List3", QStringLiteral("photo"));
    child<UploadList>(main, "ListView1")->addPath(writeFile(files.filePath(QStringLiteral("in.bin")), value));
    click(main, "PushButton7");
    EXPECT_EQ(scriptedDialogs().messageTexts(), (QStringList{"File Stored", "Done."}));
    const auto stored = db->rows(QStringLiteral("SELECT photo, cipher FROM pics"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0], value);
    const QByteArray uploadCipher = stored[0][1];
    EXPECT_FALSE(uploadCipher.isEmpty()) << "the upload's session was not encrypted";

    scriptedDialogs().reset();
    download(main, QStringLiteral("pics"), QStringLiteral("photo"), files.path(), QStringLiteral("out"));
    download(main, QStringLiteral("readers"), QStringLiteral("cipher"), files.path(), QStringLiteral("seen"));
    EXPECT_EQ(scriptedDialogs().messageTexts(), (QStringList{"Done.", "Done."}));
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("out1.bin"))), value);
    EXPECT_EQ(readFile(files.filePath(QStringLiteral("seen1.bin"))), uploadCipher)
        << "the download's session had another cipher, or none";
}

} // namespace
