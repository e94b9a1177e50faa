#include "widgets/WindowPointer.h"

#include <QWidget>

void WindowPointer::set(int value)
{
    // Written on every call; the surfaces are touched only when the pointer really changes.
    const bool unchanged = value == m_value && m_applied;
    m_value = value;
    m_applied = true;
    if (unchanged)
        return;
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
