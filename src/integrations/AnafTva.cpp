/*
 * Asks the tax authority's register about a company by its fiscal code and turns the JSON answer
 * into a fixed list of "name:value" lines. A typed code is reduced to digits and checked, put into
 * a request by cerereAnaf and posted; the answer then goes back raw (verifAnaf, raspuns) or as
 * lines (verificareAnaf through liniiAnaf). splitTvaAplicat reads those lines by position, so
 * their order binds the two. Errors are WebServiceError until the form turns them into UserError.
 */
#include "integrations/AnafTva.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace qir {

// Keeps the ASCII digits and drops the rest, so "RO 12-4" gives "124" and a text without digits
// gives an empty string.
QString cuiCifre(const QString& typed) {
    QString out;
    for (QChar c : typed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) out += c;
    return out;
}

bool cuiCifraControlOk(const QString& d) {
    // 2 to 10 digits leave 1 to 9 before the control digit, which keeps the index into the 9-digit
    // key within range.
    if (d.size() < 2 || d.size() > 10 || d[0] == QLatin1Char('0')) return false;
    for (QChar c : d)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    static const char key[] = "753217532";
    const int n = int(d.size()) - 1;
    int s = 0;
    // The key is aligned to the right: for 124, n is 2 and the weights are the last two, 3 and 2,
    // so s = 1 x 3 + 2 x 2 = 7.
    for (int i = 0; i < n; ++i) s += d[i].digitValue() * (key[9 - n + i] - '0');
    // For 124, 70 mod 11 is 4, the last digit, so the code holds. A remainder of 10 counts as 0:
    // 230 gives s = 12, 120 mod 11 = 10, hence 0.
    int c = (s * 10) % 11;
    if (c == 10) c = 0;
    return c == d[n].digitValue();
}

// Checks the length alone, after the reduction to digits; cuiDeVerificat adds the control digit.
// `routine` only labels the error text.
QString cuiDeTrimis(const QString& typed, const QString& routine) {
    const QString d = cuiCifre(typed);
    if (d.size() > 10)
        throw WebServiceError(WebServiceError::Kind::Refused,
                              QStringLiteral("(%1) - CIF-ul are mai mult de 10 cifre.").arg(routine));
    if (d.size() < 2)
        throw WebServiceError(WebServiceError::Kind::Refused,
                              QStringLiteral("(%1) - Nu exista CIF pentru verificare.").arg(routine));
    return d;
}

QString cuiDeVerificat(const QString& typed, const QString& routine) {
    const QString d = cuiDeTrimis(typed, routine);
    if (!cuiCifraControlOk(d))
        throw WebServiceError(WebServiceError::Kind::Refused,
                              QStringLiteral("(%1) - CIF-ul %2 nu este valid (cifra de control).").arg(routine, d));
    return d;
}

// The code goes in without quotes, as a JSON number, so the caller must pass digits only; JSON
// allows no leading zero either.
QByteArray cerereAnaf(const QString& digits, const QDate& data) {
    return "[{\"cui\":" + digits.toLatin1() + ", \"data\":\"" + data.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() +
           "\" }]";
}

// One item per code, all with the same date, and "[]" for an empty list. The codes are inserted as
// given, so they must already be plain digits.
QByteArray cerereLista(const QStringList& codes, const QDate& data) {
    QByteArrayList items;
    const QByteArray d = data.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    for (const QString& c : codes) items << "{\"cui\":" + c.toUtf8() + ",\"data\":\"" + d + "\"}";
    return "[" + items.join(',') + "]";
}

QString fncEliminaDiacritice(QString v) {
    // The pairs apply in order and the two-character ones must come before their first character
    // alone: U+00C5 U+009E becomes "S", but if U+00C5 were replaced first, a stray U+009E would
    // remain. Such pairs are UTF-8 bytes read as single characters; the later entries handle the
    // proper letters.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("\u00C5\u009E"), QStringLiteral("S")}, {QStringLiteral("\u00C5\u00A2"), QStringLiteral("T")},
        {QStringLiteral("\u00C5"), QStringLiteral("S")},       {QStringLiteral("\u00C8\u0098"), QStringLiteral("S")},
        {QStringLiteral("\u00C4"), QStringLiteral("A")},       {QStringLiteral("\u00C3"), QStringLiteral("I")},
        {QStringLiteral("\u00C8"), QStringLiteral("S")},       {QStringLiteral("\u0102"), QStringLiteral("A")},
        {QStringLiteral("\u00C2"), QStringLiteral("A")},       {QStringLiteral("\u00CE"), QStringLiteral("I")},
        {QStringLiteral("\u0162"), QStringLiteral("T")},       {QStringLiteral("\u0218"), QStringLiteral("S")},
        {QStringLiteral("\u015E"), QStringLiteral("S")},       {QStringLiteral("\u0219"), QStringLiteral("s")},
        {QStringLiteral("\u0103"), QStringLiteral("a")},       {QStringLiteral("\u021B"), QStringLiteral("t")},
        {QStringLiteral("\u00EE"), QStringLiteral("i")},       {QStringLiteral("\u00E2"), QStringLiteral("a")},
        {QStringLiteral("\u015F"), QStringLiteral("s")},       {QStringLiteral("\u021A"), QStringLiteral("T")},
        {QStringLiteral("\u0163"), QStringLiteral("t")}};
    for (const auto& [from, to] : table) v.replace(from, to);
    return v;
}

namespace {

QString valueText(const QJsonValue& v) {
    switch (v.type()) {
        case QJsonValue::String:
            return v.toString();
        case QJsonValue::Double: {
            const double d = v.toDouble();
            // Whole numbers are written through qint64, because the default format would turn
            // 12345678 into 1.23457e+07. Booleans, null and absent members give an empty text
            // through the default branch.
            return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d, 'g', 17);
        }
        default:
            return {};
    }
}

QJsonObject parseAnswer(const QByteArray& answer) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &err);
    // Valid JSON is not enough: an array at the top is refused too. The error text carries at most
    // the first 500 bytes of the answer.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("EROARE - Raspuns ANAF = ") + QString::fromUtf8(answer.left(500)));
    return doc.object();
}

// The members of a company found, flat or grouped by subject.
QJsonObject flatten(const QJsonObject& f) {
    // Starts from the members as they stand, then lifts those of each group to the top level, so
    // both layouts are read by the same names. An absent group adds nothing; a name met again
    // takes the value of the later group.
    QJsonObject g = f;
    for (const char* group : {"date_generale", "inregistrare_scop_Tva", "inregistrare_RTVAI", "stare_inactiv",
                              "inregistrare_SplitTVA", "adresa_sediu_social", "adresa_domiciliu_fiscal"}) {
        const QJsonObject o = f.value(QLatin1String(group)).toObject();
        for (auto it = o.begin(); it != o.end(); ++it) g.insert(it.key(), it.value());
    }
    return g;
}

} // namespace

QStringList liniiAnaf(const QByteArray& answer, QString* message) {
    const QJsonObject o = parseAnswer(answer);
    // Set before the test for an empty list, so the caller gets the service's message even when no
    // company was found.
    if (message) *message = valueText(o.value(QStringLiteral("message")));
    const QJsonArray found = o.value(QStringLiteral("found")).toArray();
    // One code is asked at a time, so only the first company found is read.
    if (found.isEmpty() || !found.first().isObject()) return {};
    const QJsonObject g = flatten(found.first().toObject());
    auto val = [&](const char* k) { return valueText(g.value(QLatin1String(k))); };
    auto flag = [&](const char* k) {
        // Only a JSON true gives "True"; false, null, an absent member or the text "true" give
        // "False".
        return QLatin1String(k) + QStringLiteral(":") +
               (g.value(QLatin1String(k)) == QJsonValue(true) ? QStringLiteral("True") : QStringLiteral("False"));
    };
    auto line = [&](const char* k) { return QLatin1String(k) + QStringLiteral(":") + val(k); };
    // The positions are a contract: splitTvaAplicat takes the start date from index 19 and the
    // status from index 21 of these 22 lines. A line added or moved here must be followed there.
    return {QStringLiteral("cui: ") + val("cui"),
            QStringLiteral("data: ") + val("data"),
            QStringLiteral("denumire: ") + fncEliminaDiacritice(val("denumire")),
            QStringLiteral("adresa: ") + fncEliminaDiacritice(val("adresa")),
            flag("scpTVA"),
            line("data_inceput_ScpTVA"),
            line("data_sfarsit_ScpTVA"),
            line("data_anul_imp_ScpTVA"),
            line("mesaj_ScpTVA"),
            line("dataInceputTvaInc"),
            line("dataSfarsitTvaInc"),
            line("dataActualizareTvaInc"),
            line("tipActTvaInc"),
            flag("statusTvaIncasare"),
            line("dataInactivare"),
            line("dataReactivare"),
            line("dataPublicare"),
            line("dataRadiere"),
            flag("statusInactivi"),
            line("dataInceputSplitTVA"),
            line("dataAnulareSplitTVA"),
            flag("statusSplitTVA")};
}

namespace {
QList<QSslCertificate>& anafCa() {
    static QList<QSslCertificate> certs;
    return certs;
}
} // namespace

// A client takes the list in its constructor, so certificates set later do not reach clients that
// already exist.
void setAnafCaCertificates(const QList<QSslCertificate>& certs) { anafCa() = certs; }

AnafTvaClient::AnafTvaClient() : m_http(QStringLiteral("ANAF"), defaultAddress(), "QIR_ANAF_URL", "QIR_ANAF_TIMEOUT") {
    m_http.addCaCertificates(anafCa());
}

QByteArray AnafTvaClient::verifAnaf(const QString& typed, const QDate& data) {
    return raspuns(cuiDeVerificat(typed), data);
}

// Does not check the code, so callers pass digits already prepared. Both the content type and the
// JSON form must be right; the body is then returned unchanged, not the parsed object.
QByteArray AnafTvaClient::raspuns(const QString& d, const QDate& data) {
    const WebServiceReply r = m_http.post(cerereAnaf(d, data), "application/json");
    if (r.contentType != "application/json")
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("EROARE - Raspuns ANAF = ") + QString::fromUtf8(r.body.left(500)));
    parseAnswer(r.body); // garbage is refused here, before the database sees it
    return r.body;
}

// Unlike raspuns it ignores the content type and words its error differently. A message other than
// SUCCESS is no exception here: the list is empty and the caller reads the reason from `message`.
QStringList AnafTvaClient::verificareAnaf(const QString& typed, QString* message, const QDate& data) {
    const QString d = cuiDeVerificat(typed, QStringLiteral("proc_VerificareANAF"));
    const QByteArray answer = m_http.post(cerereAnaf(d, data), "application/json").body;
    // whatever its content type, an answer that is not a JSON object is the error
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("Eroare=") + QString::fromUtf8(answer.left(500)));
    QString m;
    QStringList lines = liniiAnaf(answer, &m);
    if (message) *message = m;
    if (m != QLatin1String("SUCCESS")) return {};
    return lines;
}

QDate splitTvaAplicat(AnafTvaClient& client, const QString& codEu, const QDate& data) {
    QString message;
    const QStringList lines = client.verificareAnaf(codEu, &message, data);
    if (message != QLatin1String("SUCCESS"))
        throw WebServiceError(WebServiceError::Kind::Answer,
                              QStringLiteral("err.apel getMFinanteInformation=") + message);
    // Takes the text after the first colon, "statusSplitTVA:True" giving "True"; an index past the
    // end gives an empty text.
    const auto after = [&](int i) {
        const QString l = lines.value(i);
        return l.mid(l.indexOf(QLatin1Char(':')) + 1);
    };
    // The size test also covers a SUCCESS answer with no company in it, which is refused with the
    // same text.
    if (lines.size() < 22 || after(21).compare(QLatin1String("True"), Qt::CaseInsensitive) != 0)
        throw WebServiceError(WebServiceError::Kind::Answer, QStringLiteral("Nu sunteti firma aplicanta de SplitTVA!"));
    // the start date, read from its characters as the register writes it (yyyy-mm-dd)
    return QDate::fromString(after(19).trimmed(), QStringLiteral("yyyy-MM-dd"));
}

TfrmAnafTva::TfrmAnafTva() : Form(QStringLiteral("frmAnafTva")) {
    setWindowTitle(QStringLiteral("Registrul TVA ANAF"));
}

// The invoice side sees only UserError, with the text of the service error kept.
QDate TfrmAnafTva::splitVatStart(const QString& codCci) {
    try {
        return splitTvaAplicat(m_client, codCci);
    } catch (const WebServiceError& e) {
        throw UserError(e.text());
    }
}

QIR_REGISTER_WINDOW(TfrmAnafTva)

} // namespace qir
