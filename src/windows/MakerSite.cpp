/*
 * Each call draws a number from 1 to 100 and opens AppInfo::MakerSite only on 7, which is about
 * one call in a hundred. Hooks set by tests replace both the draw and the opener.
 */
#include "windows/MakerSite.h"

#include "base/AppInfo.h"

#include <QDesktopServices>
#include <QRandomGenerator>

namespace {

std::function<int()> drawHook;
std::function<void(const QUrl&)> openerHook;

int draw()
{
    // The upper bound of bounded is exclusive, so 101 gives draws from 1 to 100.
    return drawHook ? drawHook() : QRandomGenerator::global()->bounded(1, 101);
}

} // namespace

void setMakerSiteDrawForTesting(std::function<int()> draw)
{
    drawHook = std::move(draw);
}
void setUrlOpenerForTesting(std::function<void(const QUrl&)> opener)
{
    openerHook = std::move(opener);
}

void OpenMakerSiteAtRandom()
{
    if (draw() != 7)
        return;
    const QUrl site(AppInfo::MakerSite);
    if (openerHook)
        openerHook(site);
    else
        QDesktopServices::openUrl(site);
}
