/*
 * Answers questions about a repair sheet and issues or links its documents, mostly by handing the
 * sheet's three-part key to a query or a database function. Methods start from keyParams(sheet)
 * and add what their statement needs besides, so parameter names and placeholders have to change
 * together. Links between a sheet and its documents live in doc_creare, written by linkVoucher and
 * read by hasDocument, while the invoice of a single line is found through the base document
 * columns of doc. Only linesFromCertificate opens a transaction of its own.
 */
#include "production/service/RepairSheetService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// An article whose da_nu_operatie is null does not count as a material, since "not null" is null
// and the row drops out of the where clause.
const QString kHasMaterials =
    QStringLiteral("select exists (select from doc_poz_component c join articol a on a.articol = c.articol "
                   "where c.data_doc = :data_doc and c.tip_doc = :tip_doc and c.nr_doc = :nr_doc and not "
                   "a.da_nu_operatie)");
// The sheet is the source side of doc_creare and :vtip_doc is the kind of the document made from
// it. The join to doc is needed for the last two conditions: d.scv is null leaves out documents of
// single lines, and data_anulare is null leaves out cancelled ones.
const QString kHasDocument =
    QStringLiteral("select exists (select from doc_creare c join doc d on d.data_doc = c.data_doc and "
                   "d.tip_doc = c.tip_doc and d.nr_doc = c.nr_doc where c.data_doc_sursa = :data_doc and "
                   "c.tip_doc_sursa = :tip_doc and c.nr_doc_sursa = :nr_doc and c.tip_doc = :vtip_doc and "
                   "d.scv is null and d.data_anulare is null)");
const QString kIssueDocument =
    QStringLiteral("select o_productie_generare_doc_service(:data_doc, :tip_doc, :nr_doc, :mag, :emitent, "
                   ":operator, :com_int, :loc, :eu_punct_lucru, :data_doc_sursa, :tip_doc_sursa, "
                   ":nr_doc_sursa, :operarestoc)");
const QString kInvoiceLine =
    QStringLiteral("select mesaj from o_productie_generare_factci_din_repserv(:data_doc, :tip_doc, :nr_doc, "
                   ":scv, :emitent)");
const QString kWithoutPrice = QStringLiteral(
    "select articol from o_service_componente_fara_pret(:data_doc, :tip_doc, :nr_doc, :scv)");
// An invoice belongs to a line when its base document is the sheet and its scv is the line's
// number. A null :scv finds nothing, because a comparison with null is never true.
const QString kLineInvoice =
    QStringLiteral("select data_doc, tip_doc, nr_doc from doc where data_doc_baza = :data_doc and tip_doc_baza = "
                   ":tip_doc and nr_doc_baza = :nr_doc and scv = :scv and tip_doc='FactCI'");
// The base document's key comes first and the sheet's, as the target, second. The remaining
// arguments are fixed for every call.
const QString kLinesFromBase =
    QStringLiteral("select * from o_gen_generare_pozitii_document_negru(:data_doc_baza, :tip_doc_baza, "
                   ":nr_doc_baza, :data_doc, :tip_doc, :nr_doc, :emitent, false, 'Lei', 1, false, false, false)");
// Works on all lines of the sheet, not just newly copied ones, and clears their end date.
const QString kStartRepair = QStringLiteral("update doc_poz set data_incep=current_date, data_sf=null where "
                                            "data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc");
// The row has the same direction as the one kHasDocument looks for, sheet as source and voucher as
// result, so a linked voucher that meets its conditions on doc counts like a generated one.
const QString kLinkVoucher =
    QStringLiteral("insert into doc_creare(data_doc_sursa,tip_doc_sursa,nr_doc_sursa,data_doc,tip_doc, "
                   "nr_doc) values(:data_doc, :tip_doc, :nr_doc, :bc_data, :bc_tip, :bc_nr)");
const QString kCourierMailSettings = QStringLiteral(
    "select cheie, valoare from service_config where cheie in ('email_fan', 'email_nemo', 'email_suport')");
// The work point's address, phone, locality and county win over the partner's own, and the left
// join keeps the partner when there is no work point. In adresa_lista the parts are wrapped in
// coalesce because joining text with null gives null: street 'Florilor', number '12' and no
// further address give 'Florilor 12 '. If all three parts are null the partner's plain address is
// used. The casts cut longer text to 100 characters.
const QString kPartnerAddress = QStringLiteral(
    "select p.partener, cast(coalesce(pl.adr_pl_localitate, p.adr_localitate, p.localit) as varchar(100)) as "
    "localit, d.partener_punct_lucru, coalesce(pl.adresa_punct_lucru, p.adresa) as adresa, coalesce(pl.telefon_pl, "
    "p.telefon) as telefon, p.cod_postal_adresa, p.email_adr, p.tara, cast(coalesce(pl.adr_pl_judet, p.adr_judet) "
    "as varchar(100)) as judet, p.adr_localitate, p.adr_judet, p.adr_strada, p.adr_nr_strada, p.adr_adresa, "
    "cast(case when p.adr_strada is null and p.adr_nr_strada is null and p.adr_adresa is null then "
    "coalesce(pl.adresa_punct_lucru, p.adresa) else coalesce(pl.adresa_punct_lucru, coalesce(p.adr_strada, '') || "
    "' ' || coalesce(p.adr_nr_strada, '') || ' ' || coalesce(p.adr_adresa, '')) end as varchar(100)) as "
    "adresa_lista from doc d join partener p on p.partener = d.partener left join partener_punct_lucru pl on "
    "pl.partener = d.partener and pl.partener_punct_lucru = d.partener_punct_lucru where d.data_doc = :data_doc "
    "and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc");

QIR_SQL_STATEMENT("production", "repserv/hasMaterials", kHasMaterials)
QIR_SQL_STATEMENT("production", "repserv/hasDocument", kHasDocument)
QIR_SQL_STATEMENT("production", "repserv/o_productie_generare_doc_service", kIssueDocument,
                  "o_productie_generare_doc_service")
QIR_SQL_STATEMENT("production", "repserv/o_productie_generare_factci_din_repserv", kInvoiceLine,
                  "o_productie_generare_factci_din_repserv")
QIR_SQL_STATEMENT("production", "repserv/lineInvoice", kLineInvoice)
QIR_SQL_STATEMENT("production", "repserv/o_service_componente_fara_pret", kWithoutPrice,
                  "o_service_componente_fara_pret")
QIR_SQL_STATEMENT("production", "repserv/o_gen_generare_pozitii_document_negru", kLinesFromBase,
                  "o_gen_generare_pozitii_document_negru")
QIR_SQL_STATEMENT("production", "repserv/startRepair", kStartRepair)
QIR_SQL_STATEMENT("production", "repserv/linkVoucher", kLinkVoucher)
QIR_SQL_STATEMENT("production", "repserv/courierMailSettings", kCourierMailSettings)
QIR_SQL_STATEMENT("production", "repserv/dspartener", kPartnerAddress)

} // namespace

bool RepairSheetService::hasMaterials(const DocumentKey& sheet) {
    return m_c.scalar(kHasMaterials, keyParams(sheet)).asBool();
}

bool RepairSheetService::hasDocument(const DocumentKey& sheet, const QString& tipDoc) {
    Params p = keyParams(sheet);
    p.set(QStringLiteral("vtip_doc"), Value(tipDoc));
    return m_c.scalar(kHasDocument, p).asBool();
}

void RepairSheetService::issueDocument(const DocumentKey& sheet, const IssuedDocument& d) {
    // The plain key names carry the new document and the _sursa names the sheet it is made from;
    // swapping them would make the sheet the result. The function's return value is not used, so a
    // refusal reaches the caller only as an exception.
    m_c.scalar(kIssueDocument, {{QStringLiteral("data_doc"), Value(d.doc.dataDoc)},
                                {QStringLiteral("tip_doc"), Value(d.doc.tipDoc)},
                                {QStringLiteral("nr_doc"), Value(d.doc.nrDoc)},
                                {QStringLiteral("mag"), d.magazie},
                                {QStringLiteral("emitent"), d.emitent},
                                {QStringLiteral("operator"), d.operatorName},
                                {QStringLiteral("com_int"), d.comInt},
                                {QStringLiteral("loc"), d.loc},
                                {QStringLiteral("eu_punct_lucru"), d.euPunctLucru},
                                {QStringLiteral("data_doc_sursa"), Value(sheet.dataDoc)},
                                {QStringLiteral("tip_doc_sursa"), Value(sheet.tipDoc)},
                                {QStringLiteral("nr_doc_sursa"), Value(sheet.nrDoc)},
                                {QStringLiteral("operarestoc"), Value(true)}});
}

QString RepairSheetService::invoiceLine(const DocumentKey& sheet, const Value& scv, const QString& emitent) {
    Params p = keyParams(sheet);
    p.set(QStringLiteral("scv"), scv);
    p.set(QStringLiteral("emitent"), Value(emitent));
    const Value v = m_c.scalar(kInvoiceLine, p);
    // A null message becomes an empty string, so the caller can't tell it from an empty one.
    return v.isNull() ? QString() : v.asString();
}

QStringList RepairSheetService::componentsWithoutPrice(const DocumentKey& sheet, const Value& scv) {
    Params p = keyParams(sheet);
    p.set(QStringLiteral("scv"), scv);
    const Result r = m_c.exec(kWithoutPrice, p);
    QStringList out;
    // An article may come back for several components. Only its first row is kept, which preserves
    // the query's order: A, B, A gives A, B.
    for (int i = 0; i < r.rowCount(); ++i)
        if (!out.contains(r.value(i, 0).asString())) out << r.value(i, 0).asString();
    return out;
}

std::optional<DocumentKey> RepairSheetService::lineInvoice(const DocumentKey& sheet, const Value& scv) {
    Params p = keyParams(sheet);
    p.set(QStringLiteral("scv"), scv);
    const Result f = m_c.exec(kLineInvoice, p);
    if (f.rowCount() == 0) return std::nullopt;
    // The positions follow the select list of kLineInvoice, date, kind and number, and only the
    // first row is used.
    return DocumentKey{f.value(0, 0).asDate(), f.value(0, 1).asString(), f.value(0, 2).asString()};
}

void RepairSheetService::linesFromCertificate(const DocumentKey& sheet, const Value& dataBaza, const Value& tipBaza,
                                              const Value& nrBaza, const QString& emitent) {
    // Commit is the last step, so an exception from either statement leaves the copied lines and
    // the start dates uncommitted together.
    Transaction t(m_c);
    Params p = keyParams(sheet);
    p.set(QStringLiteral("data_doc_baza"), dataBaza);
    p.set(QStringLiteral("tip_doc_baza"), tipBaza);
    p.set(QStringLiteral("nr_doc_baza"), nrBaza);
    p.set(QStringLiteral("emitent"), Value(emitent));
    m_c.exec(kLinesFromBase, p);
    // This must follow the copy, because the update can only date lines that already exist. It
    // gets a fresh key since its statement has none of the base document's placeholders.
    m_c.execCommand(kStartRepair, keyParams(sheet));
    t.commit();
}

void RepairSheetService::linkVoucher(const DocumentKey& sheet, const Value& dataBc, const Value& tipBc,
                                     const Value& nrBc) {
    Params p = keyParams(sheet);
    p.set(QStringLiteral("bc_data"), dataBc);
    p.set(QStringLiteral("bc_tip"), tipBc);
    p.set(QStringLiteral("bc_nr"), nrBc);
    m_c.execCommand(kLinkVoucher, p);
}

QHash<QString, QString> RepairSheetService::courierMailSettings() {
    const Result r = m_c.exec(kCourierMailSettings);
    QHash<QString, QString> cfg;
    // Settings without a row are simply absent from the hash, and if a key came back twice the
    // later row would win.
    for (int i = 0; i < r.rowCount(); ++i) cfg.insert(r.value(i, 0).asString(), r.value(i, 1).asString());
    return cfg;
}

// Whoever runs this text must bind data_doc, tip_doc and nr_doc, as partnerAndLocality does below.
QString RepairSheetService::partnerAddressSql() { return kPartnerAddress; }

std::optional<QPair<QString, QString>> RepairSheetService::partnerAndLocality(const DocumentKey& sheet) {
    const Result client = m_c.exec(kPartnerAddress, keyParams(sheet));
    if (client.rowCount() == 0) return std::nullopt;
    // Read by column name, so the long select list can be reordered. localit is already the
    // preferred locality: the work point's, then the two of the partner.
    return qMakePair(client.value(0, QStringLiteral("partener")).asString(),
                     client.value(0, QStringLiteral("localit")).asString());
}

} // namespace qir
