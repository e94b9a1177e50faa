#pragma once

#include <QString>

class Connection;

// What a session is opened for: an upload asks the connection string for compression to a server
// on another machine (UploadOption), anything else reads.
enum class SessionUse { Read, Upload };

// Opens a session for a transfer that no window drives (the command line, the benchmark), with
// what a transfer needs of it: the client library waits up to 5000 s for the server to take or
// send a statement's data, since one value may be large and the link slow, and up to 30 s for the
// login. Anything else (option files to read) is set on the connection before. Throws DbError.
void OpenTransferSession(Connection& connection, const QString& connectionString, SessionUse use);
