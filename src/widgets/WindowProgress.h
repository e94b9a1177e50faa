#pragma once

#include "base/Progress.h"

#include <QCoreApplication>

// Long work in a window lets the window system process pending events at each yield, so the
// window repaints and takes input meanwhile.
class WindowProgress : public Progress {
public:
    void yield() override { QCoreApplication::processEvents(); }
};
