/*
 * Sends a financial document, with the invoices it settles, to the Vexa SOAP service and records
 * the outcome in the database. docFinUpdInsVexa() reads the document, decides whether and in which
 * direction it goes, fills the member fields and hands one or two sendings to send(), which calls
 * the client and passes each response to record(). The client's hooks log the request before it
 * leaves and hold the answer until record() logs it. These fields are shared by all the steps, so
 * one object handles one document at a time. An empty result means accepted or nothing to send;
 * otherwise it holds the failure texts.
 */
#include "integrations/BackOffice.h"
#include "integrations/ServicePassword.h"
#include "core/Connection.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace qir {

namespace {

// kService selects the settings row and the password, while kVexa is the operator value that marks
// documents of the back office. The queries below spell that value out themselves, so a change
// must be made in both places.
const QString kService = QStringLiteral("VexaImportDocFin");
const QString kVexa = QStringLiteral("Vexa");

// Only the presence of a password is read here; webServicePassword() gets that flag and supplies
// the password itself.
const QString kServiceRow = QStringLiteral(
    "select wsdl_address, user_name, passw is not null as are_parola from web_service where web_service = :ws");
// The financial document and its partner as the back office reads them.
const QString kDocument = QStringLiteral(R"(
select d.tip_doc as doc_type, nullif(regexp_replace(d.nr_doc, '[^0-9]', '', 'g'), '')::bigint as doc_number,
       d.data_doc as doc_date, d.moneda as currency, d.val_mon as value, d.cont_banca_eu as bank_account_doc_info,
       d.reprezentind as explanation,
       case when p.da_nu_persoana_juridica then 'legalEntity' else 'individual' end as client_type,
       case when p.da_nu_persoana_juridica then null else replace(d.partener, '&', '-') end as last_name,
       case when p.da_nu_persoana_juridica then null else p.cod_cci end as pnc,
       case when p.da_nu_persoana_juridica then replace(d.partener, '&', '-') end as company,
       p.adresa as address, p.cod_postal_adresa as zip_code,
       case when p.da_nu_persoana_juridica then p.cod_cci end as fiscal_code,
       case when p.da_nu_persoana_juridica
                 and coalesce(p.reg_comert_jud, '') || coalesce(p.reg_comert_nr, '') || coalesce(p.reg_comert_data::text, '') <> ''
            then coalesce(p.reg_comert_jud, '') || '/' || coalesce(p.reg_comert_nr, '') || '/' || coalesce(p.reg_comert_data::text, '')
       end as reg_no,
       d.cont_banca as bank_account_client_info, d.doc_id_ext as vexa_id, d.operator
  from doc d
  left join partener p on p.partener = d.partener
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
// The settlements of the document on invoices of the back office.
const QString kLinks = QStringLiteral(R"(
select c.nr_doc as nr_doc_com, c.data_doc as data_doc_com, c.data_scadenta, f.val_com as val_mon, c.moneda,
       c.tip_doc as tip_doc_com, c.doc_id_ext
  from doc_fin f
  join doc c on c.data_doc = f.data_doc_com and c.tip_doc = f.tip_doc_com and c.nr_doc = f.nr_doc_com
  join doc fin on fin.data_doc = f.data_doc_fin and fin.tip_doc = f.tip_doc_fin and fin.nr_doc = f.nr_doc_fin
 where f.data_doc_fin = :d and f.tip_doc_fin = :t and f.nr_doc_fin = :n
   and c.operator = 'Vexa' and fin.operator is distinct from 'Vexa'
 order by c.data_doc, c.tip_doc, c.nr_doc)");
// Its settlements on documents of other origin.
const QString kOtherLinks = QStringLiteral(R"(
select count(*)
  from doc_fin f
  join doc c on c.data_doc = f.data_doc_com and c.tip_doc = f.tip_doc_com and c.nr_doc = f.nr_doc_com
  join doc fin on fin.data_doc = f.data_doc_fin and fin.tip_doc = f.tip_doc_fin and fin.nr_doc = f.nr_doc_fin
 where f.data_doc_fin = :d and f.tip_doc_fin = :t and f.nr_doc_fin = :n
   and c.operator is distinct from 'Vexa' and fin.operator is distinct from 'Vexa')");
// web_service_err is empty for an accepted sending and holds the service's message or the
// transport error otherwise.
const QString kRecord =
    QStringLiteral("insert into doc_web_service (data_doc, tip_doc, nr_doc, web_service, metoda, web_service_err) "
                   "values (:d, :t, :n, 'Vexa', :metoda, :err)");
const QString kLog =
    QStringLiteral("select o_genereaza_log_vexa(:pData_Doc, :pTip_Doc, :pNr_Doc, :pTip_Cerere, :pCerere)");

QIR_SQL_STATEMENT("integrations", "vexa/serviceRow", kServiceRow)
QIR_SQL_STATEMENT("integrations", "vexa/dsDoc", kDocument)
QIR_SQL_STATEMENT("integrations", "vexa/dsDocFin", kLinks)
QIR_SQL_STATEMENT("integrations", "vexa/dsDocFin1", kOtherLinks)
QIR_SQL_STATEMENT("integrations", "vexa/dsDocWebService", kRecord)
QIR_SQL_STATEMENT("integrations", "vexa/oGenereazaLogVexa", kLog)

// the kinds the back office knows
const QStringList kKinds = {QStringLiteral("Ch_INC"), QStringLiteral("OP_INC"),  QStringLiteral("CardINC"),
                            QStringLiteral("BO_INC"), QStringLiteral("CEC_INC"), QStringLiteral("Ch_PL"),
                            QStringLiteral("OP_PL"),  QStringLiteral("CardPL"),  QStringLiteral("BO_PL"),
                            QStringLiteral("CEC_PL"), QStringLiteral("PVComp"),  QStringLiteral("DI_Casa"),
                            QStringLiteral("DP_Casa")};

// Only the exact spelling "Lei" becomes RON; other currencies are just put in capitals, so "Eur"
// gives EUR.
QString currencyCode(const QString& moneda) {
    return moneda == QLatin1String("Lei") ? QStringLiteral("RON") : moneda.toUpper();
}

// The table is chosen by the direction in which the document is sent, which can differ from the
// direction its kind suggests. A kind without an entry for that direction gives an empty text,
// apart from the payment orders handled below.
QString docTypeOf(const QString& kind, bool receipt, bool negative) {
    static const QHash<QString, QString> receipts = {{"Ch_INC", "receipt"},     {"OP_INC", "paymentOrder"},
                                                     {"CardINC", "creditCard"}, {"BO_INC", "promissoryNote"},
                                                     {"CEC_INC", "cheque"},     {"PVComp", "tradeExchange"}};
    static const QHash<QString, QString> payments = {{"Ch_PL", "receipt"},
                                                     {"OP_PL", "paymentOrder"},
                                                     {"CardPL", "creditCard"},
                                                     {"BO_PL", "promissoryNote"},
                                                     {"CEC_PL", "cheque"}};
    const QString t = (receipt ? receipts : payments).value(kind);
    if (!t.isEmpty()) return t;
    // A payment order sent against its own direction is missing from the chosen table: OP_INC
    // settling a supplier invoice goes out as a payment, and OP_PL settling a customer invoice as
    // a receipt. Both are still payment orders.
    if (negative && ((receipt && kind == QLatin1String("OP_PL")) || (!receipt && kind == QLatin1String("OP_INC"))))
        return QStringLiteral("paymentOrder");
    return {};
}

void text(QXmlStreamWriter& w, const char* name, const QString& v) { w.writeTextElement(QString::fromLatin1(name), v); }
// An invalid date still writes its element, only empty, so the sequence of elements stays the
// same. A valid one is written as 2026-03-05.
void date(QXmlStreamWriter& w, const char* name, const QDate& v) {
    text(w, name, v.isValid() ? v.toString(Qt::ISODate) : QString());
}

// Receipts and payments share this writer and differ only in the two element names. An empty list
// still writes the outer element.
void writeInvoices(QXmlStreamWriter& w, const char* array, const char* item, const QList<vexa::clInvoice>& invoices) {
    w.writeStartElement(QString::fromLatin1(array));
    for (const vexa::clInvoice& i : invoices) {
        w.writeStartElement(QString::fromLatin1(item));
        text(w, "vexaId", QString::number(i.vexaId));
        text(w, "number", i.number);
        date(w, "date", i.date);
        date(w, "dueDate", i.dueDate);
        text(w, "totalValue", i.totalValue.toString());
        text(w, "currency", i.currency);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The document block of an insert (a receipt's number is followed by its series).
template <class D>
void writeDocInfo(QXmlStreamWriter& w, const char* element, const D& d, const QString& number,
                  const QString* series = nullptr) {
    // The number arrives as text because the two document types hold it differently, as a number
    // for receipts and as text for payments. A null series leaves the element out, while an empty
    // one writes an empty element.
    w.writeStartElement(QString::fromLatin1(element));
    text(w, "documentId", d.documentId);
    text(w, "docType", d.docType);
    text(w, "docNumber", number);
    if (series) text(w, "docSeries", *series);
    date(w, "docDate", d.docDate);
    text(w, "currency", d.currency);
    text(w, "value", d.value.toString());
    text(w, "bankAccount", d.bankAccount);
    text(w, "explanations", d.explanations);
    text(w, "comments", d.comments);
    w.writeEndElement();
}

using Fields = QList<std::pair<const char*, const QString*>>;

// What a client and a supplier both tell of themselves, in order.
template <class P>
Fields partyFields(const P& p) {
    // The list holds pointers into p, not copies, so p must outlive it. The callers write the
    // block while the party is still in scope.
    return {{"alias", &p.alias},           {"company", &p.company}, {"prefix", &p.prefix},
            {"suffix", &p.suffix},         {"address", &p.address}, {"zipCode", &p.zipCode},
            {"fiscalCode", &p.fiscalCode}, {"regNo", &p.regNo},     {"bankAccount", &p.bankAccount}};
}

// A block of text elements, in order.
void writeBlock(QXmlStreamWriter& w, const char* element, const Fields& fields) {
    w.writeStartElement(QString::fromLatin1(element));
    for (const auto& [n, v] : fields) text(w, n, *v);
    w.writeEndElement();
}

// masked() looks for the password element exactly as it is written here, without prefix or
// attributes. Changing its name or form would let the password into the request log.
void writeAuth(QXmlStreamWriter& w, const vexa::auth& a) {
    w.writeStartElement(QStringLiteral("auth"));
    text(w, "username", a.username);
    text(w, "password", a.password);
    w.writeEndElement();
}

// The request as it is kept: the account's password masked.
QByteArray masked(const QByteArray& request) {
    // Latin-1 maps each byte to one character and back, so everything but the password survives
    // unchanged. The pattern can stop at the first "<" because the XML writer escapes that
    // character inside a password.
    QString s = QString::fromLatin1(request);
    static const QRegularExpression password(QStringLiteral("<password>[^<]*</password>"));
    s.replace(password, QStringLiteral("<password>********</password>"));
    return s.toLatin1();
}

QString asText(const QByteArray& message) {
    // The encoding is looked for only in the first 100 bytes, where the XML declaration stands.
    // Anything not declared as ISO-8859-1 in one of these two spellings is read as UTF-8.
    const bool latin1 = message.left(100).contains("ISO-8859-1") || message.left(100).contains("iso-8859-1");
    return latin1 ? QString::fromLatin1(message) : QString::fromUtf8(message);
}

} // namespace

namespace vexa {
QString escapeCompany(const QString& s) {
    QString out = s;
    // The ampersand must be replaced first. Done last, it would also hit the entities made by the
    // other steps: "A<B" would end as "A&amp;lt;B" instead of "A&lt;B".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}
} // namespace vexa

// ----------------------------------------------------------------- the client

VexaImportClient::VexaImportClient() : m_channel(QStringLiteral("Vexa")) {}

QByteArray VexaImportClient::envelope(const QString& operation, const std::function<void(QXmlStreamWriter&)>& params) {
    return soapEnvelope(SoapVersion::V11, "ISO-8859-1", [&](QXmlStreamWriter& w) {
        // Declared just before the operation element so that it takes the prefix ns1; otherwise
        // the writer would invent a prefix. The parameters are written without a namespace, inside
        // the operation element.
        w.writeNamespace(QString::fromLatin1(kVexaNamespace), QStringLiteral("ns1"));
        w.writeStartElement(QString::fromLatin1(kVexaNamespace), operation);
        params(w);
        w.writeEndElement();
    });
}

// Common path of the four operations. A transport failure or an answer without an error code comes
// out as an exception; a refusal by the service is a normal response with its code and message.
vexa::response VexaImportClient::call(const QString& operation, const QByteArray& env) {
    if (onRequest) onRequest(env);
    const QByteArray answer = m_channel.post(SoapVersion::V11, env, "ISO-8859-1",
                                             QString::fromLatin1(kVexaNamespace) + QLatin1Char('#') + operation);
    // Handed over before parsing, so an answer that cannot be understood is still available for
    // the log.
    if (onResponse) onResponse(answer);
    const SoapNode content = soapBodyContent(SoapVersion::V11, answer, QStringLiteral("Vexa"));
    const SoapNode* code = content.find(QStringLiteral("errorCode"));
    if (!code)
        throw SoapError(SoapError::Kind::Answer,
                        QStringLiteral("Raspunsul serviciului Vexa la %1 nu are cod de eroare.").arg(operation));
    const SoapNode* message = content.find(QStringLiteral("message"));
    // The code is trimmed because record() compares it with "0" exactly, and line breaks around it
    // would turn an acceptance into a failure. A missing message is tolerated and becomes an empty
    // text.
    return {code->text.trimmed(), message ? message->text : QString()};
}

vexa::response VexaImportClient::docIncasareInsert(const vexa::auth& a, const vexa::incDocInfo& d,
                                                   const vexa::clientInfo& c, const QList<vexa::clInvoice>& invoices) {
    return call(QStringLiteral("docIncasareInsert"),
                envelope(QStringLiteral("docIncasareInsert"), [&](QXmlStreamWriter& w) {
                    writeAuth(w, a);
                    writeDocInfo(w, "incDocInfo", d, QString::number(d.docNumber), &d.docSeries);
                    // The fields only a client has come first, then the ones shared with
                    // suppliers; the list order is the element order.
                    writeBlock(w, "clientInfo",
                               Fields{{"clientType", &c.clientType},
                                      {"firstName", &c.firstName},
                                      {"lastName", &c.lastName},
                                      {"PNC", &c.PNC}} +
                                   partyFields(c));
                    writeInvoices(w, "clInvoices", "clInvoice", invoices);
                }));
}

vexa::response VexaImportClient::docPlataInsert(const vexa::auth& a, const vexa::plDocInfo& d,
                                                const vexa::supplierInfo& s, const QList<vexa::fnInvoice>& invoices) {
    return call(QStringLiteral("docPlataInsert"), envelope(QStringLiteral("docPlataInsert"), [&](QXmlStreamWriter& w) {
                    writeAuth(w, a);
                    // A payment's number is already text and no series is passed, so docSeries
                    // does not appear in this block.
                    writeDocInfo(w, "plDocInfo", d, d.docNumber);
                    writeBlock(w, "supplierInfo", partyFields(s));
                    writeInvoices(w, "fnInvoices", "fnInvoice", invoices);
                }));
}

// The service is told only the document's id, so the id must be built exactly as it was for the
// insert; send() uses the same text for both.
vexa::response VexaImportClient::cancel(const QString& operation, const vexa::auth& a, const QString& documentId) {
    return call(operation, envelope(operation, [&](QXmlStreamWriter& w) {
                    writeAuth(w, a);
                    text(w, "documentId", documentId);
                }));
}

vexa::response VexaImportClient::docIncasareCancel(const vexa::auth& a, const QString& documentId) {
    return cancel(QStringLiteral("docIncasareCancel"), a, documentId);
}

vexa::response VexaImportClient::docPlataCancel(const vexa::auth& a, const QString& documentId) {
    return cancel(QStringLiteral("docPlataCancel"), a, documentId);
}

// ----------------------------------------------------------------- the export

BackOfficeExport::BackOfficeExport(Connection& c) : m_c(c) {
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("QIR_VEXA_TIMEOUT", &ok);
    // QIR_VEXA_TIMEOUT is in seconds: 45 gives 45000 ms. Unset, not a number, zero or negative
    // falls back to 30 seconds.
    m_client.channel().setTimeoutMs(ok && s > 0 ? s * 1000 : 30000);
    const QString caFile = qEnvironmentVariable("QIR_WEB_CA_FILE").trimmed();
    if (!caFile.isEmpty()) m_client.channel().addCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    // the request is kept before it leaves, whatever happens next
    m_client.onRequest = [this](const QByteArray& request) {
        // Forgets the previous answer, so that a call which fails before any answer arrives does
        // not get the answer of an earlier one logged as its own.
        m_lastResponse.clear();
        logExchange(QStringLiteral("C"), masked(request));
    };
    // Only kept here; record() writes it to the log. Both hooks capture this object's address, so
    // the object must stay where it is while its client is in use.
    m_client.onResponse = [this](const QByteArray& response) { m_lastResponse = response; };
}

// Files the message under m_key, which docFinUpdInsVexa() must therefore set before the first call
// to the client. Kind "C" is a request and "R" an answer.
void BackOfficeExport::logExchange(const QString& kind, const QByteArray& message) {
    m_c.exec(kLog, {{QStringLiteral("pData_Doc"), m_key.dataDoc},
                    {QStringLiteral("pTip_Doc"), m_key.tipDoc},
                    {QStringLiteral("pNr_Doc"), m_key.nrDoc},
                    {QStringLiteral("pTip_Cerere"), kind},
                    {QStringLiteral("pCerere"), asText(message)}});
}

// Checks come first, from the cheapest to the most specific, and a document refused by them
// returns its text without any request or row in doc_web_service. The two texts starting with
// "Web_Service err(QIR)" come from here and not from the service.
QString BackOfficeExport::docFinUpdInsVexa(const DocumentKey& k) {
    const Result service = m_c.exec(kServiceRow, {{QStringLiteral("ws"), kService}});
    if (service.rowCount() == 0) return {}; // the export is not configured
    m_key = k;
    const Params key = keyParams(k, kShortDocKeyNames);
    const QString where = QStringLiteral("data_doc=%1 tip_doc=%2 nr_doc=%3")
                              .arg(k.dataDoc.toString(QStringLiteral("dd.MM.yyyy")), k.tipDoc, k.nrDoc);
    const Result doc = m_c.exec(kDocument, key);
    if (doc.rowCount() == 0)
        return QStringLiteral("Web_Service err(QIR): ") + where + QStringLiteral(" inexistent in doc");
    auto v = [&](const char* f) { return doc.value(0, QString::fromLatin1(f)); };
    if (v("operator").asString() == kVexa) return {}; // it came from the back office
    const Result links = m_c.exec(kLinks, key);
    // A document that settles only documents of other origin does not concern the back office. One
    // with no settlements at all goes on, and ends as cancel requests in send().
    if (links.rowCount() == 0 && m_c.scalar(kOtherLinks, key).asInt64() > 0) return {};
    m_docType = v("doc_type").asString();
    if (!kKinds.contains(m_docType))
        return QStringLiteral("Web_Service err(QIR): ") + where +
               QStringLiteral(" nu se poate face conversia la tipul de document din serviciul WEB");

    m_user = service.value(0, QStringLiteral("user_name")).asString();
    m_password = webServicePassword(m_c, kService, service.value(0, QStringLiteral("are_parola")).asBool());
    m_client.channel().setAddress(service.value(0, QStringLiteral("wsdl_address")).asString());
    // The query keeps only the digits of the number, so "OP 12-3" is sent as 123. The full number
    // stays in m_key and goes into the document id.
    m_docNumber = v("doc_number").asInt64();
    m_docDate = v("doc_date").asDate();
    m_currency = v("currency").asString();
    m_value = v("value").asDecimal();
    m_bank = v("bank_account_doc_info").asString();
    m_explanation = v("explanation").asString();
    m_clientType = v("client_type").asString();
    m_lastName = v("last_name").asString();
    m_pnc = v("pnc").asString();
    m_company = v("company").asString();
    m_address = v("address").asString();
    m_zip = v("zip_code").asString();
    m_fiscal = v("fiscal_code").asString();
    m_regNo = v("reg_no").asString();
    m_clientBank = v("bank_account_client_info").asString();

    QList<Link> all, positive, negative;
    Decimal valPozitiv, valNegativ;
    for (int i = 0; i < links.rowCount(); ++i) {
        auto l = [&](const char* f) { return links.value(i, QString::fromLatin1(f)); };
        const Link link{l("nr_doc_com").asString(), l("tip_doc_com").asString(), l("moneda").asString(),
                        l("data_doc_com").asDate(), l("data_scadenta").asDate(), l("val_mon").asDecimal(),
                        l("doc_id_ext").asInt64()};
        all << link;
        // A zero settlement counts as positive. Settlements of 100, 0 and -30 give a positive
        // group worth 100 with two links and a negative group worth -30 with one.
        if (link.valMon >= Decimal()) {
            positive << link;
            valPozitiv += link.valMon;
        } else {
            negative << link;
            valNegativ += link.valMon;
        }
    }
    // The first link alone decides the direction for the whole document. The query sorts by date,
    // type and number, so it is the earliest invoice and the choice is the same on each run.
    const QString tipDocCom = all.isEmpty() ? QString() : all.first().tipDocCom;
    bool receipt = false, neg = false;
    if (m_docType.contains(QLatin1String("INC")) || m_docType.contains(QLatin1String("PVC"))) {
        // An incoming document normally settles customer invoices (FactCI). If it settles another
        // type it is sent as a payment with the signs turned: OP_INC of 500 on a FactFI goes to
        // docPlataInsert with the value -500.
        neg = tipDocCom != QLatin1String("FactCI");
        receipt = !neg;
    } else if (m_docType.contains(QLatin1String("PL"))) {
        // The mirror case: an outgoing document on anything but a supplier invoice (FactFI) is
        // sent as a receipt with the signs turned.
        neg = tipDocCom != QLatin1String("FactFI");
        receipt = neg;
    } else {
        return {}; // a cash register entry: nothing is sent
    }
    QList<Sending> sendings;
    // True when exactly one group has links. The document then goes out whole, with its own value
    // rather than the sum of its settlements.
    if (positive.isEmpty() != negative.isEmpty()) {
        sendings << Sending{m_value, all, false};
    } else {
        // Reached when both groups have links or neither has. With both, each group is sent as a
        // separate document worth its own sum. With neither, the two sendings have no links and
        // become two cancels, one for each id a split document would have used.
        sendings << Sending{valPozitiv, positive, false} << Sending{valNegativ, negative, true};
    }
    return send(receipt, neg, sendings);
}

QString BackOfficeExport::send(bool receipt, bool negative, const QList<Sending>& sendings) {
    const vexa::auth a{m_user, m_password};
    // Applied to the document's value and to each invoice's value alike, so the two keep the same
    // relation when the direction is turned.
    const Decimal sign = negative ? Decimal::parse(QStringLiteral("-1")) : Decimal::parse(QStringLiteral("1"));
    // The month is padded and the day is not: document 17 of type OP_PL dated 5 March 2026 gets
    // "2026-03-5OP_PL17". The service knows documents by this text, so another format would no
    // longer match those already sent.
    const QString baseId = QStringLiteral("%1-%2-%3%4%5")
                               .arg(m_docDate.year())
                               .arg(m_docDate.month(), 2, 10, QLatin1Char('0'))
                               .arg(m_docDate.day())
                               .arg(m_key.tipDoc, m_key.nrDoc);
    QStringList failures;
    for (const Sending& s : sendings) {
        // The negative group needs an id of its own, made by adding a zero: "2026-03-5OP_PL170"
        // beside "2026-03-5OP_PL17".
        const QString id = s.second ? baseId + QLatin1Char('0') : baseId;
        QList<vexa::clInvoice> invoices;
        for (const Link& l : s.links)
            invoices << vexa::clInvoice{l.docIdExt,     l.nrDocCom,      l.dataDocCom,
                                        l.dataScadenta, l.valMon * sign, currencyCode(l.moneda)};
        // the document and the party as either kind sends them
        const auto docInfo = [&](auto d, auto number) {
            // Works on a copy of an empty structure, generic because the type of the number
            // differs between receipts and payments. Fields not set here, such as the comments,
            // keep their defaults.
            d.documentId = id;
            d.docType = docTypeOf(m_docType, receipt, negative);
            d.docNumber = number;
            d.docDate = m_docDate;
            d.currency = currencyCode(m_currency);
            d.value = s.value * sign;
            d.bankAccount = m_bank;
            d.explanations = m_explanation;
            return d;
        };
        const auto party = [&](auto p) {
            // Only what clients and suppliers share is filled here; a receipt adds the client's
            // type, last name and PNC afterwards.
            p.company = vexa::escapeCompany(m_company);
            p.address = m_address;
            p.zipCode = m_zip;
            p.fiscalCode = m_fiscal;
            p.regNo = m_regNo;
            p.bankAccount = m_clientBank;
            return p;
        };
        vexa::response r;
        try {
            // With no invoices left to settle the document is withdrawn by its id instead of being
            // inserted.
            if (s.links.isEmpty()) {
                r = receipt ? m_client.docIncasareCancel(a, id) : m_client.docPlataCancel(a, id);
            } else if (receipt) {
                vexa::clientInfo c = party(vexa::clientInfo{});
                // The query fills either the company or the last name and PNC, depending on the
                // client type, so the unused ones go out empty.
                c.clientType = m_clientType;
                c.lastName = m_lastName;
                c.PNC = m_pnc;
                // The second document's number also gets a zero at the end, here by
                // multiplication: 123 becomes 1230.
                r = m_client.docIncasareInsert(
                    a, docInfo(vexa::incDocInfo{}, s.second ? m_docNumber * 10 : m_docNumber), c, invoices);
            } else {
                // The number is text for payments, so the zero is appended, with the same result
                // as for receipts: 123 becomes "1230".
                const QString number = QString::number(m_docNumber) + (s.second ? QStringLiteral("0") : QString());
                r = m_client.docPlataInsert(a, docInfo(vexa::plDocInfo{}, number), party(vexa::supplierInfo{}),
                                            invoices);
            }
        } catch (const SoapError& e) {
            // A transport or answer error is treated like a refusal: it is recorded with its text
            // and the next sending still goes out. The code only has to differ from "0". Other
            // exceptions, such as database errors, end the export.
            r = {QStringLiteral("99"), e.text()};
        }
        const QString failure = record(receipt, r);
        if (!failure.isEmpty()) failures << failure;
    }
    return failures.join(QLatin1Char('\n'));
}

// Returns the text it stored, which send() collects; an empty one counts as no failure. Only the
// code "0" is an acceptance, and the message of an accepted sending is dropped.
QString BackOfficeExport::record(bool receipt, const vexa::response& r) {
    const bool accepted = r.errorCode == QLatin1String("0");
    const QString err = accepted ? QString() : r.message_;
    // The answer's log entry and the result row are committed together, so an error between them
    // leaves neither. The request was logged earlier, before the call, and is not part of this
    // step.
    Transaction t(m_c);
    if (!m_lastResponse.isEmpty()) logExchange(QStringLiteral("R"), m_lastResponse);
    // Emptied once logged, so the same answer cannot be written again for the next sending.
    m_lastResponse.clear();
    m_c.exec(kRecord, keyParams(m_key, kShortDocKeyNames)
                          .set(QStringLiteral("metoda"),
                               receipt ? QStringLiteral("docIncasareInsert") : QStringLiteral("docPlataInsert"))
                          .set(QStringLiteral("err"), err));
    t.commit();
    return err;
}

} // namespace qir
