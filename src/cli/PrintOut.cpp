/*
 * Writes raw bytes to standard output and flushes them straight away.
 */
#include "cli/PrintOut.h"

#include <cstdio>

void PrintOut(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout);
    std::fflush(stdout);
}
