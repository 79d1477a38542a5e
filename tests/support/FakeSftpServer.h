#pragma once
// An SFTP server for tests (libssh's server side), on 127.0.0.1 (port chosen
// by the system), run on its own thread: one account with a password, an
// ed25519 host key made for the server, and a folder of this machine served
// as the account's files (the login folder is its top: "./out" and "/out"
// are the same folder). It lists, reads, writes, removes and renames files;
// it can refuse renames, or accept connections and stay silent (a server
// that does not answer). known_hosts lines for its key, or for another key
// (a host-key mismatch), are written by the test.
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>

namespace qir::test {

class FakeSftpServer {
public:
    FakeSftpServer();
    ~FakeSftpServer();
    FakeSftpServer(const FakeSftpServer&) = delete;
    FakeSftpServer& operator=(const FakeSftpServer&) = delete;

    int port() const { return m_port; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // The served folder's path on this machine of the account's `path`.
    QString local(const QString& path) const;
    // Writes `content` at the account's `path` (folders made as needed).
    void put(const QString& path, const QByteArray& content);
    bool exists(const QString& path) const;
    QByteArray read(const QString& path) const;

    // A known_hosts file with this server's key (or with another key), for
    // the host written as libcurl looks it up ("[127.0.0.1]:port").
    QString knownHosts(bool otherKey = false) const;

    QString user = QStringLiteral("edi"), password = QStringLiteral("parola");
    std::atomic<bool> refuseRename{false};
    std::atomic<bool> silent{false};
    std::atomic<int> logins{0};

private:
    void run();
    void serve(int fd);
    QTemporaryDir m_dir;
    QTemporaryDir m_hostsDir; // the known_hosts files (outside the served folder)
    QString m_root;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    struct Keys;
    std::unique_ptr<Keys> m_keys;
    std::thread m_thread;
};

} // namespace qir::test
