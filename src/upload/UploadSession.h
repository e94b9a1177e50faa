#pragma once

#include "upload/UploadRun.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class BatchInsert;
class Connection;
class UploadShared;

// One session of an upload: it takes the next files from the run's queue and stores them. Small
// files go several to one INSERT, in a transaction, up to a byte budget below the server's packet
// limit and a row limit; a large file goes alone, as the window stores it. Batches need a table
// that takes transactions (so that a batch is stored whole or not at all) and, when the table has
// an AUTO_INCREMENT key, a server that tells each new row's key (INSERT ... RETURNING); otherwise
// every file goes alone. A failed batch is tried again file by file, so that the failure lands
// on the file that caused it; when the session itself is lost, its files fail and the run ends.
class UploadSession {
public:
    UploadSession(Connection& connection, UploadShared& run, const QString& key);
    ~UploadSession();
    UploadSession(const UploadSession&) = delete;
    UploadSession& operator=(const UploadSession&) = delete;

    // Learns what the table and server allow. Throws DbError.
    void prepare();
    // Stores files until the queue is empty or the run stops. Throws DbError when the session
    // cannot go on.
    void run();
    // Gives the session back as it was found (each statement committed by itself), when it is
    // still usable.
    void restore();

    // After a stop, from another thread: shuts the session's socket, so that whatever it waits on
    // fails at once. A session making rows lasting (COMMIT, or the INSERT of a table without
    // transactions) is cut only with force, since it then cannot tell whether they were stored.
    // True when it was cut.
    bool cutOff(bool force);

    // Files costing at most this many bytes may share a statement.
    qint64 smallFileLimit() const { return m_budget / 4; }

private:
    // A file of the batch in hand: to be stored, or to be told refused or skipped in its turn, so
    // that a session tells its files in the order it took them.
    struct Pending {
        UploadItem item;
        qint64 bytes = 0;
        enum { Store, Refused, Skipped } what = Store;
        QString reason = {};
    };
    // What the server said of a batch's rows: their keys, and with --verify their hashes.
    struct Stored {
        QList<qint64> keys;
        QMap<qint64, QByteArray> hashes;
        QString unverified; // why the hashes are not known
    };

    void note(const Pending& entry); // told at once when no batch is in hand
    void tell(const Pending& entry);
    void flush();
    Stored storeBatch(const QList<Pending>& files);
    // False: the run stops here.
    bool storeAlone(const UploadItem& item);
    void commit();
    void rollback();
    // Counts a file stored; with --verify, the server's hash of its row (or why it is not known).
    void reportStored(const QString& path, qint64 bytes, qint64 key, const QByteArray& storedHash,
                      const QString& unverified = QString());
    bool nameIsStored(const QString& name);
    QString nameStoredReason() const;
    void markStoredNames(QList<Pending>& entries);
    BatchInsert& shape(int rows);
    // What a file takes of a batch's byte budget.
    qint64 rowCost(const UploadItem& item, qint64 bytes) const;

    Connection& m_connection;
    UploadShared& m_run;
    QString m_key; // the AUTO_INCREMENT column, or empty
    int m_socket = -1;
    bool m_transactions = false;
    bool m_batches = false;
    qint64 m_budget = 0;
    qint64 m_piece = 0;
    int m_rowLimit = 1;
    qint64 m_rowValueBytes = 0; // what each row's values other than the file and its name take
    QList<Pending> m_batch;
    qint64 m_batchBytes = 0;
    int m_batchRows = 0;
    bool m_stopped = false;
    std::mutex m_phase; // held while m_storing changes, and while the session is cut off
    std::atomic<bool> m_storing{false};
    bool m_cut = false;
    std::map<int, std::unique_ptr<BatchInsert>> m_shapes;
    QByteArray m_buffer;
};

// Whether the name column holds the name, byte for byte: the column's collation may find more
// (other letter case, trailing blanks), and those few are told apart here.
bool NameIsStored(Connection& connection, const UploadOptions& options, const QString& name);
