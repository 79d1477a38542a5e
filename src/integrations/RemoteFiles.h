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
// Paths: absolute ("/out/x.xml") or under the login folder ("./out/x.xml",
// SFTP). Every failure raises UserError with the protocol's text, never the
// password.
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

private:
    struct Impl;
    Endpoint m_e;
    std::unique_ptr<Impl> m_d;
};

} // namespace qir::remote
