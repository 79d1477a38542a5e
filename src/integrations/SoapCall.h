#pragma once
// SOAP over HTTP for the outside services of the shared procedures (the back
// office's import of financial documents, the accounting-forms service):
// the envelope (SOAP 1.1 or 1.2, in UTF-8 or ISO-8859-1), one POST with the
// version's headers and a time-out, and the answer read back as a small
// element tree, a SOAP fault raised with its message.
//
// Every failure is a SoapError whose text is the operator's (Romanian, naming
// the service): the address, the connection, the time-out, an HTTP error
// without an envelope, a body that is not an envelope, or the fault's own
// message (its detail's "message", else faultstring / Reason).
#include "integrations/WebService.h"
#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QXmlStreamWriter;

namespace qir {

enum class SoapVersion { V11, V12 };

inline constexpr const char* kSoap11EnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSoap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";

class SoapError : public std::runtime_error {
public:
    enum class Kind { Address, Network, Timeout, Http, Answer, Fault };
    SoapError(Kind kind, const QString& text) : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text) {}
    Kind kind() const { return m_kind; }
    const QString& text() const { return m_text; }

private:
    Kind m_kind;
    QString m_text;
};

// An element of an answer: local name, namespace, own text, children.
struct SoapNode {
    QString name, ns, text;
    QList<SoapNode> children;
    const SoapNode* child(const QString& localName) const;
    // The first element of that name at any depth (this one included).
    const SoapNode* find(const QString& localName) const;
    QString childText(const QString& localName) const;
};

// The envelope of a body written by `body`, in `encoding` ("UTF-8" or
// "ISO-8859-1"; characters outside Latin-1 are written as character
// references).
QByteArray soapEnvelope(SoapVersion v, const QByteArray& encoding, const std::function<void(QXmlStreamWriter&)>& body);

// The first element inside the Body of an answer; a fault raised as
// SoapError(Fault) with its message, a body that is no envelope of `v` as
// SoapError(Answer).
SoapNode soapBodyContent(SoapVersion v, const QByteArray& answer, const QString& service);

class SoapHttpChannel : public ExchangeSettings {
public:
    // `service` names the service in the operator's texts.
    explicit SoapHttpChannel(QString service);
    ~SoapHttpChannel();
    SoapHttpChannel(const SoapHttpChannel&) = delete;
    SoapHttpChannel& operator=(const SoapHttpChannel&) = delete;

    // Posts the envelope: SOAP 1.1 as text/xml with the SOAPAction header,
    // SOAP 1.2 as application/soap+xml with the action parameter. Returns
    // the answer's body (also that of an HTTP error carrying an envelope,
    // a fault); every other failure raises SoapError.
    QByteArray post(SoapVersion v, const QByteArray& envelope, const QByteArray& charset, const QString& action);

private:
    QString m_service;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

} // namespace qir
