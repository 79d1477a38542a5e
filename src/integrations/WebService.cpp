/*
 * Carries out HTTP exchanges with outside services and turns their outcome into a reply or a
 * WebServiceError worded for the operator. A blocking call and a callback-based one share the same
 * two ends: begin checks the address and sends the request, conclude judges the finished reply.
 * Between them the blocking path waits in a nested event loop, while the other connects handlers
 * to the reply and returns at once. Both cut an exchange short by aborting the reply, and record
 * the reason beforehand so that conclude can tell a time-out or an oversized answer from a network
 * failure.
 */
#include "integrations/WebService.h"
#include "core/NetworkTexts.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>

namespace qir {

namespace {
constexpr qint64 kMaxAnswerBytes = 8 * 1024 * 1024;
}

ReplyWait waitForReply(QNetworkReply* r, int timeoutMs, qint64 maxBytes) {
    QPointer<QNetworkReply> reply = r;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    ReplyWait result = ReplyWait::Finished;
    // The reason is stored before abort(), because abort() makes the reply emit finished, which
    // ends the loop below.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result = ReplyWait::TimedOut;
        if (reply) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64) {
        if (got > maxBytes && reply) {
            result = ReplyWait::TooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (timeoutMs > 0) timer.start(timeoutMs);
    // A reply that is already finished does not emit finished again, so entering the loop for it
    // would leave nothing to end the wait. User input is held back meanwhile, which keeps the
    // operator from starting another action inside this one.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    return result;
}

QString unfinishedReplyText(ReplyWait waited, const QString& service, int timeoutMs) {
    switch (waited) {
        case ReplyWait::TimedOut:
            // Milliseconds are rounded up to whole seconds: 30000 gives 30, 1500 gives 2, and 200
            // gives 1 rather than 0.
            return QStringLiteral("Serviciul %1 nu a raspuns in %2 secunde.")
                .arg(service)
                .arg((timeoutMs + 999) / 1000);
        case ReplyWait::TooLarge:
            return QStringLiteral("Raspunsul serviciului %1 este prea mare.").arg(service);
        case ReplyWait::Finished:
            break;
    }
    return {};
}

QNetworkRequest verifiedRequest(const QUrl& url, const QList<QSslCertificate>& extraCa) {
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (url.scheme().toLower() == QLatin1String("https")) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // The extra authorities join the default ones in a copy of the configuration, so they
        // count for this request alone.
        if (!extraCa.isEmpty()) conf.addCaCertificates(extraCa);
        req.setSslConfiguration(conf);
    }
    return req;
}

ReplyRelease::~ReplyRelease() {
    // The reply stays alive until the event loop runs again; a pointer already cleared is skipped.
    // The member is a reference, so the pointer must be declared before the guard, as send() does.
    if (reply) reply->deleteLater();
}

WebServiceClient::WebServiceClient(QString service, const QString& defaultAddress, const char* addressSetting,
                                   const char* timeoutSetting)
    : m_service(std::move(service)), m_nam(std::make_unique<QNetworkAccessManager>()) {
    const QString a = qEnvironmentVariable(addressSetting).trimmed();
    m_address = a.isEmpty() ? defaultAddress : a;
    bool ok = false;
    const int s = qEnvironmentVariableIntValue(timeoutSetting, &ok);
    // The setting is in seconds: 45 gives 45000 ms, while a missing, non-numeric, zero or negative
    // value gives 30000.
    m_timeoutMs = ok && s > 0 ? s * 1000 : 30000;
    const QString caFile = qEnvironmentVariable("QIR_WEB_CA_FILE").trimmed();
    if (!caFile.isEmpty()) m_extraCa += QSslCertificate::fromPath(caFile, QSsl::Pem);
}

WebServiceClient::~WebServiceClient() = default;

QUrl WebServiceClient::url(const QString& pathAndQuery) const {
    QString base = m_address.trimmed();
    // Trailing slashes go only when something is appended, so the path has to bring its own: an
    // address ending in api// with /v1 gives api/v1.
    if (!pathAndQuery.isEmpty())
        while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + pathAndQuery);
}

WebServiceReply WebServiceClient::get(const QString& pathAndQuery) { return send("GET", pathAndQuery, {}, {}); }

WebServiceReply WebServiceClient::post(const QByteArray& body, const QByteArray& contentType,
                                       const QString& pathAndQuery) {
    return send("POST", pathAndQuery, body, contentType);
}

QNetworkReply* WebServiceClient::begin(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                                       const QByteArray& contentType) {
    const QUrl u = url(pathAndQuery);
    // only HTTPS: company data is never asked over an unencrypted channel
    if (!u.isValid() || u.host().isEmpty() || u.scheme().toLower() != QLatin1String("https"))
        throw WebServiceError(
            WebServiceError::Kind::Address,
            QStringLiteral("Adresa serviciului %1 nu este valida (https://...): %2").arg(m_service, m_address));
    // Counted only past the address check, so a refused address does not count as a request made.
    ++m_requests;
    QNetworkRequest req = verifiedRequest(u, m_extraCa);
    if (!contentType.isEmpty()) req.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) req.setRawHeader(it.key(), it.value());
    if (verb == "GET") return m_nam->get(req);
    if (verb == "POST") return m_nam->post(req, body);
    return m_nam->sendCustomRequest(req, verb, body);
}

// The checks depend on their order. An aborted reply carries an error of its own, so the wait's
// outcome is judged first; Qt also reports statuses from 400 up as errors, so the status is looked
// at before error(). With no HTTP answer the status attribute is missing and reads as 0, which
// falls through to the network check.
WebServiceReply WebServiceClient::conclude(QNetworkReply* reply, ReplyWait waited) const {
    if (waited != ReplyWait::Finished)
        throw WebServiceError(waited == ReplyWait::TimedOut ? WebServiceError::Kind::Timeout
                                                            : WebServiceError::Kind::TooLarge,
                              unfinishedReplyText(waited, m_service, m_timeoutMs));
    WebServiceReply out;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (out.status >= 400) {
        WebServiceError e(WebServiceError::Kind::Http,
                          QStringLiteral("Serviciul %1 a raspuns cu eroarea HTTP %2.").arg(m_service).arg(out.status),
                          out.status);
        e.setBody(reply->read(kMaxAnswerBytes));
        throw e;
    }
    if (reply->error() != QNetworkReply::NoError)
        throw WebServiceError(WebServiceError::Kind::Network,
                              QStringLiteral("Nu se poate contacta serviciul %1 (%2): %3.")
                                  .arg(m_service, reply->url().host(), networkFailureReason(reply->error())));
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // Cuts the parameters off and lowers the case: Text/XML; charset=utf-8 becomes text/xml.
    out.contentType =
        out.contentType.left(out.contentType.indexOf(';') < 0 ? out.contentType.size() : out.contentType.indexOf(';'))
            .trimmed()
            .toLower();
    out.body = reply->readAll();
    return out;
}

WebServiceReply WebServiceClient::send(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                                       const QByteArray& contentType) {
    QPointer<QNetworkReply> reply = begin(verb, pathAndQuery, body, contentType);
    const ReplyRelease release{reply};
    const ReplyWait waited = waitForReply(reply, m_timeoutMs, kMaxAnswerBytes);
    return conclude(reply, waited);
}

void WebServiceClient::start(const QByteArray& verb, const QString& pathAndQuery, const QByteArray& body,
                             const QByteArray& contentType, ReplyHandler done) {
    QNetworkReply* reply = nullptr;
    try {
        reply = begin(verb, pathAndQuery, body, contentType);
    } catch (const WebServiceError& e) {
        // told from the event loop, as every other outcome
        QTimer::singleShot(0, m_nam.get(), [done, e] { done(nullptr, &e); });
        return;
    }
    // Shared because the handlers below run after start() has returned. The timer is the reply's
    // child and is destroyed with it.
    auto waited = std::make_shared<ReplyWait>(ReplyWait::Finished);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, waited] {
        *waited = ReplyWait::TimedOut;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, waited](qint64 got, qint64) {
        if (got > kMaxAnswerBytes) {
            *waited = ReplyWait::TooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, waited, timer, done] {
        timer->stop();
        // Deletion is only scheduled here, so conclude() can still read the reply. What the
        // handler receives lives just for the call, so it must copy whatever it keeps.
        reply->deleteLater();
        try {
            const WebServiceReply r = conclude(reply, *waited);
            done(&r, nullptr);
        } catch (const WebServiceError& e) {
            done(nullptr, &e);
        }
    });
    if (m_timeoutMs > 0) timer->start(m_timeoutMs);
}

} // namespace qir
