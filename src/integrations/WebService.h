#pragma once
// One HTTPS exchange with an outside service, as every look-up of company
// data does it: the address is a setting, the certificate is verified
// (system roots plus, in tests, the certificates added here), every request
// has a time-out, and every failure is a WebServiceError with a text for the
// operator that names the service.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace qir {

// How a wait for an HTTP answer ended.
enum class ReplyWait { Finished, TimedOut, TooLarge };

// Runs a local event loop until `reply` finishes, aborting it after
// `timeoutMs` (0: no limit) or once more than `maxBytes` arrived.
ReplyWait waitForReply(QNetworkReply* reply, int timeoutMs, qint64 maxBytes);

// What the operator is told of a wait for `service` that did not finish
// (time-out after `timeoutMs`, or an answer too large); empty when it did.
QString unfinishedReplyText(ReplyWait waited, const QString& service, int timeoutMs);

// A request to `url` as every outside exchange makes it: redirected only as
// safely, over HTTP/1.1, and over HTTPS with the peer's certificate verified
// against the system roots plus `extraCa`.
QNetworkRequest verifiedRequest(const QUrl& url, const QList<QSslCertificate>& extraCa);

// What every outside exchange is set with: the address, the time-out, the
// certificates trusted besides the system's (a private authority, a test
// server; certificate validation is never switched off), and the count of
// the requests made.
class ExchangeSettings {
public:
    void setAddress(const QString& a) { m_address = a; }
    const QString& address() const { return m_address; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void addCaCertificates(const QList<QSslCertificate>& certs) { m_extraCa += certs; }
    int requestCount() const { return m_requests; }

protected:
    QString m_address;
    int m_timeoutMs = 30000;
    QList<QSslCertificate> m_extraCa;
    int m_requests = 0;
};

// The reply of an exchange, deleted (later) however its scope ends.
struct ReplyRelease {
    QPointer<QNetworkReply>& reply;
    ~ReplyRelease();
};

class WebServiceError : public std::runtime_error {
public:
    enum class Kind { Address, Network, Timeout, Http, TooLarge, Answer, Refused };
    WebServiceError(Kind kind, const QString& text, int status = 0)
        : std::runtime_error(text.toStdString()), m_kind(kind), m_text(text), m_status(status) {}
    Kind kind() const { return m_kind; }
    int status() const { return m_status; } // the HTTP status of an Http error
    const QString& text() const { return m_text; }
    // The body of an Http error's answer (a SOAP fault travels so), else empty.
    const QByteArray& body() const { return m_body; }
    void setBody(const QByteArray& b) { m_body = b; }

private:
    Kind m_kind;
    QString m_text;
    int m_status = 0;
    QByteArray m_body;
};

struct WebServiceReply {
    int status = 0;
    QByteArray contentType; // without parameters, lower case ("application/json")
    QByteArray body;
};

class WebServiceClient : public ExchangeSettings {
public:
    // `service` names the service in the operator's texts ("ANAF");
    // `addressSetting` / `timeoutSetting` are the environment settings of
    // its address and of its time-out in seconds (default 30 s). The
    // setting QIR_WEB_CA_FILE names a PEM file of certificate authorities
    // trusted besides the system's (a company proxy, a test register).
    WebServiceClient(QString service, const QString& defaultAddress, const char* addressSetting,
                     const char* timeoutSetting);
    ~WebServiceClient();
    WebServiceClient(const WebServiceClient&) = delete;
    WebServiceClient& operator=(const WebServiceClient&) = delete;

    // A header sent with every request (an authorisation token); never logged.
    void setRawHeader(const QByteArray& name, const QByteArray& value) { m_headers[name] = value; }

    // The address with `pathAndQuery` appended (empty: the address itself).
    QUrl url(const QString& pathAndQuery = {}) const;
    // GET / POST. An HTTP error status (>= 400) is a WebServiceError(Http);
    // other statuses are returned.
    WebServiceReply get(const QString& pathAndQuery = {});
    WebServiceReply post(const QByteArray& body, const QByteArray& contentType, const QString& pathAndQuery = {});

    // Sends without waiting (the window stays usable): `done` is called
    // once, from the event loop, with the reply or with the error the
    // waiting calls would raise (time-out included). `verb` is any HTTP
    // method ("GET", "POST", "DELETE").
    using ReplyHandler = std::function<void(const WebServiceReply* reply, const WebServiceError* error)>;
    void start(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
               const QByteArray& contentType, ReplyHandler done);

private:
    WebServiceReply send(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                         const QByteArray& contentType);
    QNetworkReply* begin(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                         const QByteArray& contentType);
    WebServiceReply conclude(QNetworkReply* reply, ReplyWait waited) const;

    QString m_service;
    QMap<QByteArray, QByteArray> m_headers;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

} // namespace qir
