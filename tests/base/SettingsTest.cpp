#include "base/Settings.h"
#include "QtPrinting.h"
#include "windows/Form1.h"

#include <QFile>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, AMissingKeyGivesTheDefaultAndAnEmptyValueStaysEmpty)
{
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer"), QStringLiteral("localhost")), QStringLiteral("localhost"));
    Settings::save(QStringLiteral("MyServer"), QString());
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer"), QStringLiteral("localhost")), QString());
}

TEST(SettingsTest, TheFileIsReadableByItsOwnerOnly)
{
    const auto others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    Settings::save(QStringLiteral("MyPassword"), QStringLiteral("secret"));
    const auto permissions = QFile::permissions(Settings::filePath());
    EXPECT_TRUE(permissions & QFile::ReadOwner);
    EXPECT_FALSE(permissions & others);

    // A file left open to others by some earlier program or hand is narrowed by the next save.
    for (const auto wide : {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther,
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                                QFile::ReadOther | QFile::WriteOther}) {
        ASSERT_TRUE(QFile::setPermissions(Settings::filePath(), wide));
        Settings::save(QStringLiteral("MyPassword"), QStringLiteral("secret"));
        EXPECT_FALSE(QFile::permissions(Settings::filePath()) & others);
    }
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
