#pragma once
// What the courier clients share: the account of a courier from the
// outside-service accounts (firma_servicii_web; the password decrypted with
// the deployment's key, never logged), the HTTPS exchange without waiting
// (the window stays usable; the time-out is the setting
// QIR_COURIER_TIMEOUT in seconds, default 30), multipart forms, and the
// outcome every call ends with.
#include "integrations/WebService.h"
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qir {

class Connection;

struct CourierAccount {
    qint64 id = 0;
    QString firma, clientDen, clientId, user, password, host, protocol;
    // protocol + "://" + host
    QString base() const { return protocol.trimmed().toLower() + QStringLiteral("://") + host.trimmed(); }
};

// The account row of `firma` for the profile `clientDen` ("Vanzari",
// "Service"); UserError when there is none.
CourierAccount readCourierAccount(Connection& c, const QString& firma, const QString& clientDen);
// The account row `id` (a courier with several accounts of one profile); UserError when there is none.
CourierAccount readCourierAccount(Connection& c, qint64 id);
// Stores an account's password encrypted with the deployment's key.
void storeCourierPassword(Connection& c, qint64 accountId, const QString& password);

// How one call to a courier ended. `ok` false: `message` is the operator's
// text (the courier's own message when it refused) and nothing is issued.
struct CourierOutcome {
    bool ok = false;
    QString message;
    QString awb; // the note's number
    QString tariff;
    QStringList parcels; // DPD
    QByteArray pdf; // a label
    QList<QByteArray> labels; // the labels of a note of several parcels, in order (Memex)
    QString detail; // a confirmation's text; a note's success text when the courier words it itself
    QString status; // the courier's own word for the outcome, where it gives one (DPD's cancel)
};

// A body that is a PDF, else WebServiceError(Answer) naming the courier.
QByteArray requirePdf(const QByteArray& body, const QString& courier);

// A multipart form (text fields and files), as the couriers' upload forms take it.
class MultipartForm {
public:
    MultipartForm();
    void addField(const QString& name, const QString& value);
    void addFile(const QString& name, const QString& fileName, const QByteArray& content,
                 const QByteArray& type = "text/csv");
    QByteArray body() const;
    QByteArray contentType() const;

private:
    QByteArray m_boundary;
    QList<QByteArray> m_parts;
};

// The base of a courier's client: one call at a time; every call ends by
// `done` and then the signal `finished`.
class CourierClient : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const CourierOutcome&)>;
    explicit CourierClient(QString service, QObject* parent = nullptr);
    ~CourierClient() override;

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void addCaCertificates(const QList<QSslCertificate>& certs) { m_extraCa += certs; }
    bool busy() const { return m_busy; }
    int requestCount() const { return m_requests; }

signals:
    void finished();

protected:
    // One request to `base` + `pathAndQuery`; `handle` turns the reply into
    // the outcome (it may raise WebServiceError for a malformed answer).
    using Handle = std::function<CourierOutcome(const WebServiceReply&)>;
    void request(const QString& base, const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                 const QByteArray& contentType, const QList<QPair<QByteArray, QByteArray>>& headers, Handle handle,
                 Done done);
    // A step of a call of several requests: `next` gets the reply and
    // goes on (another step) or ends the call; an error, or a
    // WebServiceError raised by `next`, ends it as a refusal.
    using Next = std::function<void(const WebServiceReply&)>;
    void step(const QString& base, const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
              const QByteArray& contentType, const QList<QPair<QByteArray, QByteArray>>& headers, Next next, Done done);
    // Ends the call as refused with `message` (told from the event loop).
    void refuse(const QString& message, Done done);
    // The operator's text of a failed exchange (a client that reads its
    // courier's fault from the answer of an HTTP error says so here).
    virtual QString failureText(const WebServiceError& e) { return e.text(); }
    // Ends the call: `done`, then `finished`.
    void finish(const CourierOutcome& o, const Done& done);
    const QString& service() const { return m_service; }

private:
    QString m_service;
    int m_timeoutMs = 30000;
    QList<QSslCertificate> m_extraCa;
    std::unique_ptr<WebServiceClient> m_http;
    bool m_busy = false;
    int m_requests = 0;
};

} // namespace qir
