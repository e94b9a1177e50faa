#pragma once

#include <QString>
#include <QStringList>

// Runs a program to its end and reports its wall time and peak resident memory.
struct ChildRun {
    double seconds = 0;
    long peakKiB = 0;
    int exitCode = -1;
};

// stdoutPath: where the child's standard output goes (empty: inherited).
ChildRun runChild(const QString& program, const QStringList& arguments, const QString& stdoutPath = QString());
