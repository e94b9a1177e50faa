#pragma once

#include <QUrl>
#include <functional>

// On one start in a hundred, the login window opens the maker's web site.
void OpenMakerSiteAtRandom();

// Tests fix the draw (1 to 100; 7 opens the site) and catch the opening, so no browser starts.
void setMakerSiteDrawForTesting(std::function<int()> draw);
void setUrlOpenerForTesting(std::function<void(const QUrl&)> opener);
