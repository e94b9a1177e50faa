#pragma once

class QWidget;

// Window layouts are designed in twips (1/1440 inch); this is the one conversion to pixels.
namespace Twips {

int toPixels(int twips);

// Places a widget inside its parent by its design rectangle.
void place(QWidget* widget, int left, int top, int width, int height);

// Sizes a window's client area.
void resizeClient(QWidget* window, int width, int height);

} // namespace Twips
