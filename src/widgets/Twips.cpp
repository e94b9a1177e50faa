/*
 * Converts design sizes in twips to pixels by the primary screen's logical DPI, falling back to 96
 * when there is no screen.
 */
#include "widgets/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace Twips {

int toPixels(int twips)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // Rounded to the nearest pixel: 5730 twips at 96 DPI gives 5730 × 96 / 1440 = 382 pixels.
    return int(std::lround(twips * dpi / 1440.0));
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

void resizeClient(QWidget* window, int width, int height)
{
    window->setFixedSize(toPixels(width), toPixels(height));
}

} // namespace Twips
