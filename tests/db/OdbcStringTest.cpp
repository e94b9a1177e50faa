/*
 * Tests OdbcString quoting and parsing. Ordinary values pass through quoteValue unchanged, while
 * values holding separators, braces or edge blanks are quoted so that parse reads back the same
 * text. Keys match in any case with the first one kept, and an unclosed brace throws DbError.
 */
#include "db/OdbcString.h"
#include "QtPrinting.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

namespace {

TEST(OdbcStringTest, OrdinaryValuesStayAsTyped)
{
    for (const char* value : {"", "localhost", "3306", "user.name", "pa ss"})
        EXPECT_EQ(OdbcString::quoteValue(QString::fromUtf8(value)), QString::fromUtf8(value));
}

TEST(OdbcStringTest, SpecialValuesSurviveTheRoundTrip)
{
    for (const char* value : {"a;b", "x=y", "{braced}", "}", "}}{", " lead", "trail ", "p;w=}{ ", "ä;ö"}) {
        const QString original = QString::fromUtf8(value);
        // The value sits between other keys, so a quoting slip would also corrupt PORT.
        const QString text = QStringLiteral("DRIVER={MySQL ODBC 5.1 Driver};PASSWORD=") +
                             OdbcString::quoteValue(original) + QStringLiteral(";PORT=1;");
        const auto keys = OdbcString::parse(text);
        EXPECT_EQ(keys.value(QStringLiteral("PASSWORD")), original) << value;
        EXPECT_EQ(keys.value(QStringLiteral("PORT")), QStringLiteral("1")) << value;
    }
}

TEST(OdbcStringTest, KeysAreReadInAnyCaseAndTheFirstOneCounts)
{
    // "server=a" comes first, so it wins over "Server=b".
    const auto keys = OdbcString::parse(QStringLiteral("server=a;Server=b;user=u"));
    EXPECT_EQ(keys.value(QStringLiteral("SERVER")), QStringLiteral("a"));
    EXPECT_EQ(keys.value(QStringLiteral("USER")), QStringLiteral("u"));
}

TEST(OdbcStringTest, AnUnclosedBraceIsRefused)
{
    EXPECT_THROW(OdbcString::parse(QStringLiteral("PASSWORD={abc;PORT=1;")), DbError);
}

} // namespace
