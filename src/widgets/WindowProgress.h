#pragma once

#include "base/TransferObserver.h"

#include <QCoreApplication>

// Long work in a window lets the window system process pending events each time it asks whether
// to stop, so the window repaints and takes input meanwhile. A window never stops the work.
class WindowProgress : public TransferObserver {
public:
    bool shouldStop() override
    {
        QCoreApplication::processEvents();
        return false;
    }
};
