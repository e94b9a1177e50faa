/*
 * Checks the settings store and the login window's first load. Settings::get returns the given
 * default only for a missing key, and the settings file carries no group or other permission bits.
 * Form1::Form_Load fills the server and port fields with localhost and 3306 and saves them, but
 * leaves a stored empty server empty.
 */
#include "connection/Settings.h"
#include "connection/Form1.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, AMissingKeyGivesTheDefaultAndAnEmptyValueStaysEmpty)
{
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer"), QStringLiteral("localhost")), QStringLiteral("localhost"));
    Settings::save(QStringLiteral("MyServer"), QString());
    // A saved empty string counts as a value, so the default is not used.
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer"), QStringLiteral("localhost")), QString());
}

TEST(SettingsTest, TheFileIsReadableByItsOwnerOnly)
{
    Settings::save(QStringLiteral("MyPassword"), QStringLiteral("secret"));
    const auto permissions = QFile::permissions(Settings::filePath());
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The owner may read the file; any group or other bit fails the test.
    EXPECT_FALSE(permissions & others);
}

TEST(SettingsTest, TheFirstStartStoresServerAndPort)
{
    Form1 form;
    form.Form_Load();
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("localhost"));
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text5"))->text(), QStringLiteral("3306"));
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer")), QStringLiteral("localhost"));
    EXPECT_EQ(Settings::get(QStringLiteral("MyPort")), QStringLiteral("3306"));
}

TEST(SettingsTest, AStoredEmptyServerIsShownEmpty)
{
    Settings::save(QStringLiteral("MyServer"), QString());
    Form1 form;
    form.Form_Load();
    EXPECT_EQ(form.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QString());
}

} // namespace
