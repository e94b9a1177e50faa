#pragma once

#include <QString>

// How a session is encrypted. By default TLS is asked for on every connection and used whenever
// the server offers it, without checking the server's certificate: the session is encrypted on
// any server that can, and an account or server that requires TLS accepts the login. A server
// without TLS still gets a plain session then, unless the certificate is to be verified.
struct TlsSettings {
    bool ask = true;           // false: never asked for, the session is plain (--skip-ssl)
    bool verifyServer = false; // the certificate must verify against the CAs and name the host;
                               // a server that offers no TLS is refused, never a plain session
    QString ca;                // PEM files and folders, as the client library takes them; a CA
    QString caPath;            // (file or folder) also has the chain verified, though not the
    QString cert;              // host name, without verifyServer
    QString key;
    QString crl;
    QString crlPath;
    QString cipher;
};

// How the session reaches the server. Default: "localhost" (or no server) with no port or the
// default one is the local socket; any other port names another server on this machine, a second
// one or a tunnel, which only TCP reaches; every other server is TCP.
enum class Transport { Default, Tcp, Socket };
