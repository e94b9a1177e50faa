#pragma once

#include <QCursor>
#include <optional>

class QWidget;

// The pointer setting of a window: one value that applies over the window and every control on
// it. 0 is the ordinary pointer of each surface, 11 busy, 99 the window's own pointer picture.
class WindowPointer {
public:
    static constexpr int Arrow = 0;
    static constexpr int Busy = 11;
    static constexpr int Custom = 99;

    explicit WindowPointer(QWidget* window) : m_window(window) {}

    int value() const { return m_value; }
    void set(int value);
    void setCustomCursor(const QCursor& cursor)
    {
        m_custom = cursor;
        m_applied = false;
    }

    // The hover rule: move to the target unless the window is busy.
    void hover(int target)
    {
        if (m_value != Busy)
            set(target);
    }

private:
    QWidget* m_window;
    int m_value = Arrow;
    bool m_applied = false;
    std::optional<QCursor> m_custom;
};
