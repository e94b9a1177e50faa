#pragma once

#include <QByteArray>

// Contents for test files: every byte depends on its position and the seed, so a part that is
// moved, lost or doubled shows, and files of different seeds differ. Each aligned run of 256
// bytes holds every byte value once, 0x00 and 0xFF included.
inline QByteArray patterned(qint64 size, int seed = 0)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        const quint32 run = quint32(i >> 8) * 2654435761u + quint32(seed) * 40503u; // scrambled per run
        bytes[i] = char((i * 131 + (run ^ (run >> 16))) & 0xFF);
    }
    return bytes;
}
