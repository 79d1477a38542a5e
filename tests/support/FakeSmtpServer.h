/*
 * Runs an SMTP dialogue by signals on the thread that owns the object, so a client on that thread
 * must let events be processed while it waits. Each accepted socket gets a Session in a hash;
 * read() collects its bytes there and cuts them into command lines for command(), or into one
 * message text after DATA. The envelope and credentials build up in the session's current message,
 * which is copied to the public list when the text ends. The test's switches are read as events
 * happen: silence when a connection arrives, refusal at each RCPT.
 */
#pragma once
// An outgoing mail server for tests, on 127.0.0.1 (port chosen by the
// system): plain SMTP, STARTTLS offered, or TLS from the first byte, with
// the self-signed certificate of the fake report server (trust it through
// caFile()). It accepts AUTH PLAIN, records every accepted message (envelope,
// credentials, the raw DATA) and can refuse recipients or stay silent.
#include "support/FakeReportServer.h"
#include <QHash>
#include <QPointer>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <stdexcept>

namespace qir::test {

class FakeSmtpServer : public QTcpServer {
public:
    enum class Tls { None, StartTls, Implicit };
    struct Message {
        QString from;
        QStringList to;
        QString user, password;
        bool encrypted = false;
        QByteArray data;
    };

    explicit FakeSmtpServer(Tls tls = Tls::None) : m_tls(tls) {
        if (!listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake SMTP server cannot listen on 127.0.0.1");
    }
    ~FakeSmtpServer() override {
        // keys() returns a list of its own, so the loop does not walk the hash while sockets are
        // being aborted.
        for (auto& s : m_sessions.keys())
            if (s) s->abort();
        close();
    }

    quint16 port() const { return serverPort(); }
    // The certificate as a PEM file the client may trust.
    static QString caFile() { return FakeReportServer::fixturePath("fake_report_server.crt"); }

    QList<Message> messages;
    bool refuseRecipients = false; // "550" to every RCPT
    bool silent = false; // never greets (the client times out)
    int connections = 0;

protected:
    // Overridden so that connections become QSslSocket objects, which can start in plain text and
    // turn to TLS later. A descriptor the socket cannot take is dropped without being counted.
    void incomingConnection(qintptr fd) override {
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        ++connections;
        s->setLocalCertificate(FakeReportServer::certificate());
        s->setPrivateKey(FakeReportServer::privateKey());
        // The client is not asked for a certificate.
        s->setPeerVerifyMode(QSslSocket::VerifyNone);
        m_sessions.insert(s, Session{});
        connect(s, &QSslSocket::readyRead, this, [this, s] { read(s); });
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        // The hash is keyed by the raw pointer, so the entry must go when the socket does; the
        // pointer serves only as a key here.
        connect(s, &QObject::destroyed, this, [this, s] { m_sessions.remove(s); });
        if (silent) return;
        if (m_tls == Tls::Implicit) {
            // With TLS from the first byte the greeting waits for the end of the handshake.
            connect(s, &QSslSocket::encrypted, this, [s] { s->write("220 fake.local ESMTP\r\n"); });
            s->startServerEncryption();
        } else {
            s->write("220 fake.local ESMTP\r\n");
        }
    }

private:
    struct Session {
        QByteArray buffer;
        bool inData = false;
        bool awaitingAuth = false;
        Message current;
    };

    void reply(QSslSocket* s, const QByteArray& line) { s->write(line + "\r\n"); }

    void read(QSslSocket* s) {
        if (!m_sessions.contains(s)) return;
        // A reference into the hash: it holds only while the entry exists, which is why the loop
        // checks again after each command.
        Session& st = m_sessions[s];
        st.buffer += s->readAll();
        for (;;) {
            if (st.inData) {
                // The text ends at a line with a lone dot. The line break before the dot belongs
                // to the text: for "Hi\r\n.\r\n" the match is at 2, 4 bytes are kept and 7
                // removed. Doubled dots stay as sent.
                const qsizetype end = st.buffer.indexOf("\r\n.\r\n");
                if (end < 0) return;
                st.current.data = st.buffer.left(end + 2);
                st.buffer.remove(0, end + 5);
                st.inData = false;
                st.current.encrypted = s->isEncrypted();
                messages << st.current;
                // The client logs in once per connection, so the credentials carry over to its
                // next message while the envelope starts empty.
                const Message keep = st.current;
                st.current = Message{};
                st.current.user = keep.user;
                st.current.password = keep.password;
                reply(s, "250 2.0.0 OK queued as " + QByteArray::number(messages.size()));
                continue;
            }
            const qsizetype nl = st.buffer.indexOf("\r\n");
            if (nl < 0) return;
            const QByteArray line = st.buffer.left(nl);
            st.buffer.remove(0, nl + 2);
            command(s, st, line);
            if (!m_sessions.contains(s)) return;
        }
    }

    void credentials(Session& st, const QByteArray& b64) {
        // The decoded text is three fields parted by zero bytes; the first is ignored, the second
        // is the user, the third the password. value() gives an empty field when one is absent.
        const QList<QByteArray> parts = QByteArray::fromBase64(b64).split('\0');
        st.current.user = QString::fromUtf8(parts.value(1));
        st.current.password = QString::fromUtf8(parts.value(2));
    }

    void command(QSslSocket* s, Session& st, const QByteArray& line) {
        if (st.awaitingAuth) {
            // The line after the bare "334 " is credentials, not a command, so it is taken before
            // any verb is looked at.
            st.awaitingAuth = false;
            credentials(st, line.trimmed());
            reply(s, "235 2.7.0 Authentication successful");
            return;
        }
        const QByteArray verb = line.split(' ').value(0).toUpper();
        if (verb == "EHLO" || verb == "HELO") {
            QByteArray r = "250-fake.local\r\n";
            // Offered only while the connection is in plain text; the EHLO a client repeats after
            // the handshake no longer lists it.
            if (m_tls == Tls::StartTls && !s->isEncrypted()) r += "250-STARTTLS\r\n";
            r += "250-AUTH PLAIN\r\n250 8BITMIME";
            reply(s, r);
        } else if (verb == "STARTTLS" && m_tls == Tls::StartTls && !s->isEncrypted()) {
            reply(s, "220 2.0.0 Ready to start TLS");
            // The go-ahead must leave unencrypted, before the handshake begins. Clearing the
            // buffer drops plain text sent ahead of it, which would otherwise be read as commands
            // of the encrypted session.
            s->flush();
            st.buffer.clear();
            s->startServerEncryption();
        } else if (verb == "AUTH") {
            const QList<QByteArray> a = line.split(' ');
            // "AUTH PLAIN" with the credentials splits into three parts and is answered at once;
            // with two, the session waits for the next line.
            if (a.size() >= 3) {
                credentials(st, a[2]);
                reply(s, "235 2.7.0 Authentication successful");
            } else {
                st.awaitingAuth = true;
                reply(s, "334 ");
            }
        } else if (verb == "MAIL") {
            st.current.from = QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            reply(s, "250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            if (refuseRecipients) {
                reply(s, "550 5.1.1 Mailbox unavailable");
                return;
            }
            st.current.to << QString::fromUtf8(line.mid(line.indexOf(':') + 1).trimmed());
            reply(s, "250 2.1.5 Ok");
        } else if (verb == "DATA") {
            st.inData = true;
            reply(s, "354 End data with <CR><LF>.<CR><LF>");
        } else if (verb == "QUIT") {
            reply(s, "221 2.0.0 Bye");
            s->disconnectFromHost();
        } else if (verb == "RSET" || verb == "NOOP") {
            reply(s, "250 2.0.0 Ok");
        } else {
            reply(s, "502 5.5.2 Command not recognized");
        }
    }

    Tls m_tls;
    QHash<QSslSocket*, Session> m_sessions;
};

} // namespace qir::test
