/*
 * Holds the server's side of an SMTP dialogue over blocking sockets, one client at a time. The
 * constructor binds, listens and starts the thread; run() accepts a connection and serve() carries
 * its whole dialogue, taking lines through readLine() and answering through say(). Finished mails
 * go into a list guarded by a mutex, from which mails() gives the test a copy. The waits for input
 * are polls of at most 50 ms followed by a look at the stop flag, so the destructor can join the
 * thread even while a client is still connected.
 */
#pragma once
// A fake SMTP server on 127.0.0.1 (a free port) for the mail tests: it runs
// on its own thread (the mail client blocks), speaks plain SMTP with AUTH
// PLAIN/LOGIN accepted, and keeps what it received. Modes: accept the mail,
// refuse the recipient (550), or say nothing at all (the client times out).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qir::test {

class FakeSmtpBlockingServer {
public:
    enum class Mode { Accept, RefuseRecipient, Silent };

    struct Mail {
        QString from;
        QStringList to;
        QByteArray data;   // the message text as received (dot-stuffing undone)
        // Set by any completed AUTH exchange; the credentials themselves are neither checked nor
        // kept.
        bool authenticated = false;
    };

    explicit FakeSmtpBlockingServer(Mode mode = Mode::Accept) : m_mode(mode) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Port 0 let the system choose, so the real port is read back from the socket; it comes in
        // network byte order, hence ntohs.
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_fd, 4);
        // Started last, when the socket already listens: a client may connect as soon as the
        // constructor returns, and waits in the backlog until run() accepts it.
        m_thread = std::thread([this] { run(); });
    }
    ~FakeSmtpBlockingServer() {
        m_stop = true;
        // Join before closing: run() polls m_fd until it ends.
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }
    QList<Mail> mails() const {
        std::lock_guard<std::mutex> g(m_mutex);
        return m_mails;
    }
    int connections() const { return m_connections; }

private:
    // One line from the client; false when it went away or the server stops.
    bool readLine(int fd, QByteArray& buf, QByteArray& line) {
        for (;;) {
            // Bytes after the line stay in buf for the next call, so commands sent together come
            // out one by one: for "EHLO x\r\nNOOP\r\n" the break is at 6, the line is "EHLO x" and
            // 8 bytes are removed.
            const qsizetype i = buf.indexOf("\r\n");
            if (i >= 0) {
                line = buf.left(i);
                buf.remove(0, i + 2);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            const int r = ::poll(&p, 1, 50);
            if (m_stop) return false;
            if (r <= 0) continue;
            char tmp[4096];
            const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) return false;
            buf.append(tmp, n);
        }
    }
    static void say(int fd, const QByteArray& s) {
        // MSG_NOSIGNAL makes a write to a client that has gone fail quietly; a SIGPIPE would end
        // the test process.
        const QByteArray t = s + "\r\n";
        ::send(fd, t.constData(), size_t(t.size()), MSG_NOSIGNAL);
    }
    static QString address(const QByteArray& arg) {
        const qsizetype a = arg.indexOf('<'), b = arg.indexOf('>');
        return a >= 0 && b > a ? QString::fromUtf8(arg.mid(a + 1, b - a - 1)) : QString::fromUtf8(arg.trimmed());
    }
    void serve(int fd) {
        ++m_connections;
        if (m_mode == Mode::Silent) {
            // accepts and never answers: the client's time limit ends it
            QByteArray buf, line;
            while (readLine(fd, buf, line)) {}
            return;
        }
        say(fd, "220 fake.smtp ESMTP");
        QByteArray buf, line;
        Mail mail;
        while (readLine(fd, buf, line)) {
            const QByteArray cmd = line.left(4).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                say(fd, "250-fake.smtp");
                say(fd, "250 AUTH PLAIN LOGIN");
            } else if (cmd == "AUTH") {
                if (line.toUpper().startsWith("AUTH LOGIN")) {
                    say(fd, "334 VXNlcm5hbWU6");
                    if (!readLine(fd, buf, line)) return;
                    say(fd, "334 UGFzc3dvcmQ6");
                    if (!readLine(fd, buf, line)) return;
                } else if (line.trimmed().count(' ') < 2) {
                    // "AUTH PLAIN" alone has one space, and the credentials follow on a line of
                    // their own; sent along with the command they make a second space, and no
                    // further line is read.
                    say(fd, "334 ");
                    if (!readLine(fd, buf, line)) return;
                }
                mail.authenticated = true;
                say(fd, "235 Authentication successful");
            } else if (cmd == "MAIL") {
                // 10 is the length of "MAIL FROM:", as 8 below is that of "RCPT TO:".
                mail.from = address(line.mid(10));
                say(fd, "250 OK");
            } else if (cmd == "RCPT") {
                if (m_mode == Mode::RefuseRecipient) {
                    say(fd, "550 Mailbox unavailable");
                } else {
                    mail.to << address(line.mid(8));
                    say(fd, "250 OK");
                }
            } else if (cmd == "DATA") {
                say(fd, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                while (readLine(fd, buf, line)) {
                    if (line == ".") break;
                    // A text line that begins with a dot arrives with one more in front: "..x" is
                    // stored as ".x", while a lone "." ended the loop above.
                    if (line.startsWith("..")) line.remove(0, 1);
                    data += line + "\r\n";
                }
                mail.data = data;
                {
                    // Stored before the reply, so a client that has seen the 250 finds its mail in
                    // mails().
                    std::lock_guard<std::mutex> g(m_mutex);
                    m_mails << mail;
                }
                say(fd, "250 OK queued");
            } else if (cmd == "QUIT") {
                say(fd, "221 Bye");
                return;
            } else if (cmd == "RSET" || cmd == "NOOP") {
                say(fd, "250 OK");
            } else {
                say(fd, "502 Command not implemented");
            }
        }
    }
    void run() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }

    Mode m_mode;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    QList<Mail> m_mails;
    std::thread m_thread;
};

} // namespace qir::test
