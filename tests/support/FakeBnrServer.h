#pragma once
// A central-bank rate server for tests: HTTPS on 127.0.0.1 (port chosen by
// the system) with the self-signed certificate of the fake report server.
// Serves the files the test puts in `files` (path -> body); any other path
// is a 404. `status` answers every request with that error instead, `silent`
// never answers (time-outs). Records the paths asked, in order.
#include "support/FakeReportServer.h"
#include <QHash>
#include <QSslServer>
#include <QSslSocket>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace qir::test {

class FakeBnrServer {
public:
    FakeBnrServer() {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(FakeReportServer::certificate());
        conf.setPrivateKey(FakeReportServer::privateKey());
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(conf);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { acceptAll(); });
        if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake rate server cannot listen on 127.0.0.1");
    }
    ~FakeBnrServer() {
        for (auto& s : m_sockets)
            if (s) s->abort();
        m_server.close();
    }

    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    static QList<QSslCertificate> trusted() { return {FakeReportServer::certificate()}; }

    QHash<QString, QByteArray> files;
    int status = 0;        // non-zero: every answer is this HTTP error
    bool silent = false;   // never answer
    QStringList requests;  // paths asked, in order

private:
    void acceptAll() {
        while (m_server.hasPendingConnections()) {
            QTcpSocket* s = m_server.nextPendingConnection();
            if (!s) break;
            m_sockets.append(s);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { readFrom(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            if (s->bytesAvailable() > 0) readFrom(s);
        }
    }
    void readFrom(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        if (buf.indexOf("\r\n\r\n") < 0) return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = QString::fromLatin1(first.value(1));
        requests << path;
        if (silent) return;
        QByteArray reply;
        if (status) reply = response(status, "Error", "text/html", "<html><body>eroare</body></html>");
        else if (files.contains(path)) reply = response(200, "OK", "text/xml", files.value(path));
        else reply = response(404, "Not Found", "text/html", "<html><body>404</body></html>");
        s->write(reply);
        s->flush();
        s->disconnectFromHost();
    }
    static QByteArray response(int code, const QByteArray& reason, const QByteArray& type, const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(code) + " " + reason + "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    QSslServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace qir::test
