/*
 * Builds a whole message in memory as MIME text, then lets libcurl pull it through a read callback
 * during one blocking transfer. sendMail checks the host and the recipients first and composes
 * next, so an unreadable attachment is reported before a connection is opened. Failures come back
 * in MailResult::error, and `sent` becomes true only when libcurl reports success. The default
 * time limit is the one setting shared between calls.
 */
#include "core/Mail.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>
#include <curl/curl.h>
#include <atomic>
#include <cstring>
#include <memory>

namespace qir {

namespace {

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// libcurl calls this repeatedly, and `pos` remembers how far the text has been handed over. With
// 100000 bytes and room for 65536, the calls return 65536, then 34464, then 0, which tells libcurl
// that the upload is complete.
size_t readBody(char* buf, size_t size, size_t n, void* user) {
    auto* u = static_cast<Upload*>(user);
    const qsizetype room = qsizetype(size * n);
    const qsizetype len = std::min(room, u->data.size() - u->pos);
    if (len <= 0) return 0;
    std::memcpy(buf, u->data.constData() + u->pos, size_t(len));
    u->pos += len;
    return size_t(len);
}

QByteArray header(const QString& text) {
    // non-ASCII header texts as RFC 2047 encoded words
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 126) ascii = false;
    if (ascii) return text.toUtf8();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// MIME allows at most 76 base64 characters on a line. As 76 is a multiple of 4, each full line
// holds exactly 57 bytes: 100 bytes become 136 characters, in lines of 76 and 60. Empty input
// gives no line at all.
QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
    return out;
}

// The message text: headers, the body as text, the attachment as base64.
QByteArray compose(const MailMessage& m, QString* error) {
    // The separator must not occur inside a part. Besides being random, it is written after "--",
    // and the base64 alphabet of the parts has no hyphen.
    const QByteArray boundary = "qir-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QByteArray t;
    t += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss t")).toUtf8() + "\r\n";
    t += "From: " + m.from.toUtf8() + "\r\n";
    t += "To: " + m.to.join(QStringLiteral(", ")).toUtf8() + "\r\n";
    t += "Subject: " + header(m.subject) + "\r\n";
    t += "MIME-Version: 1.0\r\n";
    QByteArray body = m.body.toUtf8();
    // The order matters: every line ending is first reduced to "\n" and only then widened to
    // "\r\n". Widening at once would turn an existing "\r\n" into "\r\r\n". For example
    // "a\r\nb\rc" becomes "a\r\nb\r\nc".
    body.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    if (m.attachment.isEmpty()) {
        t += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        t += base64Lines(body);
        return t;
    }
    QFile f(m.attachment);
    // The empty text returned here is not the signal of failure; sendMail looks at `error`.
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Fisierul atasat %1 nu se poate citi").arg(m.attachment);
        return {};
    }
    const QByteArray name = QFileInfo(m.attachment).fileName().toUtf8();
    t += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    t += "--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    t += base64Lines(body);
    t += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"" + name +
         "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    t += base64Lines(f.readAll());
    // The two hyphens after the boundary mark the end of the last part; without them the multipart
    // body is not closed.
    t += "--" + boundary + "--\r\n";
    return t;
}

// Held as a static local in sendMail, so libcurl's global setup runs once, at the first send, even
// when several threads get there together.
struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Atomic, so that one thread may change the limit while another is sending.
std::atomic<int> g_timeoutMs{30000};

} // namespace

// Zero or a negative value restores the 30 seconds.
void setMailTimeoutMs(int ms) { g_timeoutMs = ms > 0 ? ms : 30000; }
int mailTimeoutMs() { return g_timeoutMs; }

QStringList splitAddresses(const QString& text) {
    QStringList out;
    // Empty parts are dropped by the split and blank ones by the trim test, so "a@x; ,b@y;" gives
    // just two addresses.
    for (const QString& a : text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty()) out << a.trimmed();
    return out;
}

MailResult sendMail(const MailMessage& m) {
    static CurlInit init;
    MailResult r;
    if (m.host.isEmpty()) {
        r.error = QStringLiteral("Serverul de e-mail nu este configurat");
        return r;
    }
    if (m.to.isEmpty()) {
        r.error = QStringLiteral("Destinatarul lipseste");
        return r;
    }
    // A positive limit in the message wins over the program's.
    const long timeout = m.timeoutMs > 0 ? m.timeoutMs : mailTimeoutMs();
    Upload up;
    up.data = compose(m, &r.error);
    if (!r.error.isEmpty()) return r;

    // The handle is released on every return path by the deleter.
    std::unique_ptr<CURL, void (*)(CURL*)> c(curl_easy_init(), curl_easy_cleanup);
    if (!c) {
        r.error = QStringLiteral("Clientul de e-mail nu porneste");
        return r;
    }
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(m.ssl ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                                            m.host).arg(m.port).toUtf8();
    const QByteArray from = "<" + m.from.toUtf8() + ">";
    const QByteArray user = m.user.toUtf8(), pass = m.password.toUtf8();
    curl_slist* rcpt = nullptr;
    // libcurl keeps a pointer to this list instead of copying it, so it is freed only after the
    // transfer. The strings inside are copied by curl_slist_append, which is why temporaries will
    // do.
    for (const QString& a : m.to) rcpt = curl_slist_append(rcpt, ("<" + a.toUtf8() + ">").constData());
    char err[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c.get(), CURLOPT_URL, url.constData());
    curl_easy_setopt(c.get(), CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c.get(), CURLOPT_MAIL_RCPT, rcpt);
    if (!m.user.isEmpty()) {
        curl_easy_setopt(c.get(), CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c.get(), CURLOPT_PASSWORD, pass.constData());
    }
    if (!m.ssl) curl_easy_setopt(c.get(), CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c.get(), CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(c.get(), CURLOPT_READDATA, &up);
    curl_easy_setopt(c.get(), CURLOPT_INFILESIZE, long(up.data.size()));
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT_MS, timeout);
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // Keeps libcurl from using signals for its timeouts, as these do not go well with several
    // threads.
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, err);
    const CURLcode rc = curl_easy_perform(c.get());
    curl_slist_free_all(rcpt);
    if (rc == CURLE_OK) {
        r.sent = true;
        return r;
    }
    long code = 0;
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &code);
    // The buffer holds the detailed reason when libcurl wrote one; otherwise its general text for
    // the code is used. The server's last reply code, if there was one, is added, as in " (550)".
    r.error = QString::fromUtf8(*err ? err : curl_easy_strerror(rc));
    if (code > 0) r.error += QStringLiteral(" (%1)").arg(code);
    return r;
}

} // namespace qir
