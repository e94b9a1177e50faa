/*
 * Checks that ShownText turns control characters into visible escapes while keeping printable
 * text, including accented, CJK, emoji and no-break-space characters, in both line-break modes.
 */
#include "base/ShownText.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownTextTest, ControlCharactersAreEscapedAndTextIsKept)
{
    struct Case {
        QString text;
        LineBreaks lineBreaks;
        QString shown;
    };
    const QList<Case> cases{
        {QStringLiteral("\x1b[31mred\x07"), LineBreaks::Escaped, QStringLiteral("\\x1b[31mred\\x07")},
        {QStringLiteral("a\tb\nc\rd\x7f"), LineBreaks::Escaped, QStringLiteral("a\\tb\\nc\\rd\\x7f")},
        {QStringLiteral("été \u00a0日本 \u009b2J \U0001F600"), LineBreaks::Escaped,
         QStringLiteral("été \u00a0日本 \\u009b2J \U0001F600")},
        {QStringLiteral("one\r\ntwo\rthree\nfour\x1b"), LineBreaks::Kept, QStringLiteral("one\ntwo\nthree\nfour\\x1b")},
        {QStringLiteral("tab\there"), LineBreaks::Kept, QStringLiteral("tab\\there")},
    };
    // The streamed text names the failing case in the report.
    for (const Case& c : cases)
        EXPECT_EQ(ShownText(c.text, c.lineBreaks), c.shown) << c.text.toStdString();
}

} // namespace
