/*
 * Accepts TLS connections, gathers each request until its headers and body are complete, records
 * it and writes back what the `answer` function returns. `acceptAll` hooks each new socket to
 * `readFrom`, which keeps unfinished input per socket in `m_buffers`. A connection serves one
 * request and is then closed. The test's thread must run an event loop for this to progress.
 */
#pragma once
// An outside web service for tests: HTTPS on 127.0.0.1 (port chosen by the
// system) with the self-signed certificate of the fake report server. Every
// request (GET or POST, with its body) is recorded and answered by `answer`
// (path, body) -> reply; `silent` never answers (time-outs).
#include "support/FakeReportServer.h"
#include <QHash>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace qir::test {

class FakeHttpsServer {
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
    };
    struct Request {
        QByteArray method;
        QString path;
        QByteArray contentType;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers; // by lower-case name
    };

    FakeHttpsServer() {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(FakeReportServer::certificate());
        conf.setPrivateKey(FakeReportServer::privateKey());
        // The server asks the client for no certificate.
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { acceptAll(); });
        if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake web service cannot listen on 127.0.0.1");
    }
    ~FakeHttpsServer() {
        for (auto& s : m_sockets)
            if (s) s->abort();
        m_server.close();
    }

    QString address(const QString& path = {}) const {
        return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }
    static QList<QSslCertificate> trusted() { return {FakeReportServer::certificate()}; }

    // Called once per complete request, after it has been added to `requests`; until a test
    // replaces it, the reply is a 404.
    std::function<Reply(const Request&)> answer = [](const Request&) { return Reply{404, "text/html", "404"}; };
    // told of every request as it is recorded, answered or not
    std::function<void(const Request&)> seen;
    bool silent = false;
    QList<Request> requests;

private:
    void acceptAll() {
        while (m_server.hasPendingConnections()) {
            QTcpSocket* s = m_server.nextPendingConnection();
            if (!s) break;
            m_sockets.append(s);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { readFrom(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // Bytes that arrived before readyRead was connected raise no new signal, so they are
            // read now.
            if (s->bytesAvailable() > 0) readFrom(s);
        }
    }
    void readFrom(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // The blank line ends the headers; until it arrives the bytes wait in the buffer.
        const int end = int(buf.indexOf("\r\n\r\n"));
        if (end < 0) return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        Request req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.path = QString::fromLatin1(first.value(1));
        qsizetype length = 0;
        for (const QByteArray& l : lines) {
            const int colon = int(l.indexOf(':'));
            if (colon < 0) continue;
            const QByteArray name = l.left(colon).trimmed().toLower();
            req.headers.insert(name, l.mid(colon + 1).trimmed());
            if (name == "content-length") length = l.mid(colon + 1).trimmed().toLongLong();
            if (name == "content-type") req.contentType = l.mid(colon + 1).trimmed();
        }
        // With 200 bytes of headers, the 4 of the blank line and a length of 50, parsing waits for
        // 254 bytes and starts again from the top on the next read. Without Content-Length the
        // body counts as empty.
        if (buf.size() < end + 4 + length) return; // the body is still coming
        req.body = buf.mid(end + 4, length);
        // Ends the life of `buf`, a reference into this hash, so the body has to be copied out
        // first.
        m_buffers.remove(s);
        requests << req;
        if (seen) seen(req);
        if (silent) return;
        const Reply r = answer(req);
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType +
                 "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
        // disconnectFromHost lets queued bytes go out before it closes, so the reply is not cut
        // short.
        s->flush();
        s->disconnectFromHost();
    }

    QSslServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace qir::test
