#pragma once
// The program's one mail layer: documents sent to partners through the
// operator's outgoing mail server (SMTP over libcurl), the per-document
// e-mail log `doc_email`, and the small log window the invoice editors write
// while they send.
//
// - The server's certificate is always verified (the system's authorities,
//   or the PEM file of the setting QIR_WEB_CA_FILE: a company proxy, a test
//   server); a connection, a log-in, a refusal or a time-out (setting
//   QIR_SMTP_TIMEOUT, seconds, default 60) is an error of the send, never of
//   the caller: every outcome is in the result fields.
// - The send runs on a worker thread while the window waits for it with a
//   local event loop, so the window repaints; a second send while one runs
//   is refused.
// - The password is the operator's, kept encrypted in `emitent`
//   (o_emitent_parola_email with the deployment's key); it is never logged.
#include "core/Window.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

namespace qir {

class Connection;

// The operator's outgoing mail settings (table `emitent`).
struct MailSettings {
    QString host;
    int port = 0;
    bool secure = false;
    QString user, password, emailAdr;
    // the sender: the SMTP user, or the operator's own address when the user is empty
    QString from() const { return user.trimmed().isEmpty() ? emailAdr.trimmed() : user.trimmed(); }
};
// Raises UserError when the deployment's key is missing and a password is stored.
MailSettings mailSettingsOf(Connection& c, const QString& emitent);

// How the connection is secured: none, STARTTLS required, or TLS from the first byte.
enum class MailTls { None, StartTls, Implicit };
// SendMail_New's rule: 465 implicit, 587 STARTTLS, any other port none.
MailTls mailTlsForPort(int port);

class TfrmMailUtilities : public QObject {
    Q_OBJECT
public:
    TfrmMailUtilities();

    // --- results of the last send
    QStringList emailServerMessage; // the protocol lines, in order
    bool da_nu_transmis = false; // accepted by the server
    QString msgErrSendMail; // the lines joined, rebuilt only on a failure
    QString serverAnswer; // the server's last reply line ("250 ...")
    // Why the last send failed (the lines joined, also for missing values); empty after a success.
    QString failure() const { return da_nu_transmis ? QString() : emailServerMessage.join(QLatin1Char(' ')); }

    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // STARTTLS required when `sslOption`, else plain text.
    void SendMail(const QString& Host, int Port, bool sslOption, const QString& Password, const QString& User,
                  const QString& From, const QString& Destination, const QString& Subject, const QString& Body,
                  const QString& fileAttachment);
    // TLS by the port: 465 implicit, 587 STARTTLS required, any other none.
    void SendMail_New(const QString& Host, int Port, bool sslOption, const QString& Password, const QString& User,
                      const QString& From, const QString& Destination, const QString& Subject, const QString& Body,
                      const QString& fileAttachment);
    // One row of the document e-mail log, with the server's answer; after a
    // failed send, with the reason (`eroare_transmitere`, the lines joined).
    void InsertDocEmail(Connection& c, const QDate& pDataDoc, const QString& pTipDoc, const QString& pNrDoc,
                        const QString& pEmitent, const QString& pEmailAdr);

    // The send itself, with the security chosen; `disconnectLine` adds
    // "Deconectat" at the end (SendMail).
    void send(MailTls tls, bool disconnectLine, const QString& Host, int Port, bool sslOption, const QString& Password,
              const QString& User, const QString& From, const QString& Destination, const QString& Subject,
              const QString& Body, const QString& fileAttachment);

private:
    int m_timeoutMs;
    bool m_busy = false;
};

// The process's mail layer (created on first use, kept until the end).
TfrmMailUtilities& mailUtilities();

// "Jurnal transmitere mail": the lines the invoice editors write while they send.
class TfrmMesajeTransmitereEmail : public Form {
    Q_OBJECT
public:
    TfrmMesajeTransmitereEmail();
    void addLine(const QString& line);
    QStringList lines() const;
    void clear(); // "Stergere jurnal"

private:
    QPlainTextEdit* m_memo = nullptr;
};

} // namespace qir
