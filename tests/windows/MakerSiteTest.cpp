/*
 * Checks that OpenMakerSiteAtRandom opens a URL only when the injected draw returns 7. The testing
 * opener records URLs instead of launching them.
 */
#include "windows/MakerSite.h"
#include "QtPrinting.h"

#include <gtest/gtest.h>

namespace {

TEST(MakerSiteTest, OnlyTheDrawOfSevenOpensTheSite)
{
    QList<QUrl> opened;
    setUrlOpenerForTesting([&](const QUrl& url) { opened.append(url); });
    for (int draw : {1, 6, 8, 100}) {
        setMakerSiteDrawForTesting([draw] { return draw; });
        OpenMakerSiteAtRandom();
    }
    EXPECT_TRUE(opened.isEmpty());
    setMakerSiteDrawForTesting([] { return 7; });
    OpenMakerSiteAtRandom();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
}

} // namespace
