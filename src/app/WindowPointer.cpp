/*
 * Puts one cursor state on the window and every child widget: a wait cursor for Busy, the custom
 * cursor or an arrow for Custom, otherwise unset.
 */
#include "WindowPointer.h"

#include <QWidget>

void WindowPointer::set(int value)
{
    m_value = value;
    QList<QWidget*> surfaces = m_window->findChildren<QWidget*>();
    surfaces.prepend(m_window);
    for (QWidget* surface : surfaces) {
        if (value == Busy)
            surface->setCursor(Qt::WaitCursor);
        else if (value == Custom)
            surface->setCursor(m_custom.value_or(QCursor(Qt::ArrowCursor)));
        else
            surface->unsetCursor();
    }
}
