/*
 * Builds the courier's SOAP requests, posts them and turns the replies into a CourierOutcome. A
 * shipment passes refusal first, then createRequest, then call, which logs the envelope, posts it
 * and hands the reply to readCreate; labels take the same way through labelRequest and readLabel.
 * Both readers find the result element with resultOf, which throws when the reply has none, and
 * then ask codeRefusal for a business error, which comes back as a message with ok left unset.
 * Everything logged goes through the private log method.
 */
#include "integrations/courier/Memex.h"
#include "integrations/courier/CourierChecks.h"
#include "integrations/courier/Soap12.h"
#include <QRegularExpression>

namespace qir {

namespace {
const QString kMemex = QStringLiteral("Memex");
using namespace courier_checks;

void token(soap12::Writer& w, const CourierAccount& a) {
    w.begin(QStringLiteral("token"));
    w.text(QStringLiteral("UserName"), a.user);
    w.text(QStringLiteral("Password"), a.password);
    w.end();
}

void location(soap12::Writer& w, const QString& element, const MemexLocation& l) {
    w.begin(element);
    w.text(QStringLiteral("Name"), l.name);
    w.text(QStringLiteral("Address"), l.address);
    w.text(QStringLiteral("City"), l.city);
    w.text(QStringLiteral("PostCode"), l.postCode);
    w.text(QStringLiteral("CountryCode"), QStringLiteral("RO"));
    w.text(QStringLiteral("Person"), l.person);
    w.text(QStringLiteral("Contact"), l.contact);
    w.text(QStringLiteral("Email"), l.email);
    w.end();
}

// Writes a number in Decimal's own form. Text that amount cannot read travels trimmed but
// otherwise unchanged, which matters to direct callers of createRequest, since create has already
// refused such values.
QString decimalText(const QString& t) {
    const std::optional<Decimal> d = amount(t);
    return d ? d->toString() : t.trimmed();
}

// the <operation>Result of an answer with its responseCode checked
soap12::Node resultOf(const QByteArray& reply, const QString& operation) {
    const std::optional<soap12::Node> body = soap12::readBody(reply);
    const soap12::Node* r = body ? body->child(operation + QStringLiteral("Result"), true) : nullptr;
    // An unreadable envelope and a missing result element end in the same error, quoting the first
    // 300 bytes of the reply. The two-argument arg fills both places in one pass, so a percent
    // mark inside the reply is not taken for a placeholder.
    if (!r)
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Eroare raspuns neasteptat de la Memex la %1: %2")
                                  .arg(operation, QString::fromUtf8(reply.left(300))));
    // Returned by value because r points into body, which ends with this function.
    return *r;
}

// Empty means no refusal. A blank code passes just like 0, so the readers still check that the AWB
// or the labels really arrived.
QString codeRefusal(const soap12::Node& r) {
    const QString code = r.value(QStringLiteral("responseCode")).trimmed();
    if (code.isEmpty() || code == QLatin1String("0")) return {};
    return QStringLiteral("CodErr: ") + code + QStringLiteral(", DescriereErr: ") +
           r.value(QStringLiteral("responseDescription"));
}
} // namespace

MemexClient::MemexClient(QObject* parent) : CourierClient(kMemex, parent) {}

QString MemexClient::refusal(const MemexShipment& s) {
    // The four texts share one rule: "abc" gives the first message, "0" or "-1" the second.
    for (const QString* t : {&s.weight, &s.d, &s.w, &s.s}) {
        const std::optional<Decimal> v = amount(*t);
        if (!v) return QStringLiteral("Greutatea si dimensiunile pachetului trebuie sa fie numere");
        if (v->sign() <= 0) return QStringLiteral("Dimensiunile pachetului nu pot fi 0!");
    }
    // The comparison is on text, so " 38 " passes and "038" does not. A value that passes is sure
    // to convert with toInt in createRequest.
    if (!serviceIds().contains(s.serviceId.trimmed()))
        return QStringLiteral("Completati ServiceID cu o valoare din lista!");
    // The minimum of 1 matters because createRequest writes one Parcel element per count; 0 would
    // leave Parcels empty.
    const std::optional<int> colete = wholeNumber(s.nrParcels);
    if (!colete || *colete < 1) return QStringLiteral("Nr Colete trebuie sa fie un numar intreg, minim 1");
    const std::optional<Decimal> ramburs = amount(s.amount), asigurare = amount(s.insurance);
    if (!ramburs) return QStringLiteral("eroare valoareRamburs. trebuie sa fie double");
    if (!asigurare) return QStringLiteral("eroare valoareAsigurare. trebuie sa fie double");
    if (ramburs->sign() < 0) return QStringLiteral("Valoarea ramburs nu poate fi negativa");
    if (asigurare->sign() < 0) return QStringLiteral("Valoarea asigurarii nu poate fi negativa");
    // The helper answers with its own message or an empty text, so its wording is passed on as it
    // is.
    if (const QString r = nameTooLong(s.shipTo.name, s.shipTo.person); !r.isEmpty()) return r;
    if (s.shipTo.contact.trimmed().isEmpty()) return QStringLiteral("Trebuie completat numarul de telefon");
    if (s.shipTo.city.trimmed().isEmpty()) return QStringLiteral("Trebuie completata localitatea destinatarului");
    if (s.shipTo.address.trimmed().isEmpty()) return QStringLiteral("Trebuie completata adresa destinatarului");
    return {};
}

// Checks nothing itself: unreadable counts and service ids would become 0 here, so refusal has to
// run first, as create does. Each begin needs its matching end, or the elements that follow land
// at the wrong level.
QByteArray MemexClient::createRequest(const CourierAccount& a, const MemexShipment& s) {
    soap12::Writer w(ns(), QStringLiteral("CreateShipment"));
    token(w, a);
    w.begin(QStringLiteral("shipmentRequest"));
    w.text(QStringLiteral("ServiceId"), QString::number(s.serviceId.trimmed().toInt()));
    location(w, QStringLiteral("ShipFrom"), s.shipFrom);
    location(w, QStringLiteral("ShipTo"), s.shipTo);
    w.begin(QStringLiteral("Parcels"));
    const int n = s.nrParcels.trimmed().toInt();
    // The typed weight and dimensions belong to one parcel and are repeated, not divided: 3
    // parcels with weight 2 give three Parcel elements of weight 2 each.
    for (int i = 0; i < n; ++i) {
        w.begin(QStringLiteral("Parcel"));
        w.text(QStringLiteral("Type"), QStringLiteral("Package"));
        w.text(QStringLiteral("Weight"), decimalText(s.weight));
        w.text(QStringLiteral("D"), decimalText(s.d));
        w.text(QStringLiteral("W"), decimalText(s.w));
        w.text(QStringLiteral("S"), decimalText(s.s));
        w.end();
    }
    w.end();
    // COD is written even when nothing is to be collected, with a zero amount in that case.
    w.begin(QStringLiteral("COD"));
    w.text(QStringLiteral("Amount"), amountText(amount(s.amount).value_or(Decimal())));
    w.end();
    // the insured value as typed (the window proposes "0")
    w.text(QStringLiteral("InsuranceAmount"), decimalText(s.insurance));
    w.text(QStringLiteral("LabelFormat"), QStringLiteral("PDF"));
    w.text(QStringLiteral("ContentDescription"), s.content);
    w.end();
    return w.finish();
}

QByteArray MemexClient::labelRequest(const CourierAccount& a, const QString& awb) {
    soap12::Writer w(ns(), QStringLiteral("GetLabel"));
    token(w, a);
    w.begin(QStringLiteral("getLabelRequest"));
    // PackageNo is a list of string elements in this request; one AWB is asked for at a time.
    w.begin(QStringLiteral("PackageNo"));
    w.text(QStringLiteral("string"), awb);
    w.end();
    w.text(QStringLiteral("LabelFormat"), QStringLiteral("PDF"));
    w.end();
    return w.finish();
}

QByteArray MemexClient::masked(const QByteArray& xml) {
    // Group 1 takes the tag name with an optional namespace prefix, and the back reference demands
    // the same name in the closing tag. The value runs up to the next angle bracket, so a match
    // cannot spill into a neighbouring element.
    static const QRegularExpression password(QStringLiteral("<((?:\\w+:)?Password)>[^<]*</\\1>"));
    return QString::fromUtf8(xml).replace(password, QStringLiteral("<\\1>***</\\1>")).toUtf8();
}

// A refusal code gives its message, a passing code with a PackageNo gives ok and the AWB, and a
// passing code without one gives a message of its own, so ok is never set with an empty AWB.
CourierOutcome MemexClient::readCreate(const QByteArray& reply) {
    const soap12::Node r = resultOf(reply, QStringLiteral("CreateShipment"));
    CourierOutcome o;
    o.message = codeRefusal(r);
    if (!o.message.isEmpty()) return o;
    o.awb = r.value(QStringLiteral("PackageNo")).trimmed();
    o.ok = !o.awb.isEmpty();
    if (!o.ok) o.message = QStringLiteral("Memex nu a dat numarul AWB");
    return o;
}

// Labels keep the order of the reply, and each is decoded from base64 and passed through
// requirePdf before it is added. An absent LabelData simply leaves the list empty, which is
// reported as no label.
CourierOutcome MemexClient::readLabel(const QByteArray& reply) {
    const soap12::Node r = resultOf(reply, QStringLiteral("GetLabel"));
    CourierOutcome o;
    o.message = codeRefusal(r);
    if (!o.message.isEmpty()) return o;
    if (const soap12::Node* data = r.child(QStringLiteral("LabelData")))
        for (const soap12::Node* l : data->all(QStringLiteral("Label")))
            o.labels << requirePdf(QByteArray::fromBase64(l->value(QStringLiteral("MimeData")).toLatin1()), kMemex);
    o.ok = !o.labels.isEmpty();
    if (!o.ok) o.message = QStringLiteral("Memex nu a dat nicio eticheta");
    return o;
}

void MemexClient::log(const QString& actiune, const QByteArray& xml) {
    // The logger is optional; calling an empty std::function would throw.
    if (logger) logger(actiune, masked(xml));
}

// The text of a SOAP fault is preferred because it carries the service's own reason; the general
// error text is the fallback. The body is logged first, and an error without one adds no blank
// Response entry.
QString MemexClient::failureText(const WebServiceError& e) {
    if (!e.body().isEmpty()) log(QStringLiteral("Response"), e.body());
    if (const std::optional<QString> f = soap12::faultText(e.body())) return QStringLiteral("Eroare ") + *f;
    return QStringLiteral("Eroare ") + e.text();
}

void MemexClient::call(const CourierAccount& a, const QString& operation, const QByteArray& body,
                       std::function<CourierOutcome(const QByteArray&)> read, Done done) {
    log(QStringLiteral("Request"), body);
    request(
        a.host.trimmed(), "POST", QString(), body, soap12::contentType(ns() + operation), {},
        [this, read](const WebServiceReply& r) {
            log(QStringLiteral("Response"), r.body);
            return read(r.body);
        },
        done);
}

void MemexClient::create(const CourierAccount& a, const MemexShipment& s, Done done) {
    // A refused shipment ends here, before anything is logged as a request or posted.
    if (const QString r = refusal(s); !r.isEmpty()) return refuse(r, done);
    call(a, QStringLiteral("CreateShipment"), createRequest(a, s), readCreate, done);
}

void MemexClient::label(const CourierAccount& a, const QString& awb, Done done) {
    call(a, QStringLiteral("GetLabel"), labelRequest(a, awb), readLabel, done);
}

} // namespace qir
