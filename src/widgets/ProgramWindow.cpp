/*
 * Gives each working window the program's title and icon, the hand cursor, and hover pointer
 * targets on its surfaces. A close either ends the program at once or, while closeMustWait answers
 * true, is refused and remembered, so that endAfterWaitingClose can end the program later.
 */
#include "widgets/ProgramWindow.h"

#include "base/AppInfo.h"
#include "base/PathChecks.h"
#include "widgets/HandCursor.h"
#include "widgets/HoverPointer.h"
#include "widgets/WindowHelpers.h"

#include <QCloseEvent>
#include <QIcon>
#include <stdexcept>

void ProgramWindow::showProgramIconAndTitle()
{
    setWindowTitle(AppInfo::Title);
    setWindowIcon(QIcon(QStringLiteral(":/ferrowind.png")));
}

void ProgramWindow::loadHandCursor()
{
    // This check keeps a missing file quiet; a file that is present but unreadable still raises
    // from LoadHandCursor.
    if (FileExists(HandCursorPath()))
        LoadHandCursor(m_pointer);
}

void ProgramWindow::setHandSurfaces(const QList<QWidget*>& surfaces)
{
    for (QWidget* surface : surfaces)
        setHoverTarget(surface, m_pointer, WindowPointer::Custom);
}

void ProgramWindow::setArrowSurfaces(const QList<QWidget*>& surfaces)
{
    for (QWidget* surface : surfaces)
        setHoverTarget(surface, m_pointer, WindowPointer::Arrow);
}

void ProgramWindow::endAfterWaitingClose()
{
    // Does nothing unless a close was refused earlier, so it may be called whenever a wait ends.
    if (m_closeWaiting)
        endProgram();
}

void ProgramWindow::closeEvent(QCloseEvent* event)
{
    if (closeMustWait()) {
        m_closeWaiting = true;
        // Ignoring the event keeps the window open, and the flag above records that the user asked
        // to close it.
        event->ignore();
        return;
    }
    event->accept();
    endProgram();
}

void setTabChain(const QList<QWidget*>& chain)
{
    for (qsizetype i = 0; i < chain.size(); ++i) {
        // A null entry is rejected before any link is made to it, so it never reaches setTabOrder.
        if (!chain[i])
            throw std::logic_error("a tab chain names a widget that does not exist");
        // Each widget is linked after the one before it: for A, B, C the calls are A to B, then B
        // to C.
        if (i > 0)
            QWidget::setTabOrder(chain[i - 1], chain[i]);
    }
}
