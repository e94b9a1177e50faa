#pragma once

#include <QCursor>
#include <optional>

class QWidget;

// The pointer setting of a window: one value that applies over the window and every control on
// it. The values are the ones users of the old program know (0, 11, 99), so they read the same
// wherever they are shown.
class WindowPointer {
public:
    enum Setting : int {
        Arrow = 0,   // the ordinary pointer of each surface
        Busy = 11,   // the hourglass of a long operation
        Custom = 99, // the window's own pointer picture (the hand)
    };

    explicit WindowPointer(QWidget* window) : m_window(window) {}

    Setting value() const { return m_value; }
    void set(Setting value);
    void setCustomCursor(const QCursor& cursor)
    {
        m_custom = cursor;
        m_applied = false;
    }

    // The hover rule: move to the target unless the window is busy.
    void hover(Setting target)
    {
        if (m_value != Busy)
            set(target);
    }

private:
    QWidget* m_window;
    Setting m_value = Arrow;
    bool m_applied = false;
    std::optional<QCursor> m_custom;
};
