#pragma once

#include <QList>
#include <QString>

struct TransferFailure {
    QString item; // the file or row it concerns
    QString reason;
};

// What a transfer did so far; the engines fill it as they go.
struct TransferReport {
    qint64 rows = 0;  // rows read (download) or stored (upload)
    qint64 files = 0; // files written (download) or read into a row (upload)
    qint64 bytes = 0;
    qint64 skipped = 0;  // NULL values, empty files
    QString skipReason;  // why the item just counted in skipped was; empty: a NULL value, an empty file
    qint64 verified = 0; // files whose SHA-256 matched the server's
    QList<TransferFailure> failures;
    bool cancelled = false;
    QString current; // the file in hand
    qint64 row = 0;  // a download's number of the row in hand (rows may be numbered out of turn)
    qint64 key = 0;  // upload: the AUTO_INCREMENT key of the row just stored; 0: none
};
