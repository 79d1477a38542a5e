/*
 * Reads an operator's outgoing mail settings, sends one message with libcurl and logs the result.
 * SendMail and SendMail_New differ in how they choose the security; both end in send, which checks
 * the fields, runs the transfer on a worker thread and waits for it in a local event loop. The
 * outcome stays in the object's public fields until the next send clears them. InsertDocEmail
 * fills its row from those fields, so it has to be called after the send it logs and before the
 * next one.
 */
#include "app/services/MailUtilities.h"
#include "app/services/SecretKey.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>
#include <QVBoxLayout>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <thread>

namespace qir {

namespace {

void globalInit() {
    // libcurl's global setup has to be finished before the worker thread uses the library; the
    // flag lets every later send pass straight through.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "Name <a@b>" or "a@b" -> "<a@b>"
QByteArray envelope(const QString& address) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<([^>]*)>")).match(address);
    const QString a = m.hasMatch() ? m.captured(1) : address;
    return "<" + a.trimmed().toUtf8() + ">";
}

// One character outside 32..126 turns the whole text into a base64 encoded word: "Factura 12"
// stays as it is, "ă" becomes "=?UTF-8?B?xIM=?=". Control characters count too, so a line break in
// a subject ends up inside the base64.
QByteArray encodedWord(const QString& text) {
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 126 || c.unicode() < 32) ascii = false;
    return ascii ? text.toUtf8() : "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// What the worker thread reports back.
struct Outcome {
    CURLcode code = CURLE_OK;
    QString error;
    QStringList serverLines;
    bool connected = false;
};

// Called by libcurl on the worker thread for each piece of its trace. Incoming header data are the
// server's reply lines; `data` has no terminating zero, so `size` bounds it. The other kinds, such
// as what the client sends, are ignored, and libcurl expects 0 back.
int debugLines(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* o = static_cast<Outcome*>(user);
    if (type == CURLINFO_HEADER_IN) {
        for (const QByteArray& l : QByteArray(data, qsizetype(size)).split('\n'))
            if (!l.trimmed().isEmpty()) o->serverLines << QString::fromUtf8(l.trimmed());
        o->connected = true;
    }
    return 0;
}

} // namespace

// ----------------------------------------------------------------- settings

MailSettings mailSettingsOf(Connection& c, const QString& emitent) {
    const Result r =
        c.exec(QStringLiteral("select em_outgoing_email_server, em_outgoing_email_port, "
                              "em_outgoing_email_secure, em_outgoing_email_user, em_email_adr, "
                              "em_outgoing_email_psw is not null as are_parola from emitent where emitent = :e"),
               {{QStringLiteral("e"), Value(emitent)}});
    MailSettings s;
    // An unknown operator gives empty settings with port 0, which send then reports as missing
    // values.
    if (r.rowCount() == 0) return s;
    s.host = r.value(0, 0).asString().trimmed();
    s.port = r.value(0, 1).isNull() ? 0 : r.value(0, 1).asInt();
    s.secure = r.value(0, 2).asBool();
    s.user = r.value(0, 3).asString().trimmed();
    s.emailAdr = r.value(0, 4).asString().trimmed();
    // The key is asked for only when a password is stored, so an operator without one can be read
    // on a deployment that has no key.
    if (r.value(0, 5).asBool())
        s.password =
            c.scalar(QStringLiteral("select o_emitent_parola_email(:e, :k)"),
                     {{QStringLiteral("e"), Value(emitent)}, {QStringLiteral("k"), Value(deploymentSecretKey())}})
                .asString();
    return s;
}

// ----------------------------------------------------------------- sending

MailTls mailTlsForPort(int port) {
    return port == 465 ? MailTls::Implicit : port == 587 ? MailTls::StartTls : MailTls::None;
}

TfrmMailUtilities::TfrmMailUtilities() {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_SMTP_TIMEOUT", &ok);
    // The setting is in seconds: "30" gives 30000 ms, while an unset, non-numeric, zero or
    // negative value gives 60000.
    m_timeoutMs = ok && s > 0 ? s * 1000 : 60000;
}

TfrmMailUtilities& mailUtilities() {
    // The application object owns the instance and deletes it with itself; the QPointer then turns
    // null instead of dangling.
    static QPointer<TfrmMailUtilities> m;
    if (!m) {
        m = new TfrmMailUtilities;
        if (QCoreApplication::instance()) m->setParent(QCoreApplication::instance());
    }
    return *m;
}

void TfrmMailUtilities::SendMail(const QString& Host, int Port, bool sslOption, const QString& Password,
                                 const QString& User, const QString& From, const QString& Destination,
                                 const QString& Subject, const QString& Body, const QString& fileAttachment) {
    // The port plays no part here: `sslOption` alone decides, and TLS is reached through STARTTLS
    // even on port 465.
    send(sslOption ? MailTls::StartTls : MailTls::None, true, Host, Port, sslOption, Password, User, From, Destination,
         Subject, Body, fileAttachment);
}

void TfrmMailUtilities::SendMail_New(const QString& Host, int Port, bool sslOption, const QString& Password,
                                     const QString& User, const QString& From, const QString& Destination,
                                     const QString& Subject, const QString& Body, const QString& fileAttachment) {
    // `sslOption` does not affect the security here; it is passed on for the lines written after a
    // failure.
    send(mailTlsForPort(Port), false, Host, Port, sslOption, Password, User, From, Destination, Subject, Body,
         fileAttachment);
}

void TfrmMailUtilities::send(MailTls tls, bool disconnectLine, const QString& Host, int Port, bool sslOption,
                             const QString& Password, const QString& User, const QString& From,
                             const QString& Destination, const QString& Subject, const QString& Body,
                             const QString& fileAttachment) {
    // The local event loop below can deliver a timer or another event that sends again. This check
    // comes before the fields are cleared, so the running send keeps its own.
    if (m_busy) throw UserError(QStringLiteral("Se transmite deja un mesaj. Asteptati terminarea lui."));
    emailServerMessage.clear();
    // Stays empty unless the send succeeds. It then gets the last line starting with "250 "; the
    // space leaves out continuation lines such as "250-SIZE".
    serverAnswer.clear();
    if (Host.trimmed().isEmpty()) emailServerMessage << QStringLiteral("Lipseste denumire serviciu SMTP");
    if (Port == 0) emailServerMessage << QStringLiteral("Lipseste portul de iesire pentru serviciul SMTP");
    if (Destination.trimmed().isEmpty()) emailServerMessage << QStringLiteral("Lipseste destinatarul mail-ului");
    if (Subject.isEmpty()) emailServerMessage << QStringLiteral("Lipseste subiectul mail-lului");
    if (Body.isEmpty()) emailServerMessage << QStringLiteral("Lipseste textul mail-lului");
    // All missing values are listed together, not just the first. No connection is tried, and
    // msgErrSendMail keeps its earlier text.
    if (!emailServerMessage.isEmpty()) {
        da_nu_transmis = false;
        return;
    }
    da_nu_transmis = true;
    m_busy = true;
    // Clears the busy flag on every way out, an exception included; otherwise every later send
    // would be refused.
    struct Free {
        bool& b;
        ~Free() { b = false; }
    } freeAtEnd{m_busy};

    Outcome out;
    // An unreadable attachment is reported through the same failure path as a transfer error, but
    // before any connection is made.
    if (!fileAttachment.isEmpty() && !QFileInfo(fileAttachment).isReadable()) {
        out.code = CURLE_READ_ERROR;
        out.error = QStringLiteral("Fisierul atasat nu poate fi citit: %1").arg(fileAttachment);
    } else {
        globalInit();
        const QByteArray url =
            QStringLiteral("%1://%2:%3")
                .arg(tls == MailTls::Implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"), Host.trimmed())
                .arg(Port)
                .toUtf8();
        const QByteArray user = User.toUtf8(), password = Password.toUtf8(), from = envelope(From);
        const QByteArray caFile = qgetenv("QIR_WEB_CA_FILE");
        QList<QByteArray> rcpts;
        // "a@x; b@y" gives two envelope recipients, "<a@x>" and "<b@y>"; blank pieces between
        // separators are dropped.
        for (const QString& a : Destination.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            if (!a.trimmed().isEmpty()) rcpts << envelope(a);
        // The C locale keeps the day and month names of the date in English, whatever language the
        // program runs in.
        QList<QByteArray> headers{
            "Date: " + QLocale::c()
                           .toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t"))
                           .toUtf8(),
            "From: " + From.trimmed().toUtf8(), "To: " + Destination.trimmed().toUtf8(),
            "Subject: " + encodedWord(Subject),
            "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@rivizuvoz>"};
        const QByteArray body = Body.toUtf8(), attachment = fileAttachment.toUtf8();
        const int timeoutMs = m_timeoutMs;
        const bool pdf = fileAttachment.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);

        QEventLoop loop;
        // The lambda captures the locals by reference, so they must outlive the thread. Until the
        // join, this thread leaves `out` to the worker.
        std::thread worker([&] {
            CURL* c = curl_easy_init();
            // Zeroed so that err[0] tells whether libcurl wrote a detailed text; if not, the
            // general text of the code is used.
            char err[CURL_ERROR_SIZE] = {0};
            curl_slist* to = nullptr;
            for (const QByteArray& r : rcpts) to = curl_slist_append(to, r.constData());
            curl_slist* hs = nullptr;
            for (const QByteArray& h : headers) hs = curl_slist_append(hs, h.constData());
            curl_mime* mime = curl_mime_init(c);
            curl_mimepart* text = curl_mime_addpart(mime);
            curl_mime_data(text, body.constData(), size_t(body.size()));
            curl_mime_type(text, "text/plain; charset=UTF-8");
            curl_mime_encoder(text, "quoted-printable");
            if (!attachment.isEmpty()) {
                curl_mimepart* file = curl_mime_addpart(mime);
                curl_mime_filedata(file, attachment.constData());
                curl_mime_type(file, pdf ? "application/pdf" : "application/octet-stream");
                curl_mime_encoder(file, "base64");
            }
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            // Keeps libcurl from using signals for its time-outs, which does not suit a program
            // with several threads.
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeoutMs));
            // CURLUSESSL_ALL makes the transfer fail when the server offers no STARTTLS, instead
            // of going on in plain text. Implicit TLS comes from the "smtps" scheme of the
            // address, so it needs nothing here.
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls == MailTls::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
            // With an empty user no log-in is attempted, and the password is not handed to
            // libcurl.
            if (!user.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
                curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
            }
            curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
            curl_easy_setopt(c, CURLOPT_MAIL_RCPT, to);
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
            // libcurl calls the debug function only in verbose mode; without it no reply lines
            // would be collected.
            curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &debugLines);
            curl_easy_setopt(c, CURLOPT_DEBUGDATA, &out);
            out.code = curl_easy_perform(c);
            if (out.code != CURLE_OK)
                out.error = err[0] ? QString::fromUtf8(err) : QString::fromUtf8(curl_easy_strerror(out.code));
            // libcurl holds pointers to the message and both lists during the transfer, so they
            // are freed after it has ended.
            curl_mime_free(mime);
            curl_slist_free_all(hs);
            curl_slist_free_all(to);
            curl_easy_cleanup(c);
            // Queued, so the quit runs in the loop's own thread, and is not lost if the worker
            // ends before exec has started.
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        // The window repaints, but clicks and keys are held back until the send is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        worker.join();
    }
    if (out.connected) emailServerMessage << QStringLiteral("Conectat");
    if (out.code != CURLE_OK) {
        // the server's own refusal first, when it gave one
        QString why = out.error;
        // Searched from the end, so the latest 4xx or 5xx reply is added to the reason, for
        // example " (550 no such user)".
        for (qsizetype i = out.serverLines.size() - 1; i >= 0; --i)
            if (QRegularExpression(QStringLiteral("^[45]\\d\\d")).match(out.serverLines[i]).hasMatch()) {
                why += QStringLiteral(" (") + out.serverLines[i] + QLatin1Char(')');
                break;
            }
        // The connection values follow the reason to help find a wrong setting; the password is
        // not among them.
        emailServerMessage << QStringLiteral("ERROR: ") + why << QStringLiteral("ERROR: HOST ") + Host
                           << QStringLiteral("ERROR: PORT ") + QString::number(Port)
                           << QStringLiteral("ERROR: SSL  ") + (sslOption ? QStringLiteral("-1") : QStringLiteral("0"))
                           << QStringLiteral("ERROR: USER ") + User << QStringLiteral("ERROR: FROM ") + From
                           << QStringLiteral("ERROR: DESTINATION ") + Destination;
        msgErrSendMail.clear();
        for (const QString& l : emailServerMessage) msgErrSendMail += l + QLatin1Char(' ');
        da_nu_transmis = false;
    } else {
        // the reply to the end of the message ("250 ... queued"), before the good-bye
        for (const QString& l : out.serverLines)
            if (l.startsWith(QLatin1String("250 "))) serverAnswer = l;
    }
    // Also written after a failure, provided the server had answered at least once.
    if (disconnectLine && out.connected) emailServerMessage << QStringLiteral("Deconectat");
}

void TfrmMailUtilities::InsertDocEmail(Connection& c, const QDate& pDataDoc, const QString& pTipDoc,
                                       const QString& pNrDoc, const QString& pEmitent, const QString& pEmailAdr) {
    // An empty answer or reason is stored as null: a success leaves `eroare_transmitere` null, a
    // failure leaves `raspuns_server` null.
    c.execCommand(
        QStringLiteral("insert into doc_email (data_doc, tip_doc, nr_doc, emitent, email_adr, raspuns_server, "
                       "eroare_transmitere) values (:pDataDoc, :pTipDoc, :pNrDoc, :pEmitent, :pEmailAdr, "
                       "nullif(:r, ''), nullif(:e, ''))"),
        {{QStringLiteral("pDataDoc"), Value(pDataDoc)},
         {QStringLiteral("pTipDoc"), Value(pTipDoc)},
         {QStringLiteral("pNrDoc"), Value(pNrDoc)},
         {QStringLiteral("pEmitent"), Value(pEmitent)},
         {QStringLiteral("pEmailAdr"), Value(pEmailAdr)},
         {QStringLiteral("r"), Value(serverAnswer)},
         {QStringLiteral("e"), Value(failure())}});
}

// ----------------------------------------------------------------- the log window

TfrmMesajeTransmitereEmail::TfrmMesajeTransmitereEmail() : Form(QStringLiteral("frmMesajeTransmitereEmail")) {
    setWindowTitle(QStringLiteral("Jurnal transmitere mail"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Jurnal transmitere mail"), this));
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    l->addWidget(m_memo);
    auto* clearButton = new QPushButton(QStringLiteral("Stergere jurnal"), this);
    connect(clearButton, &QPushButton::clicked, this, [this] { clear(); });
    l->addWidget(clearButton);
    resize(520, 360);
}

void TfrmMesajeTransmitereEmail::addLine(const QString& line) { m_memo->appendPlainText(line); }
QStringList TfrmMesajeTransmitereEmail::lines() const {
    const QString t = m_memo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty log is answered with an empty
    // list.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}
void TfrmMesajeTransmitereEmail::clear() { m_memo->clear(); }

QIR_REGISTER_WINDOW(TfrmMesajeTransmitereEmail)

} // namespace qir
