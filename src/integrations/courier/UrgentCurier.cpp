/*
 * Sends notes to the courier's service in chained asynchronous steps: a log-in, then one operation
 * carrying the token it gave. issue() checks the values and runs NewAwb, while label() and
 * remove() share onNote(), which differs between them by the operation and by the function that
 * reads its result. All of them go through withToken() and call(), and result() takes the answer's
 * text out of the envelope. The token is handed from callback to callback and is not kept in the
 * client, so each operation logs in anew.
 */
#include "integrations/courier/UrgentCurier.h"
#include "integrations/courier/CourierChecks.h"
#include "integrations/courier/Soap12.h"

namespace qir {

namespace {
const QString kUrgent = QStringLiteral("UrgentCurier");
using namespace courier_checks;

// a Location whose ids are 0 (the courier resolves the names)
void location(soap12::Writer& w, const QString& element, const UrgentShipment* s) {
    w.begin(element);
    const QString zero = QStringLiteral("0");
    w.text(QStringLiteral("LocationId"), zero);
    // Without a shipment, as for the sender, the element holds just its four zero ids and no
    // names.
    if (s) w.text(QStringLiteral("Name"), s->partener);
    w.text(QStringLiteral("CountyId"), zero);
    if (s) w.text(QStringLiteral("CountyName"), s->judet);
    w.text(QStringLiteral("LocalityId"), zero);
    if (s) w.text(QStringLiteral("LocalityName"), s->localitate);
    w.text(QStringLiteral("StreetId"), zero);
    if (s) {
        w.text(QStringLiteral("StreetName"), s->strada);
        w.text(QStringLiteral("BuildingNumber"), s->nrStrada);
        // Street "Lunga", number "5" and address "bl. 2" give "strada Lunga, nr.5, bl. 2". The
        // labels are written even when a part is empty.
        w.text(QStringLiteral("Address"), QStringLiteral("strada ") + s->strada + QStringLiteral(", nr.") +
                                              s->nrStrada + QStringLiteral(", ") + s->adresa);
        w.text(QStringLiteral("ContactPerson"), s->persoanaContact);
        w.text(QStringLiteral("PhoneNumber"), s->telefon);
        w.text(QStringLiteral("Email"), s->email);
    }
    w.end();
}
} // namespace

UrgentCurierClient::UrgentCurierClient(QObject* parent) : CourierClient(kUrgent, parent) {
    // Sixty seconds, unless the environment variable is set; then the time-out the base class
    // already holds is kept.
    setTimeoutMs(qEnvironmentVariableIsSet("QIR_COURIER_TIMEOUT") ? timeoutMs() : 60000);
}

QString UrgentCurierClient::refusal(const UrgentShipment& s) {
    ParcelNumbers n;
    // The text is turned into numbers first, since the range checks below work on the values left
    // in n. The first failing check decides the message, so the order of the checks is what the
    // operator sees.
    if (const QString r = parcelNumbersRefusal(s.nrColete, s.nrPlicuri, s.greutate, s.valoareDeclarata, s.ramburs, n);
        !r.isEmpty())
        return r;
    // The payer is parsed here because it is not among the values given to parcelNumbersRefusal().
    // 1 and 2 pass; blank text or another number is refused.
    const std::optional<int> platitor = wholeNumber(s.cinePlateste);
    if (!platitor || (*platitor != 1 && *platitor != 2))
        return QStringLiteral("eroare cinePlateste. trebuie sa fie intreg (1/0)");
    if (n.greutate <= 0) return QStringLiteral("Greutatea totala trebuie sa fie de cel putin 1 kg");
    if (n.colete < 0 || n.plicuri < 0) return QStringLiteral("Numarul de colete si de plicuri nu poate fi negativ");
    // Negative counts have been turned away just above, so the sum is zero only when both counts
    // are. Otherwise 1 parcel and -1 envelopes would look like nothing to send.
    if (n.colete + n.plicuri == 0) return QStringLiteral("Trebuie trimis cel putin un colet sau un plic");
    if (n.declarata.sign() < 0) return QStringLiteral("Valoarea declarata nu poate fi negativa");
    if (n.ramburs.sign() < 0) return QStringLiteral("Valoarea ramburs nu poate fi negativa");
    if (const QString r = nameTooLong(s.partener, s.persoanaContact); !r.isEmpty()) return r;
    if (s.telefon.trimmed().isEmpty()) return QStringLiteral("Trebuie completat numarul de telefon");
    if (s.judet.trimmed().isEmpty()) return QStringLiteral("Trebuie completat judetul destinatarului");
    if (s.localitate.trimmed().isEmpty()) return QStringLiteral("Trebuie completata localitatea destinatarului");
    // Either the street or the free address is enough; the refusal comes when both are blank.
    if (s.strada.trimmed().isEmpty() && s.adresa.trimmed().isEmpty())
        return QStringLiteral("Trebuie completata adresa destinatarului");
    return {};
}

QByteArray UrgentCurierClient::loginRequest(const CourierAccount& a) {
    soap12::Writer w(ns(), QStringLiteral("LoginUser"));
    w.text(QStringLiteral("Username"), a.user);
    w.text(QStringLiteral("Password"), a.password);
    return w.finish();
}

// Meant for values that refusal() has accepted. The conversions here do not report errors: a
// count, weight or payer that is no whole number would go out as 0, and an unreadable amount as
// zero.
QByteArray UrgentCurierClient::newAwbRequest(const QString& token, const UrgentShipment& s) {
    soap12::Writer w(ns(), QStringLiteral("NewAwb"));
    w.text(QStringLiteral("Token"), token);
    w.begin(QStringLiteral("Awb"));
    location(w, QStringLiteral("Sender"), nullptr);
    location(w, QStringLiteral("Recipient"), &s);
    w.text(QStringLiteral("Parcels"), QString::number(s.nrColete.trimmed().toInt()));
    w.text(QStringLiteral("Envelopes"), QString::number(s.nrPlicuri.trimmed().toInt()));
    w.text(QStringLiteral("TotalWeight"), QString::number(s.greutate.trimmed().toInt()));
    w.text(QStringLiteral("DeclaredValue"), amountText(amount(s.valoareDeclarata).value_or(Decimal())));
    w.text(QStringLiteral("CashRepayment"), amountText(amount(s.ramburs).value_or(Decimal())));
    w.text(QStringLiteral("BankRepayment"), QStringLiteral("0"));
    w.text(QStringLiteral("OtherRepayment"), QString());
    w.text(QStringLiteral("OpenPackage"), QStringLiteral("false"));
    w.text(QStringLiteral("PriceTableId"), QStringLiteral("23800"));
    w.text(QStringLiteral("ShipmentPayer"), QString::number(s.cinePlateste.trimmed().toInt()));
    w.text(QStringLiteral("SaturdayDelivery"), s.sambata ? QStringLiteral("true") : QStringLiteral("false"));
    w.text(QStringLiteral("Observations"), s.obs);
    w.text(QStringLiteral("PackageContent"), s.continut);
    w.text(QStringLiteral("CustomString"), QStringLiteral("1"));
    w.text(QStringLiteral("ValidationDate"), QStringLiteral("0001-01-01T00:00:00"));
    w.end();
    return w.finish();
}

// The one body shape shared by PrintLabels and DeleteAwb: BarCodes is a list, sent here with a
// single "string" entry.
QByteArray UrgentCurierClient::barCodesRequest(const QString& operation, const QString& token, const QString& awb) {
    soap12::Writer w(ns(), operation);
    w.text(QStringLiteral("Token"), token);
    w.begin(QStringLiteral("BarCodes"));
    w.text(QStringLiteral("string"), awb);
    w.end();
    return w.finish();
}

QString UrgentCurierClient::result(const QByteArray& reply, const QString& operation) {
    const std::optional<soap12::Node> body = soap12::readBody(reply);
    // The result normally sits inside a response element, so it is looked for at any depth below
    // the first element of Body. For NewAwb the name sought is "NewAwbResult".
    const soap12::Node* r = body ? body->child(operation + QStringLiteral("Result"), true) : nullptr;
    // child() looks below a node and never at the node itself, so a result standing directly in
    // Body needs this second test.
    if (!r && body && body->name == operation + QStringLiteral("Result")) r = &*body;
    // Also reached when the reply is no SOAP envelope. The message quotes at most the first 300
    // bytes, enough to recognise an HTML error page without showing all of it.
    if (!r)
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Raspuns neasteptat de la UrgentCurier la %1: %2")
                                  .arg(operation, QString::fromUtf8(reply.left(300))));
    return r->text.trimmed();
}

// The service's own fault text takes precedence over the general error text, when the body kept
// with the error is a SOAP fault.
QString UrgentCurierClient::failureText(const WebServiceError& e) {
    if (const std::optional<QString> f = soap12::faultText(e.body())) return *f;
    return e.text();
}

// The path is left empty because the account's base is the whole endpoint. What tells the
// operations apart is the body and the action in the content type, for instance
// "UrgentCurier/NewAwb".
void UrgentCurierClient::call(const CourierAccount& a, const QString& operation, const QByteArray& body, Next next,
                              Done done) {
    step(a.base(), "POST", QString(), body, soap12::contentType(ns() + QLatin1Char('/') + operation), {},
         std::move(next), std::move(done));
}

// The continuation is captured by value, as it runs when the reply comes, after this method has
// returned. An empty token is raised as an answer error, so the operation behind it is not sent.
void UrgentCurierClient::withToken(const CourierAccount& a, std::function<void(const QString&)> next, Done done) {
    call(
        a, QStringLiteral("LoginUser"), loginRequest(a),
        [next](const WebServiceReply& r) {
            const QString token = result(r.body, QStringLiteral("LoginUser"));
            if (token.isEmpty())
                throw WebServiceError(WebServiceError::Kind::Answer,
                                      QStringLiteral("UrgentCurier nu a acceptat utilizatorul contului"));
            next(token);
        },
        done);
}

void UrgentCurierClient::issue(const CourierAccount& a, const UrgentShipment& s, Done done) {
    // Refused values end here, before any log-in, and their message goes to done without the
    // prefix added below.
    if (const QString r = refusal(s); !r.isEmpty()) return refuse(r, done);
    // Wraps done so that a failure of the log-in or of NewAwb is reported as an error in issuing
    // the note. A success passes through unchanged.
    const Done prefixed = [done](const CourierOutcome& o) {
        CourierOutcome out = o;
        if (!o.ok) out.message = QStringLiteral("Mesaj eroare de la UrgentCurier la generare AWB=") + o.message;
        if (done) done(out);
    };
    withToken(
        a,
        [this, a, s, prefixed](const QString& token) {
            // The body can be built only now that the token is known. The account and shipment
            // were captured as copies, so later changes by the caller do not reach the request.
            call(
                a, QStringLiteral("NewAwb"), newAwbRequest(token, s),
                [this, prefixed](const WebServiceReply& r) {
                    CourierOutcome o;
                    o.awb = result(r.body, QStringLiteral("NewAwb"));
                    // An answer that is well formed but holds no number counts as a failure; ok is
                    // never set without an awb.
                    o.ok = !o.awb.isEmpty();
                    if (!o.ok) o.message = QStringLiteral("curierul nu a dat numarul AWB");
                    finish(o, prefixed);
                },
                prefixed);
        },
        prefixed);
}

void UrgentCurierClient::onNote(const CourierAccount& a, const QString& operation, const QString& awb,
                                std::function<CourierOutcome(const QString& result)> read, Done done) {
    withToken(
        a,
        [this, a, operation, awb, read, done](const QString& token) {
            call(
                a, operation, barCodesRequest(operation, token, awb),
                [this, operation, read, done](const WebServiceReply& r) {
                    // read gets the trimmed result text and decides success itself; result() has
                    // already raised an error if the element was absent.
                    finish(read(result(r.body, operation)), done);
                },
                done);
        },
        done);
}

void UrgentCurierClient::label(const CourierAccount& a, const QString& awb, Done done) {
    onNote(
        a, QStringLiteral("PrintLabels"), awb,
        [](const QString& result) {
            CourierOutcome o;
            // The result is base64 text. ok is set after requirePdf() has returned, so an
            // exception from it leaves no outcome marked as good.
            o.pdf = requirePdf(QByteArray::fromBase64(result.toLatin1()), kUrgent);
            o.ok = true;
            return o;
        },
        std::move(done));
}

void UrgentCurierClient::remove(const CourierAccount& a, const QString& awb, Done done) {
    onNote(
        a, QStringLiteral("DeleteAwb"), awb,
        [awb](const QString& result) {
            CourierOutcome o;
            // Anything but "true", in any case, means the note was not cancelled. The awb is
            // filled in either way, so the caller can tell which note the outcome concerns.
            o.ok = result.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            o.awb = awb;
            if (!o.ok) o.message = QStringLiteral("UrgentCurier nu mai permite stergerea AWB=") + awb;
            return o;
        },
        std::move(done));
}

} // namespace qir
