/*
 * Talks to DPD: issues and cancels notes, confirms the transport, asks for a collection and
 * fetches labels. Each operation builds a query or a form and passes it to request() of the base
 * class together with a reader that turns the reply into a CourierOutcome. Issuing a note and
 * asking for a collection first go through refusal(), and a text from it ends the call before
 * anything is sent. The credentials travel in the query, except for the collection, which uses
 * Basic authentication. The readers keep no state and leave ok false until the reply has passed
 * their tests.
 */
#include "integrations/courier/Dpd.h"
#include "integrations/courier/CourierChecks.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <optional>

namespace qir {

namespace {
const QString kDpd = QStringLiteral("DPD");
// before what DPD itself answered (never before our own refusals)
const QString kFromDpd = QStringLiteral("Mesaj de la DPD:");

// a value inside the query: "&" (and the characters that would end or split
// a key) escaped; the rest is encoded by the address itself
QString q(const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v, " ,;:/@()'!*")); }

// The key of the user name varies by request: the label asks for "user_name", the others use the
// default.
QString credentials(const CourierAccount& a, const char* userKey = "username") {
    return QString::fromLatin1(userKey) + QLatin1Char('=') + q(a.user) + QStringLiteral("&password=") + q(a.password);
}

// the address of a request as the operator may see it: the password hidden
QString masked(const QString& base, const QString& path, const CourierAccount& a) {
    QString p = path;
    // The search text must be encoded by q() just as credentials() does it: a password "a&b"
    // travels as "a%26b" and would not be found in its plain form. With an empty password nothing
    // is replaced, or the address would show stars for a password that was not sent.
    if (!a.password.isEmpty()) p.replace(QStringLiteral("password=") + q(a.password), QStringLiteral("password=***"));
    return QUrl(base + p).toString(QUrl::FullyEncoded);
}

// Numbers go through qint64 because QString::number on a double keeps six digits by default:
// 123456789 would become 1.23457e+08. Decimals are cut off, and a null, a boolean, an array or an
// object gives an empty text.
QString text(const QJsonValue& v) { return v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString(); }

// the courier's message inside an "error" object
QString errorText(const QJsonValue& e) {
    if (!e.isObject()) return text(e);
    const QJsonObject o = e.toObject();
    if (o.contains(QStringLiteral("message"))) return text(o.value(QStringLiteral("message")));
    // Without a "message" the last member is taken. QJsonObject keeps its keys sorted, so this is
    // the last by name, not by place in the reply: {"code":5,"descr":"x"} gives "x".
    return o.isEmpty() ? QString() : text(*(o.end() - 1));
}

// a typed number: a comma or a dot before the decimals (as every box reads
// it), else the workstation's format; 0 when it does not convert
double number(const QString& text) {
    if (const std::optional<Decimal> d = courier_checks::amount(text)) return d->toDouble();
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

// The reply's JSON object; none when the reply is not one, the outcome then
// telling what DPD answered.
std::optional<QJsonObject> replyObject(const QByteArray& reply, CourierOutcome& o) {
    const QByteArray body = reply.trimmed();
    // Only a body that opens with a brace is parsed. Plain text, HTML or a JSON array therefore
    // takes the path below, where the whole reply becomes the message and ok stays false.
    const QJsonDocument d = body.startsWith('{') ? QJsonDocument::fromJson(body) : QJsonDocument();
    if (d.isObject()) return d.object();
    o.message = kFromDpd + QLatin1Char('\r') + QString::fromUtf8(reply);
    return std::nullopt;
}
} // namespace

DpdClient::DpdClient(QObject* parent) : CourierClient(kDpd, parent) {}

// The checks run in order and the first that fails gives the text, so the operator sees one
// problem at a time. An empty result means the shipment may be sent.
QString DpdClient::refusal(const DpdShipment& s) {
    if (s.phone.trimmed().isEmpty()) return QStringLiteral("Parametrul phone trebuie completat");
    if (s.name1.trimmed().isEmpty()) return QStringLiteral("Parametrul nume destinatar trebuie completat");
    if (s.weight.trimmed().isEmpty()) return QStringLiteral("Parametrul greutate trebuie completat");
    if (s.numOfParcel.trimmed().isEmpty()) return QStringLiteral("Parametrul numar de colete trebuie completat");
    // number() gives 0 for text it cannot read, so a weight such as "abc" is refused here too,
    // with the same message as a real 0.
    if (number(s.weight) == 0) return QStringLiteral("Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ");
    if (number(s.weight) < 0) return QStringLiteral("Greutatea nu poate fi negativa, trebuie minim 0.1 ");
    bool whole = false;
    const int colete = s.numOfParcel.trimmed().toInt(&whole);
    // Text that is not an integer, such as "2,5", fails the conversion and is refused along with 0
    // and negative counts.
    if (!whole || colete < 1) return QStringLiteral("Numarul de colete trebuie sa fie un numar intreg, minim 1");
    // An empty amount reads as 0 and passes; only a value below 0 is refused.
    if (number(s.codAmount) < 0) return QStringLiteral("Valoarea ramburs nu poate fi negativa");
    if (const QString r = courier_checks::nameTooLong(s.name1, s.name2); !r.isEmpty()) return r;
    if (s.street.trimmed().isEmpty()) return QStringLiteral("Parametrul strada trebuie completat");
    if (s.pcode.trimmed().isEmpty()) return QStringLiteral("Parametrul cod postal trebuie completat");
    if (s.city.trimmed().isEmpty()) return QStringLiteral("Parametrul localitate trebuie completat");
    return {};
}

QString DpdClient::refusal(const DpdCollection& c) {
    if (c.partener.trimmed().size() > kMaxNume)
        return QStringLiteral("Numele partenerului este prea lung (maxim %1 caractere)").arg(kMaxNume);
    if (c.street.trimmed().isEmpty()) return QStringLiteral("Parametrul strada trebuie completat");
    if (c.pcode.trimmed().isEmpty()) return QStringLiteral("Parametrul cod postal trebuie completat");
    if (c.city.trimmed().isEmpty()) return QStringLiteral("Parametrul localitate trebuie completat");
    return {};
}

QString DpdClient::createPath(const CourierAccount& a, const DpdShipment& s) {
    // The contact is filled from the recipient's name when the operator left it blank.
    const QString name2 = s.name2.trimmed().isEmpty() ? s.name1 : s.name2;
    // Every value that varies passes through q(), since a raw "&" in a name like "A & B" would end
    // the value and start a new key. The street travels as the address note, beside the separate
    // locality and postal code. The account's client id serves both as sender and as the third
    // party that pays.
    return QStringLiteral("/shipment?") + credentials(a) + QStringLiteral("&sender_id=") + q(a.clientId) +
           QStringLiteral("&recipient_name=") + q(s.name1) + QStringLiteral("&recipient_contact=") + q(name2) +
           QStringLiteral("&recipient_private_person=true&recipient_address_site_name=") + q(s.city) +
           QStringLiteral("&recipient_address_note=") + q(s.street) + QStringLiteral("&recipient_address_postcode=") +
           q(s.pcode) + QStringLiteral("&recipient_email=") + q(s.email) + QStringLiteral("&recipient_phone=") +
           q(s.phone) + QStringLiteral("&service_id=") + q(s.serviceId) + QStringLiteral("&total_weight=") +
           q(s.weight) + QStringLiteral("&parcels_count=") + q(s.numOfParcel) +
           QStringLiteral("&recipient_private_person=False&third_party_client_id=") + q(a.clientId) +
           QStringLiteral("&contents=box&courier_service_payer=THIRD_PARTY&package=box");
}

CourierOutcome DpdClient::readCreate(const QByteArray& reply, const QString& maskedAddress) {
    CourierOutcome o;
    const std::optional<QJsonObject> answer = replyObject(reply, o);
    if (!answer) return o;
    const QJsonObject& obj = *answer;
    // The error is tested before the id, so a reply holding both counts as refused. The address
    // added to the message is the masked one.
    if (obj.contains(QStringLiteral("error"))) {
        o.message = kFromDpd + errorText(obj.value(QStringLiteral("error"))) + QLatin1Char('\r') + maskedAddress;
        return o;
    }
    // A missing or blank id is refused, so a successful outcome always carries a note number.
    if (!obj.contains(QStringLiteral("id")) || text(obj.value(QStringLiteral("id"))).trimmed().isEmpty()) {
        o.message = QStringLiteral("Raspuns json de la DPD trebuie sa fie error sau id. Acualmente este=") +
                    (obj.isEmpty() ? QString() : obj.keys().first());
        return o;
    }
    o.awb = text(obj.value(QStringLiteral("id"))).trimmed();
    // The first array found, in key order and whatever its name, is taken as the parcel list; the
    // break leaves any later array unread. {"id":"80","parcels":[{"id":"80"},{"id":"81"}]} gives
    // the note 80 and the parcels 80 and 81.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        if (!it.value().isArray()) continue;
        for (const QJsonValue& p : it.value().toArray()) {
            const QJsonObject po = p.toObject();
            // An element may be an object with an id, a plain string or number (which toObject()
            // turns into an empty object), or an object without an id, whose first member by key
            // is used. Blank results are skipped below.
            const QString nr = po.contains(QStringLiteral("id")) ? text(po.value(QStringLiteral("id")))
                               : po.isEmpty()                    ? text(p)
                                                                 : text(*po.begin());
            if (!nr.trimmed().isEmpty()) o.parcels << nr.trimmed();
        }
        break;
    }
    o.ok = true;
    return o;
}

CourierOutcome DpdClient::readCancel(const QByteArray& reply) {
    CourierOutcome o;
    const std::optional<QJsonObject> obj = replyObject(reply, o);
    if (!obj) return o;
    // An empty object is DPD's success here. Any member that is not "error" is reported as an
    // unknown state, with ok left false.
    if (obj->isEmpty()) {
        o.ok = true;
        o.status = QStringLiteral("ok");
    } else if (obj->contains(QStringLiteral("error"))) {
        o.status = QStringLiteral("error");
        o.message = errorText(obj->value(QStringLiteral("error")));
    } else {
        o.status = QStringLiteral("stare necunoscuta");
        o.message = QStringLiteral("eroare necunoscuta");
    }
    return o;
}

CourierOutcome DpdClient::readDataSend(const QByteArray& reply) {
    CourierOutcome o;
    const std::optional<QJsonObject> answer = replyObject(reply, o);
    if (!answer) return o;
    const QJsonObject& obj = *answer;
    // The comparison is exact, so a missing status or "OK" in capitals counts as a refusal. The
    // message is then errlog, or the whole reply when errlog is empty.
    if (text(obj.value(QStringLiteral("status"))) != QLatin1String("ok")) {
        o.message = text(obj.value(QStringLiteral("errlog")));
        if (o.message.isEmpty()) o.message = QString::fromUtf8(reply);
        return o;
    }
    o.ok = true;
    o.detail =
        QStringLiteral("Au fost transferate ") + text(obj.value(QStringLiteral("parcels"))) + QStringLiteral(" colete");
    return o;
}

CourierOutcome DpdClient::readCollection(const QByteArray& reply) {
    CourierOutcome o;
    const QString t = QString::fromUtf8(reply);
    if (!t.startsWith(QLatin1String("Reference"))) {
        o.message = kFromDpd + QLatin1Char('\r') + t;
        return o;
    }
    // Skips the nine letters of "Reference" and one separator: "Reference 12345=x" leaves
    // "12345=x", and the number is 12345. Without an equals sign the number stays empty, yet the
    // request still counts as accepted.
    const QString rest = t.mid(10);
    const int eq = int(rest.indexOf(QLatin1Char('=')));
    o.awb = eq < 0 ? QString() : rest.left(eq).trimmed();
    o.ok = true;
    return o;
}

void DpdClient::create(const CourierAccount& a, const DpdShipment& s, Done done) {
    if (const QString r = refusal(s); !r.isEmpty()) return refuse(r, done);
    const QString path = createPath(a, s);
    // Masked before the request so that the reader captures only the address fit for display, not
    // the account.
    const QString shown = masked(a.base(), path, a);
    request(
        a.base(), "GET", path, {}, "application/x-www-form-urlencoded; charset=utf-8", {},
        [shown](const WebServiceReply& r) { return readCreate(r.body, shown); }, done);
}

void DpdClient::cancel(const CourierAccount& a, const QString& shipmentId, Done done) {
    request(
        a.base(), "GET",
        QStringLiteral("/shipment/cancel?") + credentials(a) + QStringLiteral("&shipmentId=") + q(shipmentId) +
            QStringLiteral("&comment=ne-am razgandit"),
        {}, {}, {}, [](const WebServiceReply& r) { return readCancel(r.body); }, done);
}

// The request names only the account and no note, so it cannot be limited to one shipment.
void DpdClient::confirmTransfer(const CourierAccount& a, Done done) {
    request(
        a.base(), "GET", QStringLiteral("/parcel_interface/parcel_datasend.php?") + credentials(a), {}, {}, {},
        [](const WebServiceReply& r) { return readDataSend(r.body); }, done);
}

void DpdClient::requestCollection(const CourierAccount& a, const DpdCollection& c, Done done) {
    if (const QString r = refusal(c); !r.isEmpty()) return refuse(r, done);
    MultipartForm f;
    // The partner's name is spread over four fields of 40 characters: 95 characters give 40, 40,
    // 15 and an empty field. Characters after the 160th would not be sent, which is why refusal()
    // limits the length beforehand.
    f.addField(QStringLiteral("cname_0"), c.partener.mid(0, 40));
    f.addField(QStringLiteral("cname1_0"), c.partener.mid(40, 40));
    f.addField(QStringLiteral("cname2_0"), c.partener.mid(80, 40));
    f.addField(QStringLiteral("cname3_0"), c.partener.mid(120, 40));
    f.addField(QStringLiteral("cpostal_0"), c.pcode);
    f.addField(QStringLiteral("ccountry_0"), c.country);
    f.addField(QStringLiteral("ccity_0"), c.city);
    f.addField(QStringLiteral("cstreet_0"), c.street);
    f.addField(QStringLiteral("cphone_0"), c.phone);
    f.addField(QStringLiteral("cemail_0"), c.email);
    f.addField(QStringLiteral("info1_0"), c.info1);
    f.addField(QStringLiteral("info2_0"), c.info2);
    const QList<QPair<const char*, QString>> optional = {
        {"rname_0", c.rname}, {"rpostal_0", c.rpcode}, {"rcity_0", c.rcity}, {"rstreet_0", c.rstreet}};
    // These four fields are left out of the form when empty, while the ones above are sent even
    // when blank.
    for (const auto& [k, v] : optional)
        if (!v.isEmpty()) f.addField(QString::fromLatin1(k), v);
    const QByteArray auth = "Basic " + (a.user + QLatin1Char(':') + a.password).toUtf8().toBase64();
    request(
        a.base(), "POST", QStringLiteral("/cr/cr_applet_upload.php?"), f.body(), f.contentType(),
        {{"Authorization", auth}}, [](const WebServiceReply& r) { return readCollection(r.body); }, done);
}

void DpdClient::label(const CourierAccount& a, const QString& parcel, Done done) {
    request(
        a.base(), "GET",
        QStringLiteral("/print?") + credentials(a, "user_name") + QStringLiteral("&paper_size=A4&parcels=") + q(parcel),
        {}, {}, {},
        [](const WebServiceReply& r) {
            // A JSON reply is DPD's error, not a label. Testing it before requirePdf keeps its
            // full text, which would otherwise be cut at 200 bytes; the exception is caught in
            // step() and ends the call as a refusal.
            if (r.body.trimmed().startsWith('{'))
                throw WebServiceError(WebServiceError::Kind::Answer,
                                      kFromDpd + QLatin1Char('\r') + QString::fromUtf8(r.body));
            CourierOutcome o;
            o.pdf = requirePdf(r.body, kDpd);
            o.ok = true;
            return o;
        },
        done);
}

} // namespace qir
