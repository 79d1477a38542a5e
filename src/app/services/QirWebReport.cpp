/*
 * Calls the operations of the report server over SOAP and returns the reports as bytes. Each print
 * method names its operation and parameters and goes through call, which wraps them in an
 * envelope, posts it over the SoapChannel, takes the text of the answer and decodes it from
 * base64. The address is rebuilt from the profile before each post, so a changed profile counts
 * from the next call. Failures are raised as QirWebReportError, whose flag is true for a fault
 * reported by the server and false for transport or format errors.
 */
#include "app/services/QirWebReport.h"
#include "core/Session.h"
#include "core/NetworkTexts.h"

#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

namespace qir {

// ---------------------------------------------------------------- values

QDateTime reportDateUtc(const QDate& date, bool noon) {
    // The calendar day is labelled UTC without any conversion. Noon leaves room on both sides:
    // 12:00 UTC is still the same day at UTC-11 and at UTC+11, while midnight UTC is already the
    // day before anywhere west of Greenwich.
    return QDateTime(date, noon ? QTime(12, 0) : QTime(0, 0), Qt::UTC);
}

QString xsdDateTime(const QDateTime& dt) {
    // The time is converted before the "Z" is added: 14:30 at UTC+2 is written as "12:30:00.000Z".
    return dt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

namespace {

QString xsdDouble(double v) {
    // XML Schema has its own spelling for these values, which differs from Qt's "nan" and "inf".
    // Other numbers get the shortest digits that read back as the same double.
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

void put(QXmlStreamWriter& w, const char* name, const SoapMember<QString>& m) {
    // A member never assigned is left out, while one assigned an empty string is written as an
    // empty element, so the two reach the server differently.
    if (m.isSpecified()) w.writeTextElement(QLatin1String(name), m.value());
}
void put(QXmlStreamWriter& w, const char* name, const SoapMember<QDateTime>& m) {
    // A date that was assigned but holds no valid value is left out, as if
    // never assigned: the server reads it as null.
    if (m.isSpecified() && m.value().isValid()) w.writeTextElement(QLatin1String(name), xsdDateTime(m.value()));
}
void put(QXmlStreamWriter& w, const char* name, const SoapMember<bool>& m) {
    if (m.isSpecified())
        w.writeTextElement(QLatin1String(name), m.value() ? QStringLiteral("true") : QStringLiteral("false"));
}
void put(QXmlStreamWriter& w, const char* name, const SoapMember<double>& m) {
    if (m.isSpecified()) w.writeTextElement(QLatin1String(name), xsdDouble(m.value()));
}

// Ends the recursion of the template below, which takes one name and one member at a time; the
// arguments must therefore come in pairs.
void putAll(QXmlStreamWriter&) {}
template <class T, class... Rest>
void putAll(QXmlStreamWriter& w, const char* name, const SoapMember<T>& m, const Rest&... rest) {
    put(w, name, m);
    putAll(w, rest...);
}

// One complex value: `element` holding its members, given as name, member, name, member...
template <class... Members>
void writeComplex(QXmlStreamWriter& w, const QString& element, const Members&... members) {
    w.writeStartElement(element);
    putAll(w, members...);
    w.writeEndElement();
}

} // namespace

// Members in the order of the contract's types.
void accessClass::writeXml(QXmlStreamWriter& w, const QString& element) const {
    writeComplex(w, element, "dataBase", dataBase, "fileType", fileType, "password", password, //
                 "reportName", reportName, "user", user);
}

void parametersClass::writeXml(QXmlStreamWriter& w, const QString& element) const {
    writeComplex(w, element, "dataDoc", dataDoc, "marcheazaListare", marcheazaListare, "nrDoc", nrDoc, //
                 "tipDoc", tipDoc);
}

void parametersClassListaDocCuData::writeXml(QXmlStreamWriter& w, const QString& element) const {
    writeComplex(w, element, "dataList", dataList, "numeLista", numeLista, "partener", partener);
}

void paramDataList::writeXml(QXmlStreamWriter& w, const QString& element) const {
    writeComplex(w, element, "cursRaportare", cursRaportare, "dataIncep", dataIncep, "dataIncepBal", dataIncepBal,
                 "dataIncepFin", dataIncepFin, "dataSf", dataSf, "dataSfBal", dataSfBal, "dataSfFin", dataSfFin,
                 "monedaRaportare", monedaRaportare, "titluRaport", titluRaport, "whereClause", whereClause);
}

// ---------------------------------------------------------------- address

QString qirWebReportAddress(const QString& protocol, const QString& host) {
    // `host` goes in unchanged, so "srv:8080" also sets the port. The calls themselves are posted
    // to this address.
    return protocol + QStringLiteral("://") + host + QStringLiteral("/JavaReportService/QirWebReportService?WSDL");
}

QString qirWebReportAddress(const OperatorProfile& p) { return qirWebReportAddress(p.gJasProtocol, p.gJasIp); }

// ---------------------------------------------------------------- envelopes

QByteArray soapEnvelope(const QString& operation, const std::function<void(QXmlStreamWriter&)>& writeParams) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(QLatin1String(kSoapEnvelopeNamespace), QStringLiteral("soap"));
    w.writeStartElement(QLatin1String(kSoapEnvelopeNamespace), QStringLiteral("Envelope"));
    w.writeStartElement(QLatin1String(kSoapEnvelopeNamespace), QStringLiteral("Body"));
    // Written while the start tag of Body is still open, so the declaration lands on Body and the
    // operation element uses its prefix.
    w.writeNamespace(QLatin1String(kQirWebReportNamespace), QStringLiteral("ns1"));
    w.writeStartElement(QLatin1String(kQirWebReportNamespace), operation);
    // The parameters are written with plain names and no default namespace is declared, so they
    // belong to no namespace; only the operation itself carries "ns1".
    if (writeParams) writeParams(w);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

namespace {

// The first element decides. An HTML error page fails on its root name, and a body that is not XML
// ends the loop through the reader's error.
bool isSoapEnvelope(const QByteArray& body) {
    QXmlStreamReader r(body);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement)
            return r.name() == QLatin1String("Envelope") && r.namespaceUri() == QLatin1String(kSoapEnvelopeNamespace);
    }
    return false;
}

// Reads a Fault element (the reader is on its start) and raises its message.
[[noreturn]] void raiseFault(QXmlStreamReader& r) {
    QString faultString, detailMessage;
    // Depth 1 is the Fault itself, so with Fault, detail, Exception and message nested in that
    // order, message is at 4. readElementText also consumes the end tag, which the loop then never
    // sees; hence the extra decrement after each of its calls.
    int depth = 1;
    bool inException = false;
    int exceptionDepth = 0;
    while (!r.atEnd() && depth > 0) {
        auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            const auto name = r.name();
            if (depth == 2 && name == QLatin1String("faultstring")) {
                faultString = r.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            } else if (name == QLatin1String("Exception")) {
                inException = true;
                exceptionDepth = depth;
            } else if (inException && depth == exceptionDepth + 1 && name == QLatin1String("message")) {
                // Only a direct child of Exception is taken; a "message" lying deeper, say inside
                // a stack trace, is passed over.
                detailMessage = r.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            if (inException && depth == exceptionDepth) inException = false;
            --depth;
        }
    }
    // The exception's own message is preferred to the general fault string.
    QString msg = !detailMessage.isEmpty() ? detailMessage : faultString;
    if (msg.isEmpty()) msg = QStringLiteral("The report server answered with a SOAP fault");
    throw QirWebReportError(msg, true);
}

} // namespace

QString soapReturnText(const QByteArray& body, const QString& operation, int httpStatus) {
    QXmlStreamReader r(body);
    // The level reached so far. Each start element is judged by it: Envelope, then Body, then the
    // answer, then "return"; elements that do not matter are skipped whole, so their children are
    // never mistaken for one of these.
    enum { Top, InEnvelope, InBody, InAnswer } where = Top;
    while (!r.atEnd()) {
        auto t = r.readNext();
        if (t != QXmlStreamReader::StartElement) continue;
        const auto name = r.name();
        switch (where) {
            case Top:
                if (name != QLatin1String("Envelope")) goto bad;
                where = InEnvelope;
                break;
            case InEnvelope:
                if (name == QLatin1String("Body"))
                    where = InBody;
                else
                    r.skipCurrentElement(); // Header
                break;
            case InBody:
                if (name == QLatin1String("Fault") && r.namespaceUri() == QLatin1String(kSoapEnvelopeNamespace))
                    raiseFault(r);
                // For the operation "printDoc" the element has to be "printDocResponse"; an answer
                // to anything else is refused.
                if (name != QString(operation + QStringLiteral("Response"))) goto bad;
                where = InAnswer;
                break;
            case InAnswer:
                if (name == QLatin1String("return")) {
                    const auto nil = r.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                                          QStringLiteral("nil"));
                    // "return" may hold text alone; a child element sets the reader's error and
                    // the answer is refused.
                    QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (r.hasError()) goto bad;
                    if (nil == QLatin1String("true") || nil == QLatin1String("1")) return {};
                    return text;
                }
                r.skipCurrentElement();
                break;
        }
    }
    // An answer cut off in the middle also gets here, but with the reader's error set, so it falls
    // through to the errors below and is not taken for an empty report.
    if (where == InAnswer && !r.hasError()) return {}; // no "return": nothing rendered
bad:
    // With an error status, the HTTP code says more than a remark about the format, so it is
    // reported first.
    if (httpStatus >= 400)
        throw QirWebReportError(QStringLiteral("Serverul de rapoarte a raspuns cu eroarea HTTP %1.").arg(httpStatus),
                                false);
    throw QirWebReportError(
        QStringLiteral("Raspunsul serverului de rapoarte la %1 nu este un raspuns SOAP valid.").arg(operation), false);
}

// ---------------------------------------------------------------- channel

namespace {
QString unreachable(const QString& url, QNetworkReply::NetworkError e, int status = 0) {
    // An error status means the server was reached, so the text gives its answer and not a
    // connection problem.
    if (status >= 400)
        return QStringLiteral("Serverul de rapoarte (%1) a raspuns cu eroarea HTTP %2.").arg(QUrl(url).host()).arg(status);
    return QStringLiteral("Nu se poate contacta serverul de rapoarte (%1): %2.")
        .arg(QUrl(url).host(), networkFailureReason(e, status));
}
} // namespace

SoapChannel::SoapChannel() : m_nam(std::make_unique<QNetworkAccessManager>()) {}

SoapChannel::~SoapChannel() = default;

void SoapChannel::addCaCertificates(const QList<QSslCertificate>& certs) { m_extraCa += certs; }

namespace {
// The extra authorities are added to the default ones, not put in their place. The early
// connection and the posts both use this, so they verify the server alike.
QSslConfiguration verifyingTls(const QList<QSslCertificate>& extraCa) {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraCa.isEmpty()) conf.addCaCertificates(extraCa);
    return conf;
}
} // namespace

// Opens the connection ahead of time so that a later post can use it. An unusable address is
// passed over silently here; post raises the error for it.
void SoapChannel::connectToServer() {
    const QUrl url(m_url);
    if (!url.isValid() || url.host().isEmpty()) return;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        m_nam->connectToHostEncrypted(url.host(), quint16(url.port(443)), verifyingTls(m_extraCa));
    else
        m_nam->connectToHost(url.host(), quint16(url.port(80)));
}

QByteArray SoapChannel::post(const QByteArray& envelope, int* httpStatus) {
    // Counted before the address is checked, so a refused address counts as a call too.
    ++m_calls;
    const QUrl url(m_url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw QirWebReportError(QStringLiteral("Invalid report server address: %1").arg(m_url), false);

    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    req.setRawHeader("SOAPAction", "\"\"");
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // A redirect is not followed: the envelope, which can carry the password of the access point,
    // is posted to the configured address alone.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (scheme == QLatin1String("https")) req.setSslConfiguration(verifyingTls(m_extraCa));

    QPointer<QNetworkReply> reply = m_nam->post(req, envelope);
    // Releases the reply on every way out, the exceptions included. deleteLater is used because
    // the reply may still have events pending.
    struct Release {
        QPointer<QNetworkReply>& r;
        ~Release() {
            if (r) r->deleteLater();
        }
    } release{reply};

    // Two phases: connecting and sending (send time-out), then waiting for
    // and reading the answer (receive time-out, restarted as data arrives).
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool sending = true;
    bool timedOut = false;
    // Restarts the full time-out of the current phase, so it limits the silence between two signs
    // of progress, not the whole call. A time-out of 0 or less means no limit.
    auto arm = [&] {
        const int ms = sending ? m_sendTimeout : m_receiveTimeout;
        if (ms > 0)
            timer.start(ms);
        else
            timer.stop();
    };
    // Once the last byte is sent, the wait for the answer begins, and the timer is restarted with
    // the receive time-out.
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (sending && sent >= total) sending = false;
        arm();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
        sending = false;
        arm();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        sending = false;
        arm();
    });
    // abort makes the reply emit finished, which ends the loop; the flag remembers that the timer
    // was the cause.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        if (reply) reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    arm();
    // If the reply had already finished, its signal would not come again and the loop would never
    // end.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Checked before the reply's own error, which after abort would say "canceled" instead of
    // "timed out".
    if (timedOut)
        throw QirWebReportError(unreachable(m_url, QNetworkReply::TimeoutError), false);

    // 0 when no HTTP answer arrived, which the checks for 400 and above treat as no status.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (httpStatus) *httpStatus = status;
    const QByteArray body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        // A SOAP fault travels with an HTTP error status: let the caller read it.
        if (status >= 400 && isSoapEnvelope(body)) return body;
        qWarning("report server %s: %s", qPrintable(QUrl(m_url).host()), qPrintable(reply->errorString()));
        throw QirWebReportError(unreachable(m_url, reply->error(), status), false);
    }
    return body;
}

// ---------------------------------------------------------------- contract

QByteArray QirWebReport::call(const QString& operation, const accessClass& a,
                              const std::function<void(QXmlStreamWriter&)>& writeParams) {
    m_channel.setUrl(qirWebReportAddress(m_profile));
    int status = 0;
    const QByteArray body = m_channel.post(soapEnvelope(operation,
                                                        [&](QXmlStreamWriter& w) {
                                                            a.writeXml(w, QStringLiteral("accessPoint"));
                                                            if (writeParams) writeParams(w);
                                                        }),
                                           &status);
    const QString text = soapReturnText(body, operation, status);
    QByteArray compact = text.toLatin1();
    // The base64 text may be broken into lines, and the strict decoding below would refuse the
    // breaks. "JVBE", a line break and "Ri0=" become "JVBERi0=", which decodes to "%PDF-". An
    // empty text gives empty bytes, not an error.
    compact.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw QirWebReportError(
            QStringLiteral("The report server's answer to %1 holds no valid base64 data").arg(operation), false);
    return *decoded;
}

namespace {
// The parameters of an operation: one complex value under its element name.
template <class P>
std::function<void(QXmlStreamWriter&)> params(const P& p, const QString& element) {
    // `p` is held by reference, so the function must be used while the caller's object lives; call
    // does so before it returns. The element name is copied.
    return [&p, element](QXmlStreamWriter& w) { p.writeXml(w, element); };
}
// The type does not settle the element name: a parametersClass goes out as "paramsCall" in
// printDoc but as "parametersClass" in printDocFaraTip, so check the operation when adding one.
const QString kParametersClass = QStringLiteral("parametersClass");
const QString kParamsCall = QStringLiteral("paramsCall");
const QString kParamDataList = QStringLiteral("paramDataList");
} // namespace

QByteArray QirWebReport::printDocFaraTip(const accessClass& a, const parametersClass& p) {
    return call(QStringLiteral("printDocFaraTip"), a, params(p, kParametersClass));
}

QByteArray QirWebReport::printConfInstPlata(const accessClass& a, const parametersClassListaDocCuData& p) {
    return call(QStringLiteral("printConfInstPlata"), a, params(p, kParamsCall));
}

QByteArray QirWebReport::printDoc(const accessClass& a, const parametersClass& p) {
    return call(QStringLiteral("printDoc"), a, params(p, kParamsCall));
}

QByteArray QirWebReport::printFoaieParcurs(const accessClass& a, const parametersClass& p) {
    return call(QStringLiteral("printFoaieParcurs"), a, params(p, kParametersClass));
}

QByteArray QirWebReport::printRaportUnParam(const accessClass& a, const parametersClass& p) {
    return call(QStringLiteral("printRaportUnParam"), a, params(p, kParametersClass));
}

QByteArray QirWebReport::printRaportDoiParam(const accessClass& a, const QString& pTitluRaport, const QString& pWhere) {
    // Two plain elements side by side, with no enclosing complex value. Both are written even when
    // empty, unlike the unassigned members of the parameter classes.
    return call(QStringLiteral("printRaportDoiParam"), a, [&](QXmlStreamWriter& w) {
        w.writeTextElement(QStringLiteral("pTitluRaport"), pTitluRaport);
        w.writeTextElement(QStringLiteral("pWhere"), pWhere);
    });
}

QByteArray QirWebReport::printRaportDataList(const accessClass& a, const paramDataList& p) {
    return call(QStringLiteral("printRaportDataList"), a, params(p, kParamDataList));
}

QByteArray QirWebReport::printRaportDataListOLD(const accessClass& a, const paramDataList& p) {
    return call(QStringLiteral("printRaportDataListOLD"), a, params(p, kParamDataList));
}

QByteArray QirWebReport::printSalRaportFaraParam(const accessClass& a) {
    // Without a parameter writer the envelope carries the access point alone.
    return call(QStringLiteral("printSalRaportFaraParam"), a);
}

// Does not go through call: the request has no access point, and the answer is plain text that
// must not be decoded from base64.
QString QirWebReport::version() {
    const QString op = QStringLiteral("version");
    m_channel.setUrl(qirWebReportAddress(m_profile));
    int status = 0;
    const QByteArray body = m_channel.post(soapEnvelope(op, {}), &status);
    return soapReturnText(body, op, status);
}

} // namespace qir
