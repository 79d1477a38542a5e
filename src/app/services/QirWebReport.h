#pragma once
// Client of the report server's SOAP contract `QirWebReport`.
//
// The server renders a report template (by name) for a document or a period
// and answers with the file's bytes (a PDF). The client speaks SOAP 1.1,
// document/literal, UTF-8, over HTTP POST with an empty SOAPAction; the
// envelopes are written and read with Qt's XML stream classes.
//
// - The request records hold optional members: only members that were
//   assigned are written (an unassigned member is absent, not empty).
// - `SoapChannel` is the transport (one per "channel" of the procedures
//   object): it keeps its send and receive time-outs from call to call,
//   always verifies the server's certificate, and raises every failure
//   (transport, time-out, HTTP error, SOAP fault) as a `QirWebReportError`
//   carrying the message.
// - `QirWebReport` writes one operation's envelope, posts it on a channel
//   and reads the answer.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QXmlStreamWriter;
class QNetworkAccessManager;

namespace qir {

inline constexpr const char* kQirWebReportNamespace = "http://qirWebReport/";
inline constexpr const char* kSoapEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// A member of a request record: written only when it was assigned.
template <class T>
class SoapMember {
public:
    SoapMember& operator=(const T& v) {
        m_value = v;
        return *this;
    }
    bool isSpecified() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    void clear() { m_value.reset(); }

private:
    std::optional<T> m_value;
};

// Who asks and for which report.
struct accessClass {
    SoapMember<QString> dataBase, fileType, password, reportName, user;
    void writeXml(QXmlStreamWriter& w, const QString& element) const;
};

// The document to print.
struct parametersClass {
    SoapMember<QDateTime> dataDoc;
    SoapMember<bool> marcheazaListare;
    SoapMember<QString> nrDoc, tipDoc;
    void writeXml(QXmlStreamWriter& w, const QString& element) const;
};

// A dated list of documents of one partner.
struct parametersClassListaDocCuData {
    SoapMember<QDateTime> dataList;
    SoapMember<QString> numeLista, partener;
    void writeXml(QXmlStreamWriter& w, const QString& element) const;
};

// Period and presentation of a period report.
struct paramDataList {
    SoapMember<double> cursRaportare;
    SoapMember<QDateTime> dataIncep, dataIncepBal, dataIncepFin, dataSf, dataSfBal, dataSfFin;
    SoapMember<QString> monedaRaportare, titluRaport, whereClause;
    void writeXml(QXmlStreamWriter& w, const QString& element) const;
};

// Every failure of a report call. `isFault()` tells a SOAP fault of the
// server (message = the fault's `Exception/message`, or its faultstring)
// from a transport failure (message = the network layer's text).
class QirWebReportError : public std::runtime_error {
public:
    QirWebReportError(const QString& message, bool fault)
        : std::runtime_error(message.toStdString()), m_message(message), m_fault(fault) {}
    const QString& message() const { return m_message; }
    bool isFault() const { return m_fault; }

private:
    QString m_message;
    bool m_fault;
};

// xsd:dateTime in UTC of a calendar date at 00:00 or at 12:00.
QDateTime reportDateUtc(const QDate& date, bool noon);
QString xsdDateTime(const QDateTime& dt);

struct OperatorProfile;

// The address requests are posted to, from the operator profile's protocol
// and report-server host.
QString qirWebReportAddress(const QString& protocol, const QString& host);
QString qirWebReportAddress(const OperatorProfile& p); // gJasProtocol, gJasIp

// The HTTP transport of SOAP requests. Time-outs in milliseconds; 0 means no
// limit of our own (the system's connection limits still apply). A value set
// stays until set again.
class SoapChannel {
public:
    SoapChannel();
    ~SoapChannel();
    SoapChannel(const SoapChannel&) = delete;
    SoapChannel& operator=(const SoapChannel&) = delete;

    void setUrl(const QString& url) { m_url = url; }
    const QString& url() const { return m_url; }

    int receiveTimeout() const { return m_receiveTimeout; }
    int sendTimeout() const { return m_sendTimeout; }
    void setReceiveTimeout(int ms) { m_receiveTimeout = ms; }
    void setSendTimeout(int ms) { m_sendTimeout = ms; }

    // Extra trust anchors besides the system's (a private certification
    // authority of the deployment). Validation itself is never switched off.
    void addCaCertificates(const QList<QSslCertificate>& certs);

    // Opens the connection to the server of the current address ahead of a
    // call (the call works without it).
    void connectToServer();

    // Posts a SOAP envelope; returns the answer's body. An HTTP error whose
    // body holds a SOAP envelope (a fault) returns that body as well;
    // any other failure raises QirWebReportError.
    QByteArray post(const QByteArray& envelope, int* httpStatus = nullptr);

    // Number of requests posted (tests, diagnostics).
    int callCount() const { return m_calls; }

private:
    QString m_url;
    int m_receiveTimeout = 0;
    int m_sendTimeout = 0;
    int m_calls = 0;
    QList<QSslCertificate> m_extraCa;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// The contract's operations on one channel. Each call sets the channel's
// address anew from the operator context, so a change of protocol or host
// takes effect at the next call.
class QirWebReport {
public:
    // The address is rebuilt from the profile before every call.
    QirWebReport(SoapChannel& channel, const OperatorProfile& profile) : m_channel(channel), m_profile(profile) {}

    QByteArray printDocFaraTip(const accessClass& a, const parametersClass& p);
    QByteArray printConfInstPlata(const accessClass& a, const parametersClassListaDocCuData& p);
    QByteArray printDoc(const accessClass& a, const parametersClass& p);
    QByteArray printFoaieParcurs(const accessClass& a, const parametersClass& p);
    QByteArray printRaportUnParam(const accessClass& a, const parametersClass& p);
    QByteArray printRaportDoiParam(const accessClass& a, const QString& pTitluRaport, const QString& pWhere);
    QByteArray printRaportDataList(const accessClass& a, const paramDataList& p);
    QByteArray printRaportDataListOLD(const accessClass& a, const paramDataList& p);
    QByteArray printSalRaportFaraParam(const accessClass& a);
    QString version();

    SoapChannel& channel() { return m_channel; }

private:
    // One operation: the access point, then the parameters writeParams writes.
    QByteArray call(const QString& operation, const accessClass& a,
                    const std::function<void(QXmlStreamWriter&)>& writeParams = {});
    SoapChannel& m_channel;
    const OperatorProfile& m_profile;
};

// Envelope of one operation: `writeParams` writes the parameter elements
// inside the operation element (tests and the client share it).
QByteArray soapEnvelope(const QString& operation, const std::function<void(QXmlStreamWriter&)>& writeParams);
// Reads the answer of an operation: the text of its "return" element
// (absent or nil: empty). Raises QirWebReportError for a SOAP fault or a
// body that is not the operation's answer.
QString soapReturnText(const QByteArray& body, const QString& operation, int httpStatus = 200);

} // namespace qir
