#pragma once

#include <QtGlobal>

// What long work reports as it goes, and its chance to let others work between its steps. The
// windows pass one that moves a progress bar and lets the window system process pending events;
// a script passes one that prints, or this one, which does nothing.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(qint64) {}
    virtual void setMinimum(qint64) {}
    virtual void setValue(qint64) {}
    virtual void yield() {}
};
