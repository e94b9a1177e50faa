#include "widgets/WindowHelpers.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

void CenterForm(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}

namespace {

class InputDropper : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->isInputEvent(); }
};

void (*endHook)() = nullptr;

} // namespace

void processPendingDroppingInput()
{
    InputDropper dropper;
    QCoreApplication::instance()->installEventFilter(&dropper);
    // Until nothing is left: the window system may pass on in a second round what it read in the first.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    QCoreApplication::instance()->removeEventFilter(&dropper);
}

void setEndProgramForTesting(void (*replacement)())
{
    endHook = replacement;
}

void endProgram()
{
    if (endHook) {
        endHook();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0); // every setting was saved when it changed; nothing else is owed
}
