/*
 * Checks BuildConnectionString, which turns LoginValues into an ODBC string of KEY=value; pairs.
 * Default values are checked against the exact text. Other values are checked by parsing the
 * result back with OdbcString::parse, where a semicolon inside a value stays part of it, blanks
 * around values are kept and an empty port gives an empty PORT.
 */
#include "db/ConnectionString.h"
#include "QtPrinting.h"
#include "db/OdbcString.h"

#include <gtest/gtest.h>

namespace {

TEST(ConnectionStringTest, DefaultValuesGiveTheExactString)
{
    // The fields run server, user, password, database, port, as the expected strings here and
    // below show.
    const LoginValues defaults{QStringLiteral("localhost"), QString(), QString(), QString(), QStringLiteral("3306")};
    EXPECT_EQ(BuildConnectionString(defaults),
              QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=localhost;USER=;PASSWORD=;DATABASE=;PORT=3306;"));
    // UploadOption adds its OPTION pair after the string's trailing semicolon.
    EXPECT_EQ(BuildConnectionString(defaults) + UploadOption,
              QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};SERVER=localhost;USER=;PASSWORD=;DATABASE=;PORT=3306;"
                             "OPTION=133121;"));
}

TEST(ConnectionStringTest, ValuesWithSpecialCharactersCannotInjectOptions)
{
    const LoginValues login{QStringLiteral("db.example"), QStringLiteral("joe"), QStringLiteral("x;DATABASE=other"),
                            QStringLiteral("shop"), QStringLiteral("3306")};
    const auto keys = OdbcString::parse(BuildConnectionString(login) + UploadOption);
    // The password keeps its whole text and DATABASE stays "shop", so the ";DATABASE=other" inside
    // the password did not become a key.
    EXPECT_EQ(keys.value(QStringLiteral("PASSWORD")), QStringLiteral("x;DATABASE=other"));
    EXPECT_EQ(keys.value(QStringLiteral("DATABASE")), QStringLiteral("shop"));
    EXPECT_EQ(keys.value(QStringLiteral("OPTION")), QStringLiteral("133121"));
}

TEST(ConnectionStringTest, BlanksAroundValuesAreKept)
{
    const LoginValues login{QStringLiteral(" host "), QStringLiteral("u"), QStringLiteral(" pw"), QString(), QString()};
    const auto keys = OdbcString::parse(BuildConnectionString(login));
    EXPECT_EQ(keys.value(QStringLiteral("SERVER")), QStringLiteral(" host "));
    EXPECT_EQ(keys.value(QStringLiteral("PASSWORD")), QStringLiteral(" pw"));
    EXPECT_EQ(keys.value(QStringLiteral("PORT")), QString());
}

} // namespace
