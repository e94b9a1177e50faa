#pragma once

#include "db/Handles.h"
#include "db/TlsSettings.h"

#include <QString>
#include <functional>
#include <memory>

class RecordSet;
class StatementCache;

// One session with a MySQL or MariaDB server, opened from an ODBC-style connection string.
// Closing, or destroying the object, ends the session.
class Connection {
public:
    // The numbers of the data-access objects the windows were designed on.
    enum Mode : int { ModeUnknown = 0, ModeReadWrite = 3 };
    enum CursorLocation : int { UseServer = 2, UseClient = 3 };

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Set before open(). Mode and cursor location only mirror the callers' intent: every result
    // is streamed from the server whatever they say. The timeouts reach the client library: the
    // command timeout bounds each wait for the server to read or answer, the connection timeout
    // the wait for the login.
    void setMode(Mode mode) { m_mode = mode; }
    void setCursorLocation(CursorLocation location) { m_cursorLocation = location; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    void setConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }
    Mode mode() const { return m_mode; }
    CursorLocation cursorLocation() const { return m_cursorLocation; }
    // Set before open(): how the session is encrypted (TLS asked for by default, see TlsSettings),
    // how it reaches the server (the socket path empty: the library's, MYSQL_UNIX_PORT or its
    // own), and compression whatever the server (by default only an upload to another machine is
    // compressed).
    void setTls(const TlsSettings& tls) { m_tls = tls; }
    void setTransport(Transport transport, const QString& socketPath = QString())
    {
        m_transport = transport;
        m_socketPath = socketPath;
    }
    void setCompress(bool compress) { m_compress = compress; }

    // Set before open(): asked while the login waits on the server; true ends the wait at once
    // with DbError "The login was stopped." (a stop signal of the command line, say).
    void setLoginStop(std::function<bool()> stopRequested) { m_loginStop = std::move(stopRequested); }

    // Throws DbError with the server's or the library's message when the session cannot start.
    void open(const QString& connectionString);
    // Opens another session to model's server as model's was opened: the same settings and
    // connection string (a transfer over several sessions at once). Throws DbError as open().
    void openLike(const Connection& model);
    bool isOpen() const { return m_mysql != nullptr; }
    void close();

    // Runs a statement and returns its rows, read one at a time as the caller moves on.
    RecordSet execute(const QString& statement);

    // Readies the session to store rows. The server refuses, for the rest of the session, any
    // value it would otherwise cut short or convert (a strict SQL mode), and each statement is
    // committed by itself even where the server's settings start sessions with autocommit off,
    // whose rows would otherwise be dropped at logout. alsoSet: more of the session's variables
    // set by the same statement ("autocommit = 0": the caller commits), saving a round trip. Sets
    // nothing when nothing needs it.
    void prepareForStoring(const char* alsoSet = nullptr);

    // Cuts the session off at once without reading what the server is still sending, so that a
    // failure in the middle of a large result is reported at once: every later call on the
    // session fails. Closing it, or destroying it, still frees the handle.
    void abandon();

    // The TLS cipher of the open session; empty when it is not encrypted.
    QString tlsCipher() const;

    // The session's socket, or -1 when the connection is not open.
    int socket() const;

    // The live handle; throws when the connection is not open.
    MYSQL* handle() const;
    // The statements of this session that may be used again; it dies with the session.
    std::weak_ptr<StatementCache> statements() const { return m_statements; }

private:
    MysqlPtr m_mysql;
    std::shared_ptr<StatementCache> m_statements; // released before the session ends
    Mode m_mode = ModeUnknown;
    CursorLocation m_cursorLocation = UseServer;
    int m_commandTimeout = 30;
    int m_connectionTimeout = 15;
    bool m_strict = false;
    std::function<bool()> m_loginStop;
    TlsSettings m_tls;
    Transport m_transport = Transport::Default;
    QString m_socketPath;
    bool m_compress = false;
    QString m_connectionString; // the open session's, for openLike()
};
