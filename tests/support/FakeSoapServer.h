#pragma once
// A SOAP service for tests: listens on 127.0.0.1 (port chosen by the
// system), plain HTTP, records every request (headers, body, parsed
// envelope) and answers what the test's handler gives for it, or nothing at
// all (Silent, for time-outs). It runs on the test's thread: the client's
// wait for the answer lets it work. Also the envelope checks of the tests:
// the SOAP 1.1 / 1.2 envelope schemas of tests/data/soap through xmllint,
// or, without xmllint, the same rules read with QXmlStreamReader.
#include "support/FakeReportServer.h"
#include <QProcess>
#include <QStandardPaths>

namespace qir::test {

struct SoapReply {
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    bool silent = false; // keep the connection open, never answer
};

class FakeSoapServer {
public:
    FakeSoapServer() {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { acceptAll(); });
        if (!m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake SOAP service cannot listen on 127.0.0.1");
    }
    ~FakeSoapServer() {
        for (auto& s : m_sockets)
            if (s) s->abort();
        m_server.close();
    }

    // "http://127.0.0.1:<port>" + path
    QString url(const QString& path = QStringLiteral("/")) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    std::function<SoapReply(const ReceivedRequest&)> handler;
    QList<ReceivedRequest> requests;

    // An envelope of `ns` around what `body` writes.
    static QByteArray envelope(const QString& ns, const std::function<void(QXmlStreamWriter&)>& body) {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        w.writeNamespace(ns, QStringLiteral("S"));
        w.writeStartElement(ns, QStringLiteral("Envelope"));
        w.writeStartElement(ns, QStringLiteral("Body"));
        body(w);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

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
        const int headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        ReceivedRequest req;
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = req.headers.value("content-length", "0").toInt();
        if (buf.size() < headerEnd + 4 + length) return;
        req.body = buf.mid(headerEnd + 4, length);
        m_buffers.remove(s);
        req.envelope = parseXml(req.body);
        requests.append(req);
        const SoapReply r = handler ? handler(req) : SoapReply{};
        if (r.silent) return;
        s->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.contentType +
                 "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + r.body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// What is wrong with `envelope` against the envelope schema of SOAP 1.1
// (`soap12` false) or 1.2; empty when it is valid.
inline QString envelopeSchemaErrors(const QByteArray& envelope, bool soap12) {
    const QString xsd = QStringLiteral(QIR_SOURCE_DIR "/tests/data/soap/") +
                        (soap12 ? QStringLiteral("soap12-envelope.xsd") : QStringLiteral("soap11-envelope.xsd"));
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (!xmllint.isEmpty()) {
        QProcess p;
        p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), xsd,
                          QStringLiteral("-")});
        p.write(envelope);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }
    // the schemas' rules, read by hand: Envelope of the version's namespace
    // holding an optional Header and one Body, nothing else of its namespace
    const QString ns = soap12 ? QStringLiteral("http://www.w3.org/2003/05/soap-envelope")
                              : QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QString err;
    const XmlNode root = parseXml(envelope, &err);
    if (!err.isEmpty()) return err;
    if (root.name != QLatin1String("Envelope") || root.ns != ns) return QStringLiteral("no Envelope of ") + ns;
    QStringList own;
    for (const XmlNode& c : root.children)
        if (c.ns == ns) own << c.name;
    if (own != QStringList{QStringLiteral("Body")} &&
        own != QStringList{QStringLiteral("Header"), QStringLiteral("Body")})
        return QStringLiteral("Envelope children: ") + own.join(QLatin1Char(','));
    return {};
}

} // namespace qir::test
