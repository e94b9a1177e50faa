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
    int status = -1;
};

// Runs program with arguments under `measure` (found beside this benchmark), so that the peak
// memory belongs to the program alone. stdinPath: what the program reads (empty: nothing).
Sample measured(const QString& program, const QStringList& arguments, const QString& stdinPath = QString());

// The middle value (the mean of the two middle ones for an even count).
double median(QList<double> values);
