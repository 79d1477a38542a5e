#pragma once
// Outgoing mail: one message with an optional attachment sent through an
// SMTP server (libcurl), with a time limit. The server's refusal or silence
// comes back as a text, never as an exception.
#include <QString>
#include <QStringList>

namespace qir {

struct MailMessage {
    QString host;
    int port = 25;
    bool ssl = false;        // SMTPS from the first byte (else STARTTLS when the server offers it)
    QString user, password;  // no login when the user is empty
    QString from;
    QStringList to;          // one or more addresses
    QString subject, body;
    QString attachment;      // a file to attach (empty: none)
    int timeoutMs = 0;       // the whole exchange; 0: the program's limit
};

struct MailResult {
    bool sent = false;
    QString error;           // the reason when not sent
};

// The program's limit of one exchange (30 s unless set; tests shorten it).
void setMailTimeoutMs(int ms);
int mailTimeoutMs();

// Sends the message; never throws for the server's answers.
MailResult sendMail(const MailMessage& m);

// "a@x; b@y" -> {"a@x", "b@y"}
QStringList splitAddresses(const QString& text);

} // namespace qir
