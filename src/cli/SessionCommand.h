#pragma once

#include "cli/Command.h"

class Connection;

// A command that logs in first, as the login options (or the windows' saved login) say, and works
// on that session. A failed login or check ends with status 2; a stop signal cuts the session off.
class SessionCommand : public Command {
public:
    using Command::Command;
    int run(const Arguments& arguments) const final;

protected:
    // An upload opens its session with the client library's options for sending large values.
    virtual bool uploads() const { return false; }
    // Why the work cannot start on this session (a table, field or folder that cannot do), or the
    // empty text; asked before the work, which runs only when nothing is wrong.
    virtual QString check(Connection&, const Arguments&) const { return QString(); }
    // The work on the open session; a DbError out of it fails the run with status 1.
    virtual int work(Connection& connection, const Arguments& arguments) const = 0;
};
