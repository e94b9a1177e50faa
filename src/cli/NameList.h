#pragma once

#include <QStringList>

// Names one per line, or as one JSON array, sorted as the windows sort them.
void PrintNames(QStringList names, bool json);
