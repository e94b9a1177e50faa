#pragma once

#include "widgets/WindowPointer.h"

#include <QList>
#include <QWidget>

// What the program's working windows share: their pointer setting, the program's icon and title,
// centring, the hand cursor from beside the program, typed wiring of the tab order and the
// pointer rules, and the end of the whole program when either is closed.
class ProgramWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgramWindow(QWidget* parent = nullptr) : QWidget(parent) {}

    WindowPointer& pointer() { return m_pointer; }

protected:
    void showProgramIconAndTitle();
    // Gives the window the hand from beside the program, when the file is there; raises when the
    // file is there but is no cursor.
    void loadHandCursor();

    // The hand over each of these, the arrow over each of those (see setHoverTarget).
    void setHandSurfaces(const QList<QWidget*>& surfaces);
    void setArrowSurfaces(const QList<QWidget*>& surfaces);

    // While this answers true, a close waits: endAfterWaitingClose() then ends the program.
    virtual bool closeMustWait() const { return false; }
    void endAfterWaitingClose();

    void closeEvent(QCloseEvent* event) override;

private:
    WindowPointer m_pointer{this};
    bool m_closeWaiting = false;
};

// Sets the tab order to run through the widgets in the order given. Raises on a missing widget,
// so that a chain can never break silently.
void setTabChain(const QList<QWidget*>& chain);
