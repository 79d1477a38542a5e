/*
 * Issues, cancels and queries consignment notes by posting JSON inside a form field, and reads the
 * JSON replies into a CourierOutcome. The issue method checks the values with refusal before
 * issueJson builds the text, while remove and status send the AWB as given. All replies pass
 * objectOf, which throws on anything but a JSON object. After that each reader has its own test of
 * success: the isError flag and an AWB for issuing, the name of the second member for cancelling,
 * a filled data array for the status.
 */
#include "integrations/courier/NemoExpres.h"
#include "integrations/courier/CourierChecks.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace qir {

namespace {
const QString kNemo = QStringLiteral("NemoExpres");
using namespace courier_checks;

// a JSON string literal
QByteArray jsonString(const QString& v) {
    // QJsonDocument takes only an array or object at the top, so the text is wrapped in a
    // one-element array and the two brackets are cut off again. The quotes and escapes in between
    // are Qt's own.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// Broken JSON and valid JSON of another shape, such as a bare array, both throw, so the readers
// can look up members without testing the type again.
QJsonObject objectOf(const QByteArray& reply) {
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(reply, &err);
    if (err.error != QJsonParseError::NoError || !d.isObject())
        throw WebServiceError(WebServiceError::Kind::Answer, QStringLiteral("Raspuns neasteptat de la NemoExpres: ") +
                                                                 QString::fromUtf8(reply.left(300)));
    return d.object();
}

// Gives any value a readable form for messages. A missing member is undefined and falls through to
// the last line, so it reads as the word null, not as an empty text.
QString jsonText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isDouble()) return QString::number(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QStringLiteral("null");
}

// the first element of an array (undefined when empty)
QJsonValue firstOf(const QJsonValue& v) {
    // toArray gives an empty array for a missing or differently typed value, so callers can chain
    // toObject and value on the result without checks; the chain just ends undefined.
    const QJsonArray a = v.toArray();
    return a.isEmpty() ? QJsonValue(QJsonValue::Undefined) : a.at(0);
}

// the name of the n-th member of an object as the text carries it (QJsonObject sorts its keys)
QString memberName(const QByteArray& reply, int n) {
    // Anchored at an opening brace or comma, the pattern takes the quoted name that follows,
    // provided a colon comes after it. The name is returned with its escapes undecoded.
    static const QRegularExpression key(QStringLiteral(R"re(^\s*[{,]\s*"((?:[^"\\]|\\.)*)"\s*:)re"));
    const QString t = QString::fromUtf8(reply).trimmed();
    int depth = 0, found = 0;
    bool inString = false;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        // Inside a string, braces, brackets and commas are plain text and must not move the depth.
        // A backslash skips the next character, so an escaped quote does not end the string.
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = true;
        else if (c == QLatin1Char('{') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char('}') || c == QLatin1Char(']'))
            --depth;
        // The depth is raised before this test, so the outer brace itself counts as depth 1 and
        // introduces member 0, while nested objects and arrays are at 2 or more.
        if (depth == 1 && (c == QLatin1Char('{') || c == QLatin1Char(','))) {
            const QRegularExpressionMatch m = key.match(t.mid(i));
            // found grows only on a match. With {"messages":["a","b"],"data":[]} and n = 1, the
            // brace matches messages (0), the comma inside the array is at depth 2, and the next
            // comma matches data (1), which is returned.
            if (m.hasMatch() && found++ == n) return m.captured(1);
        }
    }
    return {};
}
} // namespace

NemoExpresClient::NemoExpresClient(QObject* parent) : CourierClient(kNemo, parent) {}

// Encoded because the key is placed in a query by issue and remove and in a path by status, where
// a slash or ampersand in it would change the address. The encoded form is pure ASCII, so
// fromLatin1 loses nothing.
QString NemoExpresClient::keyOf(const CourierAccount& a) {
    return QString::fromLatin1(QUrl::toPercentEncoding(a.password));
}

QString NemoExpresClient::postalCodeText(const QString& typed) {
    const QString t = typed.trimmed();
    return t.isEmpty() ? QStringLiteral("0") : t;
}

QString NemoExpresClient::refusal(const NemoShipment& s) {
    // Filled by parcelNumbersRefusal; the range checks further down rely on it and are reached
    // only when that call found nothing to refuse.
    ParcelNumbers n;
    if (const QString r =
            parcelNumbersRefusal(s.packageNr, s.envelopeNr, s.weight, s.declaredValue, s.cashOnDelivery, n);
        !r.isEmpty())
        return r;
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    // A blank code is accepted and later sent as "0" by postalCodeText, but a typed "0" is refused
    // here, as it has not six digits.
    if (!s.postalCode.trimmed().isEmpty() && !sixDigits.match(s.postalCode.trimmed()).hasMatch())
        return QStringLiteral("eroare cod postal. trebuie sa aiba 6 cifre");
    const std::optional<int> paleti = wholeNumber(s.palletNr), volum = wholeNumber(s.volume);
    if (!paleti) return QStringLiteral("eroare nrPaleti. trebuie sa fie intreg");
    if (!volum) return QStringLiteral("eroare volum. trebuie sa fie intreg");
    if (n.greutate <= 0) return QStringLiteral("Greutatea totala trebuie sa fie de cel putin 1 kg");
    // Must stand before the sum below: 2 parcels and -1 pallets would add up to 1 and pass. With
    // negatives gone, a sum of 0 can only mean that all three counts are 0.
    if (n.colete < 0 || n.plicuri < 0 || *paleti < 0)
        return QStringLiteral("Numarul de colete, plicuri si paleti nu poate fi negativ");
    if (n.colete + n.plicuri + *paleti == 0)
        return QStringLiteral("Trebuie trimis cel putin un colet, un plic sau un palet");
    if (*volum < 0) return QStringLiteral("Volumul nu poate fi negativ");
    if (n.declarata.sign() < 0) return QStringLiteral("Valoarea declarata nu poate fi negativa");
    if (n.ramburs.sign() < 0) return QStringLiteral("Valoarea ramburs nu poate fi negativa");
    // The code lists are compared exactly, without trimming or change of case, so "ndd" is
    // refused; issueJson sends these texts unchanged.
    if (!QStringList{QStringLiteral("NDD"), QStringLiteral("SDD")}.contains(s.serviceType))
        return QStringLiteral("TipLivrare trebuie sa fie NDD sau SDD");
    if (!QStringList{QStringLiteral("EXP"), QStringLiteral("DEST")}.contains(s.payer))
        return QStringLiteral("Platitor trebuie sa fie EXP sau DEST");
    if (!QStringList{QStringLiteral("CASH"), QStringLiteral("CONT"), QStringLiteral("BO"), QStringLiteral("CEC"),
                     QStringLiteral("BOCEC")}
             .contains(s.codType))
        return QStringLiteral("ModPlataLaLivrare trebuie sa fie CASH, CONT, BO, CEC sau BOCEC");
    // The null QString in the list also matches an empty one, since Qt compares the two as equal.
    if (!QStringList{QString(), QStringLiteral("RDOC"), QStringLiteral("SAT"), QStringLiteral("MON"),
                     QStringLiteral("OFFICE")}
             .contains(s.specialConditions))
        return QStringLiteral("ConditiiSpeciale trebuie sa fie goala sau RDOC, SAT, MON, OFFICE");
    if (const QString r = nameTooLong(s.recipient, s.contactPerson); !r.isEmpty()) return r;
    if (s.phone.trimmed().isEmpty()) return QStringLiteral("Trebuie completat numarul de telefon");
    if (s.address.trimmed().isEmpty()) return QStringLiteral("Trebuie completata adresa destinatarului");
    return {};
}

QByteArray NemoExpresClient::issueJson(const NemoShipment& s) {
    // Rewrites a count in plain form, so " 03 " travels as "3". Unreadable text would become 0,
    // which is why refusal has to run first.
    const auto whole = [](const QString& t) { return QString::number(t.trimmed().toInt()); };
    const auto money = [](const QString& t) { return amountText(amount(t).value_or(Decimal())); };
    // A list of pairs and not a QJsonObject, which would sort the members by name. Blank values
    // stay in as empty texts, so the set of members does not vary with the input.
    const QList<QPair<const char*, QString>> members = {{"recipient", s.recipient},
                                                        {"contact_person", s.contactPerson},
                                                        {"postal_code", postalCodeText(s.postalCode)},
                                                        {"address", s.address},
                                                        {"phone", s.phone},
                                                        {"email", s.email},
                                                        {"service_type", s.serviceType},
                                                        {"envelope_nr", whole(s.envelopeNr)},
                                                        {"package_nr", whole(s.packageNr)},
                                                        {"pallet_nr", whole(s.palletNr)},
                                                        {"weight", whole(s.weight)},
                                                        {"volume", whole(s.volume)},
                                                        {"payer", s.payer},
                                                        {"cash_on_delivery_type", s.codType},
                                                        {"cash_on_delivery", money(s.cashOnDelivery)},
                                                        {"bank", s.bank},
                                                        {"iban", s.iban},
                                                        {"declared_value", money(s.declaredValue)},
                                                        {"content", s.content},
                                                        {"special_conditions", s.specialConditions},
                                                        {"observations", s.observations},
                                                        {"extra_1", s.extra1},
                                                        {"extra_2", s.extra2}};
    QByteArray out = "[{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        // Names are written unescaped, which holds as long as they are plain ASCII literals;
        // values go through jsonString because they are typed text.
        out += '"' + QByteArray(members[i].first) + "\":" + jsonString(members[i].second);
    }
    return out + "}]";
}

// Shared by remove and status; AWB 123 gives [{"awb":"123"}].
QByteArray NemoExpresClient::awbJson(const QString& awb) { return "[{\"awb\":" + jsonString(awb) + "}]"; }

QByteArray NemoExpresClient::form(const QByteArray& json) {
    // Encoding the whole JSON keeps an ampersand, plus or equals sign in a value from being read
    // as form syntax.
    return "data=" + QUrl::toPercentEncoding(QString::fromUtf8(json));
}

// Only composes the address and sends nothing. The access key is not part of it.
QUrl NemoExpresClient::labelUrl(const CourierAccount& a, const QString& awb) {
    return QUrl(a.base() + QStringLiteral("/label.php?code=") + QString::fromLatin1(QUrl::toPercentEncoding(awb)) +
                QStringLiteral("&awb-only=true&output=pdf"));
}

CourierOutcome NemoExpresClient::readIssue(const QByteArray& reply) {
    const QJsonObject o = objectOf(reply);
    CourierOutcome out;
    const QJsonValue isError = o.value(QStringLiteral("isError"));
    const QString messages = jsonText(o.value(QStringLiteral("messages")));
    // A missing or non-boolean isError is no clear answer either way, so the reply itself is
    // quoted, up to 300 bytes.
    if (!isError.isBool()) {
        out.message = QStringLiteral("Raspuns neasteptat de la NemoExpres: ") + QString::fromUtf8(reply.left(300));
    } else if (isError.toBool() || !o.value(QStringLiteral("results")).isArray()) {
        out.message = QStringLiteral("Eroare de la Nemo: ") + messages;
    } else {
        const QJsonValue awb = firstOf(o.value(QStringLiteral("results"))).toObject().value(QStringLiteral("awb"));
        // A numeric AWB goes through qint64 because a double printed by QString::number keeps six
        // significant digits: 1234567 would become 1.23457e+06.
        out.awb = awb.isDouble() ? QString::number(qint64(awb.toDouble())) : awb.toString().trimmed();
        out.ok = !out.awb.isEmpty();
        // A reply that claims success but carries no AWB is still a failure, explained by whatever
        // messages it holds.
        if (!out.ok) out.message = QStringLiteral("Eroare de la Nemo: ") + messages;
    }
    return out;
}

CourierOutcome NemoExpresClient::readDelete(const QByteArray& reply) {
    const QJsonObject o = objectOf(reply);
    CourierOutcome out;
    // Success is told by the second member as the reply text orders it, so it is read from the raw
    // bytes; the parsed object has lost that order.
    if (memberName(reply, 1) != QLatin1String("data")) {
        out.message = QStringLiteral("Mesaj de eroare=") + jsonText(firstOf(o.value(QStringLiteral("messages"))));
        return out;
    }
    out.ok = true;
    // A missing status does not undo ok; the detail then reads null.
    out.detail = jsonText(firstOf(o.value(QStringLiteral("data"))).toObject().value(QStringLiteral("status")));
    return out;
}

CourierOutcome NemoExpresClient::readStatus(const QByteArray& reply) {
    const QJsonObject o = objectOf(reply);
    CourierOutcome out;
    const QJsonArray data = o.value(QStringLiteral("data")).toArray();
    // A missing, empty or non-array data member all arrive here as an empty array, and the full
    // reply goes into the message.
    if (data.isEmpty()) {
        out.message = QStringLiteral("Eroare continut Mesaj status NemoExpres: ") + QString::fromUtf8(reply);
        return out;
    }
    out.ok = true;
    // One AWB was asked for, so only the first entry is read.
    out.detail = jsonText(data.at(0).toObject().value(QStringLiteral("status")));
    out.tariff = jsonText(data.at(0).toObject().value(QStringLiteral("date")));
    return out;
}

void NemoExpresClient::issue(const CourierAccount& a, const NemoShipment& s, Done done) {
    // Values that fail the check are answered through refuse and no post is made.
    if (const QString r = refusal(s); !r.isEmpty()) return refuse(r, done);
    request(
        a.base(), "POST", QStringLiteral("/newawb.php?key=") + keyOf(a), form(issueJson(s)),
        "application/x-www-form-urlencoded", {}, [](const WebServiceReply& r) { return readIssue(r.body); }, done);
}

// The AWB is not checked here. The reader is static, so the lambda captures nothing of the client.
void NemoExpresClient::remove(const CourierAccount& a, const QString& awb, Done done) {
    request(
        a.base(), "POST", QStringLiteral("/deleteawb.php?key=") + keyOf(a), form(awbJson(awb)),
        "application/x-www-form-urlencoded", {}, [](const WebServiceReply& r) { return readDelete(r.body); }, done);
}

void NemoExpresClient::status(const CourierAccount& a, const QString& awb, Done done) {
    request(
        a.base(), "POST", QStringLiteral("/statusawb/") + keyOf(a), form(awbJson(awb)),
        "application/x-www-form-urlencoded", {}, [](const WebServiceReply& r) { return readStatus(r.body); }, done);
}

} // namespace qir
