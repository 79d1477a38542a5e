/*
 * Issues, labels and deletes Fan Courier consignment notes and turns the courier's replies into a
 * CourierOutcome. issue, label and remove each ask usesApi which protocol applies: a legacy call
 * posts one form that carries the account, while an API call first logs in through withToken and
 * then sends the token in a header. issue also runs the values through refusal before any request
 * leaves. The static readers and formatters keep no state, and no token is stored between calls,
 * so every API operation begins with its own login. Results come back through the done callback.
 */
#include "integrations/courier/FanCourier.h"
#include "integrations/courier/CourierChecks.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <optional>

namespace qir {

namespace {
// Shared by the base constructor and the PDF check in label, so both give the same courier name.
const QString kFan = QStringLiteral("Fan Courier");

// a typed number: a comma or a dot before the decimals (as every box reads
// it), else the workstation's format; 0 when it does not convert
double number(const QString& text) {
    if (const std::optional<Decimal> d = courier_checks::amount(text)) return d->toDouble();
    bool ok = false;
    const double v = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? v : 0.0;
}

// The header list for API calls made after login; the token must already be the bare value that
// readToken returns.
QList<QPair<QByteArray, QByteArray>> bearer(const QByteArray& token) { return {{"Authorization", "Bearer " + token}}; }

// the form of a legacy call on one note: the note under `key`, then the account
MultipartForm legacyNoteForm(const QString& key, const QString& awb, const CourierAccount& a) {
    MultipartForm f;
    f.addField(key, awb);
    f.addField(QStringLiteral("username"), a.user);
    f.addField(QStringLiteral("user_pass"), a.password);
    f.addField(QStringLiteral("client_id"), a.clientId);
    return f;
}
} // namespace

FanCourierClient::FanCourierClient(QObject* parent) : CourierClient(kFan, parent) {}

// The variable is read on every call and a blank value counts as unset. usesApi compares the
// account's host with this result, so changing the variable changes both the login host and which
// accounts take the API route.
QString FanCourierClient::apiHost() {
    const QString h = qEnvironmentVariable("QIR_FANCOURIER_API_HOST").trimmed();
    return h.isEmpty() ? QStringLiteral("api.fancourier.ro") : h;
}

QString FanCourierClient::selfServiceHost() {
    const QString h = qEnvironmentVariable("QIR_FANCOURIER_SELF_HOST").trimmed();
    return h.isEmpty() ? QStringLiteral("www.selfawb.ro") : h;
}

// Only the first failing check is reported, so the order of the tests decides which message the
// user sees. `api` matters for one test alone, the one on "Cont Colector".
QString FanCourierClient::refusal(const FanCourierShipment& s, bool api) {
    const double greutate = number(s.greutate);
    // number() gives 0 for text it cannot convert, so an unreadable weight is refused here
    // together with a typed 0.
    if (greutate == 0.0) return QStringLiteral("Greutatea nu poate fi egala cu 0, trebuie minim 0.1 ");
    if (greutate < 0) return QStringLiteral("Greutatea nu poate fi negativa, trebuie minim 0.1 ");
    // The blank test looks at the text, not the number, so a typed 0 passes here. The legacy route
    // skips this check.
    if (api && s.tipServiciu == QLatin1String("Cont Colector") && s.ramburs.trimmed().isEmpty())
        return QStringLiteral("Trebuie sa completati valoare ramburs");
    if (number(s.ramburs) < 0) return QStringLiteral("Valoarea ramburs nu poate fi negativa");
    if (number(s.valoareDeclarata) < 0) return QStringLiteral("Valoarea declarata nu poate fi negativa");
    // whole counts, at least one parcel or envelope
    const std::optional<int> colete = count(s.nrColete), plicuri = count(s.nrPlicuri);
    // This must come before the sum below, which dereferences both optionals. An empty box is 0,
    // so colete "" with plicuri "1" passes both tests.
    if (!colete || !plicuri)
        return QStringLiteral("Numarul de colete si de plicuri trebuie sa fie numere intregi, minim 0");
    if (*colete + *plicuri == 0) return QStringLiteral("Trebuie trimis cel putin un colet sau un plic");
    if (const QString r = courier_checks::nameTooLong(s.nume, s.persoanaContact); !r.isEmpty()) return r;
    if (s.telefon.trimmed().isEmpty()) return QStringLiteral("Trebuie completat numarul de telefon");
    if (s.judet.trimmed().isEmpty()) return QStringLiteral("Trebuie completat judetul destinatarului");
    if (s.localitate.trimmed().isEmpty()) return QStringLiteral("Trebuie completata localitatea destinatarului");
    if (s.adresa.trimmed().isEmpty()) return QStringLiteral("Trebuie completata adresa destinatarului");
    return {};
}

// Three results need telling apart: "" gives 0, " 2 " gives 2, and "1.5", "-1" or "abc" give
// nullopt, because toInt reports failure for anything but a whole number.
std::optional<int> FanCourierClient::count(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0) return std::nullopt;
    return n;
}

QString FanCourierClient::amountText(const QString& text) {
    // Blank text has to leave here, since number() would turn it into 0 and the note would carry
    // 0.00 instead of an empty field. A value of 12.5 travels as 12.50.
    if (text.trimmed().isEmpty()) return {};
    return QString::number(number(text), 'f', 2);
}

// The shipment is taken by value, so the caller's copy keeps the locality as typed. For any other
// county it comes back unchanged.
FanCourierShipment FanCourierClient::withBucharestRule(FanCourierShipment s) {
    if (s.judet.trimmed().toUpper() == QLatin1String("BUCURESTI")) s.localitate = QStringLiteral("Bucuresti");
    return s;
}

QString FanCourierClient::csvField(const QString& v) {
    // QString(v) makes a copy because replace edits in place and v is const.
    return QLatin1Char('"') + QString(v).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

QByteArray FanCourierClient::legacyCsv(const FanCourierShipment& s) {
    // The receiver gets no column names, so position alone gives each value its meaning. The
    // contact person stands twice, in places 11 and 15, and the last nine places are empty. An
    // added or removed value must keep the total at 30, to match the 29 commas of the first line.
    const QStringList values = {s.tipServiciu,
                                s.banca,
                                s.iban,
                                s.nrPlicuri,
                                s.nrColete,
                                s.greutate,
                                s.plataExpeditie,
                                amountText(s.ramburs),
                                s.plataRamburs,
                                amountText(s.valoareDeclarata),
                                s.persoanaContact,
                                s.observatii,
                                s.continut,
                                s.nume,
                                s.persoanaContact,
                                s.telefon,
                                s.fax,
                                s.email,
                                s.judet,
                                s.localitate,
                                s.adresa,
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString(),
                                QString()};
    QStringList quoted;
    // Every value is quoted, the empty ones too, so a comma inside an address stays within its
    // field.
    for (const QString& v : values) quoted << csvField(v);
    return QString(29, QLatin1Char(',')).toLatin1() + "\r\n" + quoted.join(QLatin1Char(',')).toLatin1() + "\r\n";
}

CourierOutcome FanCourierClient::readLegacyCreate(const QByteArray& reply) {
    CourierOutcome o;
    const QString text = QString::fromLatin1(reply).trimmed();
    const QStringList f = text.split(QLatin1Char(','));
    // value() returns an empty string past the end of the list, so a short or empty reply falls
    // into one of the refusals instead of reading out of range. Here the whole text becomes the
    // message.
    if (f.value(0).trimmed() != QLatin1String("1")) {
        o.message = text;
    } else if (f.value(1).trimmed() == QLatin1String("0")) {
        // The courier's own refusal: "1,0,Cont invalid" gives the message prefix followed by "Cont
        // invalid".
        o.message = QStringLiteral("Mesaj FanCourier (scriereAWB): ") + f.value(2);
    } else if (f.value(1).trimmed() != QLatin1String("1") || f.size() < 4 || f.value(2).trimmed().isEmpty()) {
        // Success needs a second field of 1, at least four fields and a number that is not blank.
        // "1,1,123,18.5" passes with awb 123 and tariff 18.5, while "1,1,123" is reported as a
        // wrong answer.
        o.message = QStringLiteral("Raspuns eronat=") + text;
    } else {
        o.ok = true;
        o.awb = f.value(2).trimmed();
        o.tariff = f.value(3).trimmed();
    }
    return o;
}

// Each test guards the reads after it, and every failure returns with the text received, so the
// user sees what the courier said. Only the first element of "response" is read, as issue sends
// one note per call.
CourierOutcome FanCourierClient::readApiCreate(const QByteArray& reply) {
    CourierOutcome o;
    const QJsonDocument d = QJsonDocument::fromJson(reply);
    if (!d.isObject()) {
        o.message = QStringLiteral("Eroare=") + QString::fromUtf8(reply);
        return o;
    }
    const QJsonValue resp = d.object().value(QStringLiteral("response"));
    if (!resp.isArray() || resp.toArray().isEmpty() || !resp.toArray().first().isObject()) {
        o.message = QStringLiteral("Eroare=") + QString::fromUtf8(reply);
        return o;
    }
    const QJsonObject first = resp.toArray().first().toObject();
    const QString firstText = QString::fromUtf8(QJsonDocument(first).toJson(QJsonDocument::Compact));
    if (!first.contains(QStringLiteral("awbNumber"))) {
        o.message = QStringLiteral("Eroare=") + firstText;
        return o;
    }
    const QJsonValue nr = first.value(QStringLiteral("awbNumber"));
    // The number may arrive as a JSON number or a string. Going through qint64 keeps all digits:
    // QString::number on the double 2150900120086 would give 2.1509e+12. A null or another type
    // becomes empty text and is refused below.
    const QString awb = nr.isDouble() ? QString::number(qint64(nr.toDouble())) : nr.toString();
    if (awb.trimmed().isEmpty()) {
        o.message = QStringLiteral("Eroare, AWB este null, ") + firstText;
        return o;
    }
    o.ok = true;
    o.awb = awb.trimmed();
    const QJsonValue t = first.value(QStringLiteral("tariff"));
    o.tariff = t.isDouble() ? QString::number(t.toDouble()) : t.toString();
    // the API's own wording of the success (the self-service upload's has no blank before the comma's word)
    o.detail = QStringLiteral("S-a scris nrAWB=") + o.awb + QStringLiteral(" , tarif=") + o.tariff;
    return o;
}

QString FanCourierClient::readToken(const QByteArray& reply) {
    const QJsonDocument d = QJsonDocument::fromJson(reply);
    if (!d.isObject())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token. Json invalid"));
    // A missing "data" or "token", or one of the wrong type, yields an empty value at each step of
    // the chain, so all these cases end in the single empty test below.
    const QString token = d.object().value(QStringLiteral("data")).toObject().value(QStringLiteral("token")).toString();
    if (token.isEmpty())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("(GetTokenFanCourierApi) - Eroare obtinere token: ") +
                                  QString::fromUtf8(reply.left(300)));
    return token;
}

// Logs in at apiHost() and hands the token to `next`, which sends the real request. `done` is
// passed to the login step and is also captured by the callers' `next`, so both stages report to
// the same callback.
void FanCourierClient::withToken(const CourierAccount& a, std::function<void(const QByteArray&)> next, Done done) {
    MultipartForm f;
    f.addField(QStringLiteral("username"), a.user);
    f.addField(QStringLiteral("password"), a.password);
    step(
        QStringLiteral("https://") + apiHost(), "POST", QStringLiteral("/login"), f.body(), f.contentType(), {},
        [next](const WebServiceReply& r) { next(readToken(r.body).toUtf8()); }, done);
}

void FanCourierClient::issue(const CourierAccount& a, const FanCourierShipment& shipment, const QByteArray& apiJson,
                             Done done) {
    // The protocol is settled before the checks because refusal depends on it.
    const bool api = usesApi(a);
    if (const QString r = refusal(shipment, api); !r.isEmpty()) return refuse(r, done);
    // The adjusted copy feeds the legacy CSV only. The API branch sends apiJson exactly as the
    // caller built it, so there the shipment serves just the checks.
    const FanCourierShipment s = withBucharestRule(shipment);
    if (!api) {
        MultipartForm f;
        f.addField(QStringLiteral("username"), a.user);
        f.addField(QStringLiteral("client_id"), a.clientId);
        f.addField(QStringLiteral("user_pass"), a.password);
        f.addFile(QStringLiteral("fisier"), QStringLiteral("awb.csv"), legacyCsv(s));
        return request(
            a.base(), "POST", QStringLiteral("/import_awb_integrat.php"), f.body(), f.contentType(), {},
            [](const WebServiceReply& r) { return readLegacyCreate(r.body); }, done);
    }
    // The request must wait for the token, so it is started inside the callback; apiJson is
    // captured by value to last until then.
    withToken(
        a,
        [this, a, apiJson, done](const QByteArray& token) {
            request(
                a.base(), "POST", QStringLiteral("/intern-awb"), apiJson, "application/json", bearer(token),
                [](const WebServiceReply& r) { return readApiCreate(r.body); }, done);
        },
        done);
}

void FanCourierClient::label(const CourierAccount& a, const QString& awb, const QString& pageFormat, Done done) {
    // Used by both protocols; ok is set only once requirePdf has returned.
    const auto toPdf = [](const WebServiceReply& r) {
        CourierOutcome o;
        o.pdf = requirePdf(r.body, kFan);
        o.ok = true;
        return o;
    };
    if (!usesApi(a)) {
        const MultipartForm f = legacyNoteForm(QStringLiteral("nr"), awb, a);
        return request(a.base(), "POST", QStringLiteral("/view_awb_integrat_pdf.php"), f.body(), f.contentType(), {},
                       toPdf, done);
    }
    // The client id and the note number are percent-encoded so that a character such as & cannot
    // split the query; pageFormat is appended as given.
    const QString path = QStringLiteral("/awb/label?clientId=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(a.clientId)) + QStringLiteral("&awbs[]=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(awb)) +
                         QStringLiteral("&pdf=1&language=ro&format=") + pageFormat;
    withToken(
        a,
        [this, a, path, toPdf, done](const QByteArray& token) {
            request(a.base(), "GET", path, {}, "application/json", bearer(token), toPdf, done);
        },
        done);
}

void FanCourierClient::remove(const CourierAccount& a, const QString& awb, Done done) {
    // The whole trimmed reply must equal the expected bytes; anything else counts as not deleted
    // and is shown to the user. For note 123 the legacy answer has to be "123 DELETED".
    const auto confirmed = [awb](const QByteArray& reply, const QByteArray& success) {
        CourierOutcome o;
        if (reply.trimmed() == success) {
            o.ok = true;
            o.awb = awb;
        } else {
            o.message = QStringLiteral("mesaj de la FanCourier la stergerea AWB=") + QString::fromUtf8(reply);
        }
        return o;
    };
    if (!usesApi(a)) {
        const MultipartForm f = legacyNoteForm(QStringLiteral("AWB"), awb, a);
        return request(
            a.base(), "POST", QStringLiteral("/delete_awb_integrat.php"), f.body(), f.contentType(), {},
            [confirmed, awb](const WebServiceReply& r) { return confirmed(r.body, awb.toUtf8() + " DELETED"); }, done);
    }
    const QString path = QStringLiteral("/awb?clientId=") + QString::fromLatin1(QUrl::toPercentEncoding(a.clientId)) +
                         QStringLiteral("&awb=") + QString::fromLatin1(QUrl::toPercentEncoding(awb));
    withToken(
        a,
        [this, a, path, confirmed, done](const QByteArray& token) {
            request(
                a.base(), "DELETE", path, {}, {}, bearer(token),
                [confirmed](const WebServiceReply& r) {
                    // Compared as text, not parsed as JSON, so other spacing or key order would
                    // not count as a confirmation.
                    return confirmed(r.body, R"({"status":"success","data":"AWB-ul a fost sters cu succes"})");
                },
                done);
        },
        done);
}

} // namespace qir
