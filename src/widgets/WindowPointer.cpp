#include "widgets/WindowPointer.h"

#include <QVariant>
#include <QWidget>

namespace {

// The pointer a surface shows of its own (a text box's I-beam), kept on the surface the first
// time the setting covers it, so that the arrow setting can give it back; false when it has none.
const char* const OwnPointer = "ferrowindOwnPointer";

void cover(QWidget* surface, const QCursor& cursor)
{
    if (!surface->property(OwnPointer).isValid())
        surface->setProperty(OwnPointer,
                             surface->testAttribute(Qt::WA_SetCursor) ? QVariant(surface->cursor()) : QVariant(false));
    surface->setCursor(cursor);
}

void uncover(QWidget* surface)
{
    const QVariant own = surface->property(OwnPointer);
    if (own.typeId() == QMetaType::QCursor)
        surface->setCursor(own.value<QCursor>());
    else
        surface->unsetCursor();
}

} // namespace

void WindowPointer::set(Setting value)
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
            cover(surface, Qt::WaitCursor);
        else if (value == Custom)
            cover(surface, m_custom.value_or(QCursor(Qt::ArrowCursor)));
        else
            uncover(surface); // each surface's own pointer: the arrow, or a text box's I-beam
    }
}
