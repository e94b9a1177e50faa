#pragma once

#include "base/TransferReport.h"

#include <QByteArray>
#include <QJsonObject>

class Connection;

// The --json record of each item of a transfer, written to standard output as the item ends, so
// that a run of any length keeps one record in memory at most: the object opens with its "items"
// array, and the summary's fields follow the array (close()). A download's record holds the row
// number, the file, its bytes and, when verified, its SHA-256; an upload's the file, the new
// row's AUTO_INCREMENT key and its bytes; a skipped or failed item its reason. An item whose
// verification fails after it was stored is one record, with its reason.
class ItemLog {
public:
    // session: an upload's, whose last insert names the new row; null for a download.
    ItemLog(bool enabled, const TransferReport& report, Connection* session);
    ~ItemLog() = default;
    ItemLog(const ItemLog&) = delete;
    ItemLog& operator=(const ItemLog&) = delete;

    void stored(const QString& path);
    void failed(const TransferFailure& failure);
    void moved(const TransferReport& report);

    // What comes before the summary's fields: the array, opened if no item came, and closed.
    QByteArray close();

private:
    void flush();
    void write(const QJsonObject& record);

    bool m_enabled;
    const TransferReport& m_report;
    Connection* m_session;
    QJsonObject m_pending; // the last item, until it cannot change any more
    qint64 m_verified = 0;
    qint64 m_skipped = 0;
    QString m_current; // the item in hand when last moved
    bool m_opened = false;
};
