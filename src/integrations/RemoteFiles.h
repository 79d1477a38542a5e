#pragma once
// Files on an outside partner's FTP or SFTP server, by libcurl: one
// connection per session object, opened by the first operation and closed
// when the object goes (every operation of one action reuses it).
//
// FTP: passive mode with the data connection to the control host, binary
// transfers, IPv4; TLS when the server offers it (the certificate then
// verified, QIR_WEB_CA_FILE trusted besides the system's). SFTP: password
// authentication; the server's host key must be in the known_hosts file of
// the endpoint (an unknown or different key refuses the connection).
//
// Paths: absolute ("/out/x.xml") or under the login folder ("./out/x.xml").
// Every failure raises UserError with failureText(): the protocol, the
// server's name, host:port and the cause in Romanian, never the password.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace qir::remote {

struct Endpoint {
    bool sftp = false;
    QString host; // host or host:port
    int port = 0; // used when host has no port (0: the protocol's own)
    QString user, password;
    QString knownHosts; // SFTP: required
    int timeoutMs = 30000;
    QString label; // names the server in messages ("DocProcess", "DSV" ...)
};

// The server as messages name it: "host:port", the port as used (the
// protocol's own, FTP 21 or SFTP 22, when none is given).
QString address(const Endpoint& e);
// The URL of `path` on the server (no credentials in it).
QString url(const Endpoint& e, const QString& path);

// What a failed transfer left: libcurl's code, the server's last reply line
// when it was a refusal (FTP "4xx"/"5xx"), how the SFTP host key compared
// with known_hosts, and the command refused (a removal or a move).
struct Failure {
    int code = 0; // CURLcode
    QString reply;
    int hostKey = -1; // curl_khmatch; -1: not compared
    QString command; // "stergerea fisierului /out/a.xml"
};
// "Transferul FTP cu serverul DocXchange (ftp.x.ro:21) a esuat: <cause> (<reply>)."
QString failureText(const Endpoint& e, const Failure& f);

class Session {
public:
    explicit Session(Endpoint e);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Endpoint& endpoint() const { return m_e; }
    // The names in `folder` ("." and ".." left out), in the server's order.
    QStringList list(const QString& folder);
    QByteArray download(const QString& path);
    // Stores `content` under `path`; with `replace` false an existing file
    // of that name makes the upload fail.
    void upload(const QString& path, const QByteArray& content, bool replace = true);
    void remove(const QString& path);
    void rename(const QString& from, const QString& to);

    struct Impl; // the connection, known only to RemoteFiles.cpp

private:
    Endpoint m_e;
    std::unique_ptr<Impl> m_d;
};

} // namespace qir::remote
