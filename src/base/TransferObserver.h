#pragma once

#include "base/TransferReport.h"

// The one who started a transfer: told how it goes and asked whether to go on. Every engine takes
// one; this one does nothing and never stops the work.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;

    // The item in hand as a progress bar shows it, set in the order a bar needs: maximum, minimum,
    // then the position.
    virtual void setMaximum(qint64) {}
    virtual void setMinimum(qint64) {}
    virtual void setValue(qint64) {}
    // The run so far: counts, bytes and the item in hand.
    virtual void moved(const TransferReport&) {}

    // An item is done: a file written, or a file stored in a new row.
    virtual void stored(const QString&) {}
    // An item failed and the run goes on without it.
    virtual void failed(const TransferFailure&) {}

    // Asked between rows and between pieces. True stops the run there: the item in hand is not
    // kept. A window lets its pending events run here.
    virtual bool shouldStop() { return false; }

    static TransferObserver& none()
    {
        static TransferObserver quiet;
        return quiet;
    }
};

// Thrown inside an engine when its observer asked it to stop; what was being written is abandoned.
struct Cancelled {};
