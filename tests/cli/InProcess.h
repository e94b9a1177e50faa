/*
 * Runs a parsed command line through RunCommand inside the test process, with file descriptors 1
 * and 2 pointed at temporary files for the call and read back afterwards, so output written
 * through stdio or straight to the descriptors is caught.
 */
#pragma once

#include "cli/Arguments.h"
#include "cli/Commands.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

// ferrowind-cli's commands run in this process, with its standard output and error caught in files.
struct InProcessOutcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline InProcessOutcome RunInProcess(const QStringList& arguments)
{
    QTemporaryFile out, err;
    // When a temporary file cannot be opened, the outcome keeps exitCode -1 and empty output.
    if (!out.open() || !err.open())
        return {};
    // Flushing before the switch keeps earlier buffered output out of the files, and flushing
    // after the call gets the command's buffered output into them before the descriptors are
    // restored.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
    ::dup2(out.handle(), STDOUT_FILENO);
    ::dup2(err.handle(), STDERR_FILENO);
    InProcessOutcome outcome;
    outcome.exitCode = RunCommand(ParseArguments(arguments));
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);
    out.seek(0);
    err.seek(0);
    outcome.out = out.readAll();
    outcome.err = err.readAll();
    return outcome;
}
