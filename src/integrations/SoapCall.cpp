/*
 * Builds SOAP 1.1 and 1.2 requests, posts them over HTTP and reads the answers. soapEnvelope wraps
 * what a callback writes, SoapHttpChannel::post sends the bytes and returns the raw answer, and
 * soapBodyContent parses that into a SoapNode tree and returns the first element of the Body or
 * throws the fault. One exchange needs the same SoapVersion in all three, since it selects the
 * namespace, the headers and the fault layout. Failures found here are thrown as SoapError with a
 * kind.
 */
#include "integrations/SoapCall.h"
#include "core/NetworkTexts.h"
#include "integrations/WebService.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qir {

namespace {
constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

const char* envelopeNs(SoapVersion v) { return v == SoapVersion::V11 ? kSoap11EnvelopeNs : kSoap12EnvelopeNs; }

// Characters up to U+00FF become one byte and the others a numeric reference: â is the byte E2,
// while ș is written as reference 537. A surrogate pair is joined first, as references to its two
// halves would not be valid XML. References work only in text and attribute values, so element
// names must stay within Latin-1.
QByteArray latin1WithReferences(const QString& s) {
    QByteArray out;
    out.reserve(s.size());
    for (auto it = s.cbegin(); it != s.cend(); ++it) {
        char32_t c = it->unicode();
        if (it->isHighSurrogate() && it + 1 != s.cend() && (it + 1)->isLowSurrogate()) {
            c = QChar::surrogateToUcs4(*it, *(it + 1));
            ++it;
        }
        if (c < 0x100)
            out.append(char(c));
        else
            out.append("&#" + QByteArray::number(quint32(c)) + ';');
    }
    return out;
}

SoapNode parse(const QByteArray& bytes, bool* ok) {
    QXmlStreamReader r(bytes);
    SoapNode root;
    // These pointers into the children lists stay valid because only the innermost open element
    // gains children: when a list grows and moves its nodes, none of them is still open. The
    // nameless root at the bottom receives the document element.
    QList<SoapNode*> stack{&root};
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::StartElement: {
                SoapNode n;
                n.name = r.name().toString();
                n.ns = r.namespaceUri().toString();
                stack.last()->children.append(n);
                stack.append(&stack.last()->children.last());
                break;
            }
            case QXmlStreamReader::EndElement:
                stack.removeLast();
                break;
            case QXmlStreamReader::Characters:
                stack.last()->text += r.text();
                break;
            default:
                break;
        }
    }
    *ok = !r.hasError() && root.children.size() == 1;
    // On broken XML this can be a partial tree, so the caller must look at ok first.
    return root.children.isEmpty() ? SoapNode{} : root.children.first();
}
} // namespace

const SoapNode* SoapNode::child(const QString& localName) const {
    for (const SoapNode& c : children)
        if (c.name == localName) return &c;
    return nullptr;
}

// Searches depth first in document order, starting with the node itself, and does not compare
// namespaces. The pointer leads into this tree and is valid only as long as the tree is.
const SoapNode* SoapNode::find(const QString& localName) const {
    if (name == localName) return this;
    for (const SoapNode& c : children)
        if (const SoapNode* f = c.find(localName)) return f;
    return nullptr;
}

// An absent child and one without text give the same empty result.
QString SoapNode::childText(const QString& localName) const {
    const SoapNode* c = child(localName);
    return c ? c->text : QString();
}

QByteArray soapEnvelope(SoapVersion v, const QByteArray& encoding, const std::function<void(QXmlStreamWriter&)>& body) {
    QString xml;
    QXmlStreamWriter w(&xml);
    // Declared before the start element so that the writer uses the prefix soap rather than making
    // one up.
    w.writeNamespace(QString::fromLatin1(envelopeNs(v)), QStringLiteral("soap"));
    w.writeStartElement(QString::fromLatin1(envelopeNs(v)), QStringLiteral("Envelope"));
    w.writeStartElement(QString::fromLatin1(envelopeNs(v)), QStringLiteral("Body"));
    // The callback must close what it opens, or the two end calls below close its elements
    // instead.
    body(w);
    w.writeEndElement();
    w.writeEndElement();
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
    // Any encoding but UTF-8 is written as Latin-1 bytes, so its name must fit them.
    if (encoding.compare("UTF-8", Qt::CaseInsensitive) == 0) return head + xml.toUtf8();
    return head + latin1WithReferences(xml);
}

SoapNode soapBodyContent(SoapVersion v, const QByteArray& answer, const QString& service) {
    bool ok = false;
    const SoapNode env = parse(answer, &ok);
    const QString ns = QString::fromLatin1(envelopeNs(v));
    // An envelope of the other SOAP version has another namespace and is refused as invalid.
    const SoapNode* body =
        ok && env.name == QLatin1String("Envelope") && env.ns == ns ? env.child(QStringLiteral("Body")) : nullptr;
    if (!body || body->children.isEmpty())
        throw SoapError(SoapError::Kind::Answer,
                        QStringLiteral("Raspunsul serviciului %1 nu este un mesaj SOAP valid.").arg(service));
    const SoapNode& first = body->children.first();
    if (first.name == QLatin1String("Fault") && first.ns == ns) {
        QString text;
        // The text is sought in three steps: a message element at any depth in the detail, then
        // the standard fault text, then a general sentence.
        const SoapNode* detail =
            first.child(v == SoapVersion::V11 ? QStringLiteral("detail") : QStringLiteral("Detail"));
        if (detail)
            if (const SoapNode* m = detail->find(QStringLiteral("message"))) text = m->text.trimmed();
        if (text.isEmpty()) {
            if (v == SoapVersion::V11)
                text = first.childText(QStringLiteral("faultstring")).trimmed();
            else if (const SoapNode* reason = first.child(QStringLiteral("Reason")))
                text = reason->childText(QStringLiteral("Text")).trimmed();
        }
        if (text.isEmpty()) text = QStringLiteral("Serviciul %1 a refuzat cererea.").arg(service);
        throw SoapError(SoapError::Kind::Fault, text);
    }
    return first;
}

SoapHttpChannel::SoapHttpChannel(QString service)
    : m_service(std::move(service)), m_nam(std::make_unique<QNetworkAccessManager>()) {}

SoapHttpChannel::~SoapHttpChannel() = default;

QByteArray SoapHttpChannel::post(SoapVersion v, const QByteArray& envelope, const QByteArray& charset,
                                 const QString& action) {
    const QUrl u(m_address.trimmed());
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw SoapError(SoapError::Kind::Address,
                        QStringLiteral("Adresa serviciului %1 nu este valida: %2").arg(m_service, m_address));
    ++m_requests;
    QNetworkRequest req = verifiedRequest(u, m_extraCa);
    if (v == SoapVersion::V11) {
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=") + charset);
        // Version 1.1 sends the header even for an empty action, as a bare pair of quotes; version
        // 1.2 puts a non-empty action into the content type.
        req.setRawHeader("SOAPAction", '"' + action.toUtf8() + '"');
    } else {
        QByteArray type = QByteArray("application/soap+xml; charset=") + charset;
        if (!action.isEmpty()) type += "; action=\"" + action.toUtf8() + '"';
        req.setHeader(QNetworkRequest::ContentTypeHeader, type);
    }
    QPointer<QNetworkReply> reply = m_nam->post(req, envelope);
    const ReplyRelease release{reply};
    const ReplyWait waited = waitForReply(reply, m_timeoutMs, kMaxAnswerBytes);
    if (waited != ReplyWait::Finished)
        throw SoapError(waited == ReplyWait::TimedOut ? SoapError::Kind::Timeout : SoapError::Kind::Answer,
                        unfinishedReplyText(waited, m_service, m_timeoutMs));
    // The status is tested before error(), because Qt reports an HTTP error status there too and a
    // fault would pass for a network failure. Without an HTTP answer the status is 0 and error()
    // decides.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // a fault travels with an HTTP error status: its envelope is the answer
    if (status >= 400 && body.contains("Envelope")) return body;
    if (status >= 400)
        throw SoapError(SoapError::Kind::Http,
                        QStringLiteral("Serviciul %1 a raspuns cu eroarea HTTP %2.").arg(m_service).arg(status));
    if (reply->error() != QNetworkReply::NoError)
        throw SoapError(SoapError::Kind::Network, QStringLiteral("Nu se poate contacta serviciul %1 (%2): %3.")
                                                      .arg(m_service, u.host(), networkFailureReason(reply->error())));
    return body;
}

} // namespace qir
