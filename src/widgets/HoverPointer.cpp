#include "widgets/HoverPointer.h"

#include "widgets/WindowPointer.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

namespace {

// The designed control under the mouse: the deepest widget there, or the control it is a part of
// (a list's viewport belongs to the list). Designed controls carry their design names.
QWidget* controlAt(QWidget* window, const QPointF& globalPosition)
{
    QWidget* widget = window->childAt(window->mapFromGlobal(globalPosition).toPoint());
    while (widget && widget != window &&
           (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))))
        widget = widget->parentWidget();
    return widget ? widget : window;
}

class HoverRule : public QObject {
public:
    HoverRule(QWidget* surface, WindowPointer& pointer, WindowPointer::Setting target)
        : QObject(surface), m_surface(surface), m_pointer(pointer), m_target(target)
    {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt hands a move that a child leaves unused on to its parent. The move belongs to the
        // control under the mouse: only its rule applies, and a control without one changes nothing.
        if (event->type() == QEvent::MouseMove &&
            controlAt(m_surface->window(), static_cast<QMouseEvent*>(event)->globalPosition()) == m_surface)
            m_pointer.hover(m_target);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_surface;
    WindowPointer& m_pointer;
    WindowPointer::Setting m_target;
};

} // namespace

void setHoverTarget(QWidget* surface, WindowPointer& pointer, WindowPointer::Setting target)
{
    auto* rule = new HoverRule(surface, pointer, target);
    surface->setMouseTracking(true);
    surface->installEventFilter(rule);
    // Lists take the mouse on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(surface)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(rule);
    }
}
