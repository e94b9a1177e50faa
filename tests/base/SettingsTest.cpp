#include "base/Settings.h"
#include "Child.h"
#include "QtPrinting.h"
#include "windows/Form1.h"

#include <QFile>
#include <QLineEdit>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Called with the name of each file that a rename or a link has just put in place.
std::function<void(const char* placed)> afterPlacing;

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

// The store's file is put in place by a link (a new file) or a rename (a replaced one): these
// see each new file as it lands under its name.
extern "C" int rename(const char* from, const char* to) noexcept
{
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    const int result = next(from, to);
    if (result == 0 && afterPlacing)
        afterPlacing(to);
    return result;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept
{
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = next(fromFolder, from, toFolder, to, flags);
    if (result == 0 && toFolder == AT_FDCWD && afterPlacing)
        afterPlacing(to);
    return result;
}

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

// Narrowing the file after the save would leave the password readable by others meanwhile.
TEST(SettingsTest, ThePasswordNeverLandsInAFileOthersMayRead)
{
    const QByteArray store = QFile::encodeName(Settings::filePath());
    QStringList seen;
    afterPlacing = [&](const char* placed) {
        struct stat status {};
        if (store == placed && ::stat(placed, &status) == 0)
            seen.append(QString::number(status.st_mode & 0777, 8));
    };
    Settings::save(QStringLiteral("MyPassword"), QStringLiteral("secret")); // a new file
    ASSERT_TRUE(QFile::setPermissions(Settings::filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    Settings::save(QStringLiteral("MyPassword"), QStringLiteral("secret")); // one others may read
    afterPlacing = nullptr;
    EXPECT_EQ(seen, (QStringList{"600", "600"}));
}

TEST(SettingsTest, TheFirstStartStoresServerAndPort)
{
    Form1 form;
    form.Form_Load();
    EXPECT_EQ(child<QLineEdit>(&form, "Text1")->text(), QStringLiteral("localhost"));
    EXPECT_EQ(child<QLineEdit>(&form, "Text5")->text(), QStringLiteral("3306"));
    EXPECT_EQ(Settings::get(QStringLiteral("MyServer")), QStringLiteral("localhost"));
    EXPECT_EQ(Settings::get(QStringLiteral("MyPort")), QStringLiteral("3306"));
}

TEST(SettingsTest, AStoredEmptyServerIsShownEmpty)
{
    Settings::save(QStringLiteral("MyServer"), QString());
    Form1 form;
    form.Form_Load();
    EXPECT_EQ(child<QLineEdit>(&form, "Text1")->text(), QString());
}

} // namespace
