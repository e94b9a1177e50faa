#pragma once

#include <QByteArray>

// Writes to standard output at once, so that what a script reads keeps its order with standard error.
void PrintOut(const QByteArray& text);
