/*
 * Plays the SOAP service: it collects an HTTP request, parses its body into a tree of XmlNode,
 * records it and builds the reply selected by `answer`. Sockets go from `acceptAll` to `readFrom`,
 * which calls `respond` when the whole body is there; `respond` names the response element after
 * the operation found in the request. `answer` and the texts are read at reply time, so a test can
 * change them between two requests. Each connection carries one exchange, except that a silent
 * answer leaves it open.
 */
#pragma once
// A report server for tests: listens on 127.0.0.1 (port chosen by the
// system), plain HTTP or HTTPS with the self-signed certificate beside this
// file, records every request as received (headers, body, parsed envelope)
// and answers the way the test asks: the PDF bytes, a SOAP fault, an HTTP
// error, a nil answer, garbage, or no answer at all (for time-outs).
// It runs on the test's thread: the client's wait for the answer lets it work.
#include "qir_paths.h"
#include <QFile>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QPointer>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qir::test {

// A parsed XML element.
struct XmlNode {
    QString name; // local name
    QString ns; // namespace URI ("" for unqualified)
    QString text; // own text (trimmed of nothing)
    QXmlStreamAttributes attrs;
    QList<XmlNode> children;

    // Searches the direct children only, by local name whatever the namespace, and gives the first
    // match or null. The pointer leads into `children`, so it holds only while this node exists
    // and its list is unchanged.
    const XmlNode* child(const QString& n) const {
        for (const XmlNode& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
    QStringList childNames() const {
        QStringList out;
        for (const XmlNode& c : children) out << c.name;
        return out;
    }
    // A missing child and an empty one both give an empty string; use `child` to tell them apart.
    QString childText(const QString& n) const {
        const XmlNode* c = child(n);
        return c ? c->text : QString();
    }
};

// Builds the tree with a stack of the elements still open, under an artificial root whose first
// child is the result. Input with no element gives an empty node. After a syntax error the part
// read so far is returned, and the message goes to `error` if one was passed.
inline XmlNode parseXml(const QByteArray& bytes, QString* error = nullptr) {
    QXmlStreamReader r(bytes);
    XmlNode root;
    // The pointers lead into the children lists. They stay valid because a list grows only while
    // its owner is on top of the stack, when the siblings that could move have already been
    // popped.
    QList<XmlNode*> stack{&root};
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::StartElement: {
                XmlNode n;
                n.name = r.name().toString();
                n.ns = r.namespaceUri().toString();
                n.attrs = r.attributes();
                stack.last()->children.append(n);
                stack.append(&stack.last()->children.last());
                break;
            }
            case QXmlStreamReader::EndElement:
                stack.removeLast();
                break;
            case QXmlStreamReader::Characters:
                // Text may come in several pieces, and the pieces around child elements are joined
                // too, with their white space.
                stack.last()->text += r.text();
                break;
            default:
                break;
        }
    }
    if (r.hasError() && error) *error = r.errorString();
    return root.children.isEmpty() ? XmlNode{} : root.children.first();
}

struct ReceivedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    XmlNode envelope;

    // The operation element inside the Body (null when absent).
    const XmlNode* operation() const {
        // Matches the local name, so the prefix chosen by the client does not matter. The result
        // points into this request's own tree.
        const XmlNode* b = envelope.child(QStringLiteral("Body"));
        return b && !b->children.isEmpty() ? &b->children.first() : nullptr;
    }
};

class FakeReportServer {
public:
    enum class Answer { Pdf, Fault, FaultWithoutDetail, HttpError, Nil, Garbage, Silent };

    explicit FakeReportServer(bool tls = false) : m_tls(tls) {
        if (tls) {
            auto* s = new QSslServer;
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            conf.setLocalCertificate(certificate());
            conf.setPrivateKey(privateKey());
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            s->setSslConfiguration(conf);
            // Counts the TLS handshakes that fail, for example when the client rejects the
            // self-signed certificate. Such connections do not reach `acceptAll`, so `connections`
            // does not include them.
            QObject::connect(s, &QSslServer::errorOccurred, s,
                             [this](QSslSocket*, QAbstractSocket::SocketError) { ++handshakeFailures; });
            m_server.reset(s);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        // The server object is also the context of the connection, so the handler goes away with
        // it.
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, m_server.get(),
                         [this] { acceptAll(); });
        if (!m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
            throw std::runtime_error("the fake report server cannot listen on 127.0.0.1");
        pdf = defaultPdf();
    }

    // The sockets are aborted before the server closes, which also ends those left open by a
    // silent answer. Sockets that already deleted themselves are null in the list.
    ~FakeReportServer() {
        for (auto& s : m_sockets)
            if (s) s->abort();
        m_server->close();
    }

    quint16 port() const { return m_server->serverPort(); }
    // "127.0.0.1:port", the report-server address the client is given.
    QString hostPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    // The answer to the next requests.
    Answer answer = Answer::Pdf;
    QByteArray pdf; // bytes returned by the print operations
    QString versionText = QStringLiteral("QirWebReport 1.0 (test)");
    // Sent as the detail message for Fault and as the fault string for FaultWithoutDetail.
    QString faultMessage = QStringLiteral("Raportul nu exista");
    // Lets a test check that the client's decoder accepts line breaks inside the base64 text.
    bool wrapBase64 = false; // split the base64 text into 76-character lines
    QList<ReceivedRequest> requests;
    int handshakeFailures = 0;
    int connections = 0;

    // Bytes of a small PDF-like file holding every byte value.
    static QByteArray defaultPdf() {
        QByteArray b("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        // Zero, CR and LF are among these bytes, so a client that treats the content as text would
        // alter it and a comparison would show it. The whole file has 15 + 256 + 7 = 278 bytes.
        for (int i = 0; i < 256; ++i) b.append(char(i));
        b.append("\n%%EOF\n");
        return b;
    }

    static QString fixturePath(const char* name) {
        // QIR_SOURCE_DIR is joined to the path at compile time, so the files are found whatever
        // the working directory of the test is.
        return QStringLiteral(QIR_SOURCE_DIR "/tests/support/") + QLatin1String(name);
    }
    static QSslCertificate certificate() {
        QFile f(fixturePath("fake_report_server.crt"));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing test certificate");
        return QSslCertificate(f.readAll(), QSsl::Pem);
    }
    static QSslKey privateKey() {
        QFile f(fixturePath("fake_report_server.key"));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("missing test key");
        // The file has to hold an elliptic-curve key in PEM form; another kind would give a null
        // key.
        return QSslKey(f.readAll(), QSsl::Ec, QSsl::Pem);
    }

private:
    struct Pending {
        QByteArray buffer;
    };

    void acceptAll() {
        while (m_server->hasPendingConnections()) {
            QTcpSocket* s = m_server->nextPendingConnection();
            if (!s) break;
            ++connections;
            m_sockets.append(s);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { readFrom(s); });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            // Data that came before the connection to readyRead would raise no further signal, so
            // it is handled here.
            if (s->bytesAvailable() > 0) readFrom(s);
        }
    }

    // Runs on every arrival and parses from the start of the buffer each time, so nothing is
    // recorded until the request is complete.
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
        // Starts at 1 to skip the request line. `trimmed` removes the CR left by splitting at LF,
        // and a repeated header keeps its last value.
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length counts as 0, so a GET is complete as soon as its headers are.
        const int length = req.headers.value("content-length", "0").toInt();
        if (buf.size() < headerEnd + 4 + length) return; // body not complete yet
        req.body = buf.mid(headerEnd + 4, length);
        // Invalidates `buf`, so it comes after the body has been copied.
        m_buffers.remove(s);
        req.envelope = parseXml(req.body);
        // Recorded before the reply is chosen, so a silent answer still leaves its request in the
        // list.
        requests.append(req);
        respond(s, req);
    }

    static QByteArray httpResponse(int status, const QByteArray& reason, const QByteArray& contentType,
                                   const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\nContent-Type: " + contentType +
               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    QByteArray envelope(const std::function<void(QXmlStreamWriter&)>& body) const {
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.writeStartDocument();
        const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
        // Written before any element is open, so the prefix is declared on the Envelope that
        // follows.
        w.writeNamespace(env, QStringLiteral("S"));
        w.writeStartElement(env, QStringLiteral("Envelope"));
        w.writeStartElement(env, QStringLiteral("Body"));
        // The callback writes the content of Body and must close every element it opens, because
        // the two ends below close Body and Envelope.
        body(w);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

    void respond(QTcpSocket* s, const ReceivedRequest& req) {
        const QString ns = QStringLiteral("http://qirWebReport/");
        const XmlNode* op = req.operation();
        // Names the response element: "version" is answered by "versionResponse". A body without
        // an operation gives "unknownResponse".
        const QString opName = op ? op->name : QStringLiteral("unknown");
        QByteArray reply;
        switch (answer) {
            case Answer::Silent:
                return; // keep the connection open, never answer
            case Answer::Garbage:
                reply = httpResponse(200, "OK", "text/xml; charset=utf-8", "this is not xml");
                break;
            case Answer::HttpError:
                reply = httpResponse(503, "Service Unavailable", "text/html", "<html><body>down</body></html>");
                break;
            case Answer::Fault:
            case Answer::FaultWithoutDetail:
                reply = httpResponse(
                    500, "Internal Server Error", "text/xml; charset=utf-8", envelope([&](QXmlStreamWriter& w) {
                        const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
                        w.writeStartElement(env, QStringLiteral("Fault"));
                        w.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("S:Server"));
                        // The two faults carry the message in different places: with detail the
                        // fault string is just the Java class name and the text sits in
                        // detail/Exception/message; without detail the fault string is the text
                        // itself. A client has to look in both.
                        w.writeTextElement(QStringLiteral("faultstring"), answer == Answer::Fault
                                                                              ? QStringLiteral("java.lang.Exception")
                                                                              : faultMessage);
                        if (answer == Answer::Fault) {
                            w.writeStartElement(QStringLiteral("detail"));
                            w.writeNamespace(ns, QStringLiteral("ns2"));
                            w.writeStartElement(ns, QStringLiteral("Exception"));
                            w.writeTextElement(QStringLiteral("message"), faultMessage);
                            w.writeEndElement();
                            w.writeEndElement();
                        }
                        w.writeEndElement();
                    }));
                break;
            case Answer::Nil:
            case Answer::Pdf:
                reply =
                    httpResponse(200, "OK", "text/xml; charset=utf-8", envelope([&](QXmlStreamWriter& w) {
                                     // The start tag of Body is still open at this point, so the
                                     // prefix is declared there.
                                     w.writeNamespace(ns, QStringLiteral("ns2"));
                                     w.writeStartElement(ns, opName + QStringLiteral("Response"));
                                     // Written without a namespace, unlike the response element
                                     // around it.
                                     w.writeStartElement(QStringLiteral("return"));
                                     // Tested before the operation name, so a nil answer applies
                                     // to "version" as well.
                                     if (answer == Answer::Nil) {
                                         w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                          QStringLiteral("xsi"));
                                         w.writeAttribute(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                          QStringLiteral("nil"), QStringLiteral("true"));
                                     } else if (opName == QLatin1String("version")) {
                                         w.writeCharacters(versionText);
                                     } else {
                                         QByteArray b64 = pdf.toBase64();
                                         if (wrapBase64) {
                                             QByteArray wrapped;
                                             // The default PDF has 278 bytes, hence 372 base64
                                             // characters: four lines of 76 and one of 68, each
                                             // followed by CRLF.
                                             for (int i = 0; i < b64.size(); i += 76)
                                                 wrapped += b64.mid(i, 76) + "\r\n";
                                             b64 = wrapped;
                                         }
                                         w.writeCharacters(QString::fromLatin1(b64));
                                     }
                                     w.writeEndElement();
                                     w.writeEndElement();
                                 }));
                break;
        }
        // The reply is queued first; disconnectFromHost then closes once it has been written.
        s->write(reply);
        s->flush();
        s->disconnectFromHost();
    }

    bool m_tls;
    std::unique_ptr<QTcpServer> m_server;
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace qir::test
