#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One run of a program as `measure` saw it: wall time, CPU and peak resident memory of the
// program and the children it waited for.
struct Sample {
    double wall = 0;
    double cpu = 0; // user + system
    long peakKiB = 0;
    int status = -1; // 124: stopped at its time limit
    QString errors;  // what it wrote to standard error, kept when it ran with a time limit
};

// Runs program with arguments under `measure` (found beside this benchmark), so that the peak
// memory belongs to the program alone. stdinPath: what the program reads (empty: nothing).
// limitSeconds: when above 0, the program and what it started are killed once it has run that
// long, and its error output is kept in the sample instead of shown.
Sample measured(const QString& program, const QStringList& arguments, const QString& stdinPath = QString(),
                int limitSeconds = 0);

// The middle value (the mean of the two middle ones for an even count).
double median(QList<double> values);
