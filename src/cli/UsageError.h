#pragma once

#include <QString>

// A command line that cannot do, found after parsing: a bad option file or option value. The run
// ends with status 2 and the message, before any login.
struct UsageError {
    QString message;
};
