/*
 * Loads courier accounts, builds multipart bodies and runs a courier's HTTP exchanges without
 * blocking the caller. A derived client calls request() for a single exchange or step() for each
 * link of a longer one, and both use one WebServiceClient kept as long as the object lives. A
 * reply, a failure and a local refusal all end in finish(), which frees the client again. step()
 * does not test the busy flag, so the caller has to look at busy() before starting a call.
 */
#include "integrations/courier/CourierClient.h"
#include "app/services/SecretKey.h"
#include "core/Connection.h"
#include "integrations/ServicePassword.h"
#include "core/Dialogs.h"
#include "core/Result.h"
#include <QRandomGenerator>
#include <QTimer>

namespace qir {

namespace {
CourierAccount accountOf(Connection& c, const Result& r);
} // namespace

CourierAccount readCourierAccount(Connection& c, const QString& firma, const QString& clientDen) {
    // accountOf reads these columns by position, so this select and the one by id must keep the
    // same order. When several rows match, the lowest id wins.
    const Result r =
        c.exec(QStringLiteral("select id, firma, client_den, client_id, user_name, adresa_ip, "
                              "protocol_transmisie, coalesce(user_pass, '') <> '' as are_parola "
                              "from firma_servicii_web where firma = :firma and client_den = :client_den "
                              "order by id limit 1"),
               {{QStringLiteral("firma"), Value(firma)}, {QStringLiteral("client_den"), Value(clientDen)}});
    if (r.rowCount() == 0)
        throw UserError(
            QStringLiteral("Contul %1 (%2) nu este configurat in firma_servicii_web").arg(firma, clientDen));
    return accountOf(c, r);
}

CourierAccount readCourierAccount(Connection& c, qint64 id) {
    const Result r = c.exec(QStringLiteral("select id, firma, client_den, client_id, user_name, adresa_ip, "
                                           "protocol_transmisie, coalesce(user_pass, '') <> '' as are_parola "
                                           "from firma_servicii_web where id = :id"),
                            {{QStringLiteral("id"), Value(id)}});
    if (r.rowCount() == 0) throw UserError(QStringLiteral("Contul %1 nu exista in firma_servicii_web").arg(id));
    return accountOf(c, r);
}

namespace {
CourierAccount accountOf(Connection& c, const Result& r) {
    CourierAccount a;
    a.id = r.value(0, 0).asInt64();
    a.firma = r.value(0, 1).asString();
    a.clientDen = r.value(0, 2).asString();
    a.clientId = r.value(0, 3).asString().trimmed();
    a.user = r.value(0, 4).asString().trimmed();
    a.host = r.value(0, 5).asString().trimmed();
    a.protocol = r.value(0, 6).asString().trimmed();
    // The select brings only a flag telling that a password is stored; the password is fetched
    // separately, and an account without one keeps it empty.
    if (r.value(0, 7).asBool()) a.password = serviceAccountPassword(c, a.id);
    return a;
}
} // namespace

void storeCourierPassword(Connection& c, qint64 accountId, const QString& password) {
    c.exec(QStringLiteral("select o_firma_servicii_web_seteaza_parola(:id, :p, :k)"),
           {{QStringLiteral("id"), Value(accountId)},
            {QStringLiteral("p"), Value(password)},
            {QStringLiteral("k"), Value(deploymentSecretKey())}});
}

QByteArray requirePdf(const QByteArray& body, const QString& courier) {
    // Only the first four bytes are tested, and at most 200 bytes of any other answer go into the
    // message, so a long error page stays short.
    if (!body.startsWith("%PDF"))
        throw WebServiceError(
            WebServiceError::Kind::Answer,
            QStringLiteral("Raspunsul %1 nu este o eticheta PDF: %2").arg(courier, QString::fromUtf8(body.left(200))));
    return body;
}

// ------------------------------------------------------------------ multipart

MultipartForm::MultipartForm()
    : m_boundary("----qirform" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)) {}

void MultipartForm::addField(const QString& name, const QString& value) {
    m_parts << "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" + value.toUtf8();
}

void MultipartForm::addFile(const QString& name, const QString& fileName, const QByteArray& content,
                            const QByteArray& type) {
    m_parts << "Content-Disposition: form-data; name=\"" + name.toUtf8() + "\"; filename=\"" + fileName.toUtf8() +
                   "\"\r\nContent-Type: " + type + "\r\n\r\n" + content;
}

QByteArray MultipartForm::body() const {
    QByteArray out;
    // Each part follows its own boundary line, and the form closes with the boundary plus two more
    // hyphens. A form without parts is just that closing line.
    for (const QByteArray& p : m_parts) out += "--" + m_boundary + "\r\n" + p + "\r\n";
    out += "--" + m_boundary + "--\r\n";
    return out;
}

QByteArray MultipartForm::contentType() const { return "multipart/form-data; boundary=" + m_boundary; }

// ---------------------------------------------------------------------- client

CourierClient::CourierClient(QString service, QObject* parent) : QObject(parent), m_service(std::move(service)) {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_COURIER_TIMEOUT", &ok);
    // An unset, non-numeric, zero or negative setting leaves the default; 45 gives 45000 ms.
    if (ok && s > 0) m_timeoutMs = s * 1000;
}

CourierClient::~CourierClient() = default;

void CourierClient::step(const QString& base, const QByteArray& verb, const QString& pathAndQuery,
                         const QByteArray& body, const QByteArray& contentType,
                         const QList<QPair<QByteArray, QByteArray>>& headers, Next next, Done done) {
    m_busy = true;
    if (!m_http)
        m_http = std::make_unique<WebServiceClient>(m_service, QString(), "", "QIR_COURIER_TIMEOUT");
    m_http->setAddress(base);
    m_http->setTimeoutMs(m_timeoutMs);
    m_http->addCaCertificates(m_extraCa);
    m_extraCa.clear(); // handed over once
    // The HTTP client is reused, so the Authorization of an earlier request is blanked first. This
    // must stay before the loop, or it would wipe the value the loop sets.
    m_http->setRawHeader("Authorization", QByteArray());
    for (const auto& [name, value] : headers) m_http->setRawHeader(name, value);
    ++m_requests;
    m_http->start(verb, pathAndQuery, body, contentType,
                  [this, next, done](const WebServiceReply* reply, const WebServiceError* error) {
                      if (error) return refuse(failureText(*error), done);
                      try {
                          // next may start another step; the client stays busy meanwhile, since
                          // only finish() clears the flag.
                          next(*reply);
                      } catch (const WebServiceError& e) {
                          refuse(e.text(), done);
                      }
                  });
}

void CourierClient::request(const QString& base, const QByteArray& verb, const QString& pathAndQuery,
                            const QByteArray& body, const QByteArray& contentType,
                            const QList<QPair<QByteArray, QByteArray>>& headers, Handle handle, Done done) {
    // handle runs before finish() is entered, so an error it raises reaches the catch in step()
    // while done has not been called yet.
    step(
        base, verb, pathAndQuery, body, contentType, headers,
        [this, handle, done](const WebServiceReply& r) { finish(handle(r), done); }, done);
}

void CourierClient::refuse(const QString& message, Done done) {
    m_busy = true;
    CourierOutcome o;
    o.message = message;
    // The zero timer lets the caller return before done runs, so a refusal found before any
    // request arrives as late as a courier's answer would. With this as context, nothing fires
    // once the client is destroyed.
    QTimer::singleShot(0, this, [this, o, done] { finish(o, done); });
}

void CourierClient::finish(const CourierOutcome& o, const Done& done) {
    // Cleared before done runs, so done already finds the client free.
    m_busy = false;
    if (done) done(o);
    emit finished();
}

} // namespace qir
