/*
 * Gives the client invoice editor its database side: rests and storno links, proposals for
 * partners, articles and prices, numbering, copies, generation links and VAT documents. The
 * constants hold the SQL and are entered in the catalogue; the methods bind keys and values to
 * them on the connection m_c and turn results into plain values, optionals or Values. Larger
 * operations are left to database functions, called by a select or through StoredProc. Where
 * several statements must take effect together, as in copyRedBlack, removeGenerationLinks and
 * setLinePrices, they share one Transaction.
 */
#include "invoices/InvoiceService.h"
#include "app/services/AppService.h"
#include "app/families/DocRules.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
// A client document's rest is the collections' own (o_incas_rest: the
// foreseen collections counted, a reverse-charge document's VAT left out),
// so that the storno links and the collection windows read one rest.
QString restSql() {
    // The expression expects doc under the alias d. For FactFI and FactFE, payments, foreseen
    // payments and black reductions lower the rest, while collections and red reductions raise it:
    // 100 with 40 paid, 10 foreseen and 5 reduced on the black side leaves 45. The amounts are
    // coalesced because one null would make the whole sum null.
    return QStringLiteral(R"(
(case when d.tip_doc in ('FactFI', 'FactFE')
      then o_round_half_even(coalesce(d.val_mon, 0) - coalesce(d.val_mon_pl, 0) + coalesce(d.val_mon_inc, 0) - coalesce(d.val_mon_pl_previz, 0) + coalesce(d.val_mon_inc_previz, 0)
                             - coalesce(d.val_mon_dimin_negru, 0) + coalesce(d.val_mon_dimin_rosu, 0), 2)
      else o_incas_rest(d.tip_doc_fel, coalesce(d.val_mon, 0), coalesce(d.val_mon_tva, 0), coalesce(d.val_mon_inc, 0),
                        coalesce(d.val_mon_inc_previz, 0), coalesce(d.val_mon_pl, 0),
                        coalesce(d.val_mon_dimin_negru, 0), coalesce(d.val_mon_dimin_rosu, 0)) end)::numeric(18,2))");
}
// Built on the same expression that documentRestSql hands out, so a rest read for one document
// matches a rest shown in a list.
const QString kDocumentRest =
    QStringLiteral("select %1 from doc d where (d.data_doc, d.tip_doc, d.nr_doc) = (:d, :t, :n)").arg(restSql());
// The pair has a direction: the red document's key comes first, then the black one's. Exchanging
// the two asks about a different link.
const QString kStornoLinkExists =
    QStringLiteral("select exists (select from doc_dimin where (data_doc_rosu, tip_doc_rosu, nr_doc_rosu, "
                   "data_doc_negru, tip_doc_negru, nr_doc_negru) = (:dr, :tr, :nr, :dn, :tn, :nn))");
// The aggregate has no group by, so the lateral part gives one row even when there are no due
// dates, with total 0 and count 0. No row at all therefore means that the document itself is
// missing.
const QString kDueDates =
    QStringLiteral("select coalesce(d.val_mon, 0)::numeric(18,2), coalesce(s.total, 0)::numeric(18,2), s.n "
                   "from doc d cross join lateral (select sum(x.val_mon_scadenta) as total, count(*) as n "
                   "from doc_scadenta x where (x.data_doc, x.tip_doc, x.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)) s "
                   "where (d.data_doc, d.tip_doc, d.nr_doc) = (:data_doc, :tip_doc, :nr_doc)");
// Each entry ties a catalogue name to its constant; where a further argument follows, it names a
// database function that the statement calls. Keep that argument in step when the SQL changes.
QIR_SQL_STATEMENT("invoices", "invoice/documentRest", kDocumentRest)
QIR_SQL_STATEMENT("invoices", "invoice/stornoLinkExists", kStornoLinkExists)
const QString kCreditedOf = QStringLiteral("select o_fact_dimin_propunere(:dr, :tr, :nr, :dn, :tn, :nn)");
QIR_SQL_STATEMENT("invoices", "invoice/o_fact_dimin_propunere", kCreditedOf, "o_fact_dimin_propunere")
QIR_SQL_STATEMENT("invoices", "invoice/dueDates", kDueDates)

const QString kOwnCompanyIn = QStringLiteral("select o_eu_in_lista(:lista)");
// The date takes part in the ordering though it is not selected: the caller reads just the first
// row, which is the earliest source.
const QString kFirstGenerationSource =
    QStringLiteral("select tip_doc_sursa, nr_doc_sursa from doc_creare where data_doc = :data_doc "
                   "and tip_doc = :tip_doc and nr_doc = :nr_doc "
                   "order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa");
// The four origin columns are one reference and are cleared together, on all lines of the
// document.
const QString kClearLinesOrigin = QStringLiteral("update doc_poz set data_doc_initial = null, tip_doc_initial = null, "
                                                 "nr_doc_initial = null, scv_initial = null where data_doc = :data_doc "
                                                 "and tip_doc = :tip_doc and nr_doc = :nr_doc");
// Target and source are both fixed as FactCI, so only their dates and numbers are bound. The
// arguments are positional in the function call, and their order must follow the function's
// signature.
const QString kCopyRedBlack =
    QStringLiteral("select o_fact_copiere_doc_rosu_negru(:data_doc, 'FactCI', :nr_doc, :data_doc_sursa, "
                   "'FactCI', :nr_doc_sursa, :emitent, :eu_punct_lucru, :da_nu_rosu)");
// The series a copy of a client invoice is numbered in (the kind's, the
// operator's, the source's warehouse, the copy's date), locked until the
// transaction ends, then its next number read in a statement of its own (its
// snapshot taken after the lock), as the insert of a new invoice numbers it.
const QString kLockCopySeries =
    QStringLiteral("select o_doc_serie_blocheaza(x.vtip_serie, extract(year from cast(:data_doc as date))::integer, "
                   "x.vserie) from doc d cross join lateral o_doc_serie('FactCI', :emitent, d.magazie_sursa, "
                   "cast(:data_doc as date)) x where d.data_doc = :data_doc_sursa and d.tip_doc = 'FactCI' "
                   "and d.nr_doc = :nr_doc_sursa");
// Must use the same kind, emitent, warehouse and date as kLockCopySeries; a difference would read
// a number from a series that is not the locked one. The warehouse comes from the source invoice,
// so both statements need that invoice to exist.
const QString kNextCopyNumber =
    QStringLiteral("select g.vser_nr_doc from doc d cross join lateral o_gen_calc_nr_doc('FactCI', :emitent, "
                   "d.magazie_sursa, cast(:data_doc as date)) g where d.data_doc = :data_doc_sursa "
                   "and d.tip_doc = 'FactCI' and d.nr_doc = :nr_doc_sursa");
const QString kCopyExportInvoice = QStringLiteral(
    "select o_fact_copiere_factce(:data_doc, :nr_doc, :data_doc_sursa, :nr_doc_sursa, :emitent, :magazie)");
const QString kIssueVatDocuments =
    QStringLiteral("select mesaj from o_generare_factfi_tva_valuta(:data_doc, :tip_doc, :nr_doc, :emitent)");
const QString kCancelVatDocuments =
    QStringLiteral("select mesaj from o_anulare_factfi_tva_valuta(:data_doc, :tip_doc, :nr_doc)");
// The action's text is fixed, while the kind in the key columns comes from the document passed in.
const QString kLogCancellation =
    QStringLiteral("insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs, data_doc, "
                   "tip_doc, nr_doc) values ('Anulare FactCI', :emitent, :pl, '', :data_doc, "
                   ":tip_doc, :nr_doc)");
const QString kOwnCompanyInExact = QStringLiteral("select o_eu_in_lista(:lista, :exact)");
// True when at least one row of eu has a denomination date. bool_or over no rows is null, hence
// the coalesce to false. This is the kind of flag calcValFact takes as `denominated`.
const QString kDenominated = QStringLiteral("select coalesce(bool_or(data_denominare is not null), false) from eu");
// The setting is tested first: when it is off the result is null, whatever list the company is in.
// With it on, the rate is 24 for a company in the list FactCI_tva_implicit and 9 for the others.
const QString kDefaultVatRate = QStringLiteral(
    "select case when not e.da_nu_list_fact_pr_ctl then null when o_eu_in_lista('FactCI_tva_implicit', true) "
    "then 24 else 9 end from eu e limit 1");
// "is distinct from" also keeps a work point whose type is null; a plain <> would drop it, since a
// comparison with null is not true.
const QString kProcessingWorkPoint =
    QStringLiteral("select eu_punct_lucru_procesare from eu_punct_lucru "
                   "where eu_punct_lucru = :pl and tip_punct_lucru is distinct from 'Sediu Social'");
// The left join keeps a partner whose country is empty or unknown, and the coalesce then makes it
// a partner outside the EU, so the answer is false for it.
const QString kPartnerDeliversUnder143 =
    QStringLiteral("select coalesce(t.da_nu_ue, false) and p.tip_transfer_marfa = 'UE ART.143a-d' "
                   "from partener p left join tara t on p.tara = t.tara where p.partener = :p");
// The same join as above, but with the EU flag and the transfer type returned apart, for callers
// that need more than the one yes or no.
const QString kPartnerTransfer =
    QStringLiteral("select coalesce(t.da_nu_ue, false) as ue, p.tip_transfer_marfa "
                   "from partener p left join tara t on p.tara = t.tara where p.partener = :p");
// Several partners may share a fiscal code; ordering by partener makes the one returned the same
// at each call.
const QString kPartnerByFiscalCode =
    QStringLiteral("select p.partener from partener p where p.cod_cci = :cod order by p.partener limit 1");
// Cancelled contracts are left out. Among the rest the number decides, highest first, and the date
// only breaks ties.
const QString kContractPenalty =
    QStringLiteral("select proc_penaliz_intirziere from doc where tip_doc = 'Contr_C' and partener = :p "
                   "and data_anulare is null order by nr_doc desc, data_doc desc limit 1");
const QString kArticleAdvanceFlags =
    QStringLiteral("select da_nu_avans, da_nu_garantie from articol where articol = :a");
const QString kNextExportInvoiceNumber =
    QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('FactCE', :e, :m, :d)");
// The price belongs to the partner, article and currency together; no conversion is made from a
// price held in another currency.
const QString kPartnerArticlePrice = QStringLiteral("select pret_la_client from partener_articol "
                                                    "where partener = :p and articol = :a and moneda = :m");
// The fallback without a partner or currency in its key: the column is in lei.
const QString kArticleListPrice = QStringLiteral("select pret_vanz_lei from articol where articol = :a");
// the discount article of a VAT rate, with what it gives a line (o_articol_linie_implicit)
const QString kDiscountArticle =
    QStringLiteral("select a.articol, i.proc_tva, i.um, i.conts_venit, i.conta_venit from articol a "
                   "cross join lateral o_articol_linie_implicit(a.articol) i where a.da_nu_discount and "
                   "a.proc_tva = :proc_tva and not a.discontinued and not a.da_nu_discount_off_invoice "
                   "order by a.articol limit 1");
// One delivery note among the sources is enough, even when other kinds of document are there too.
const QString kGeneratedFromDeliveryNotes =
    QStringLiteral("select exists (select from doc_creare where data_doc = :d and tip_doc = :t and nr_doc = :n "
                   "and tip_doc_sursa = 'AVZ_C')");
// The line number completes the document key, so the update touches that line alone and changes
// nothing but its price.
const QString kSetLinePrice = QStringLiteral("update doc_poz set pret = :pret where data_doc = :d and tip_doc = :t "
                                             "and nr_doc = :n and scv = :scv");
const QString kRestToCollect = QStringLiteral("select o_incas_rest_factura(:d, :t, :n, false)");
const QString kLineDiscount =
    QStringLiteral("select o_fact_aplicare_discount_pozitie(:d, :t, :n, :scv, :proc)");

// The catalogue name tells entries apart, not the function: o_eu_in_lista stands behind three of
// them, each with its own statement.
QIR_SQL_STATEMENT("invoices", "invoice/o_eu_in_lista", kOwnCompanyIn, "o_eu_in_lista")
QIR_SQL_STATEMENT("invoices", "invoice/o_eu_in_lista_exact", kOwnCompanyInExact, "o_eu_in_lista")
QIR_SQL_STATEMENT("invoices", "invoice/denominated", kDenominated)
QIR_SQL_STATEMENT("invoices", "invoice/defaultVatRate", kDefaultVatRate, "o_eu_in_lista")
QIR_SQL_STATEMENT("invoices", "invoice/processingWorkPoint", kProcessingWorkPoint)
QIR_SQL_STATEMENT("invoices", "invoice/partnerDeliversUnder143", kPartnerDeliversUnder143)
QIR_SQL_STATEMENT("invoices", "invoice/partnerTransfer", kPartnerTransfer)
QIR_SQL_STATEMENT("invoices", "invoice/partnerByFiscalCode", kPartnerByFiscalCode)
QIR_SQL_STATEMENT("invoices", "invoice/contractPenalty", kContractPenalty)
QIR_SQL_STATEMENT("invoices", "invoice/articleAdvanceFlags", kArticleAdvanceFlags)
QIR_SQL_STATEMENT("invoices", "invoice/nextExportInvoiceNumber", kNextExportInvoiceNumber, "o_gen_calc_nr_doc")
QIR_SQL_STATEMENT("invoices", "invoice/partnerArticlePrice", kPartnerArticlePrice)
QIR_SQL_STATEMENT("invoices", "invoice/articleListPrice", kArticleListPrice)
QIR_SQL_STATEMENT("invoices", "invoice/discountArticle", kDiscountArticle)
QIR_SQL_STATEMENT("invoices", "invoice/generatedFromDeliveryNotes", kGeneratedFromDeliveryNotes)
QIR_SQL_STATEMENT("invoices", "invoice/setLinePrice", kSetLinePrice)
QIR_SQL_STATEMENT("invoices", "invoice/o_incas_rest_factura", kRestToCollect, "o_incas_rest_factura")
QIR_SQL_STATEMENT("invoices", "invoice/o_fact_aplicare_discount_pozitie", kLineDiscount,
                  "o_fact_aplicare_discount_pozitie")
QIR_SQL_STATEMENT("invoices", "invoice/firstGenerationSource", kFirstGenerationSource)
QIR_SQL_STATEMENT("invoices", "invoice/clearLinesOrigin", kClearLinesOrigin)
QIR_SQL_STATEMENT("invoices", "invoice/o_fact_copiere_doc_rosu_negru", kCopyRedBlack, "o_fact_copiere_doc_rosu_negru")
QIR_SQL_STATEMENT("invoices", "invoice/lockCopySeries", kLockCopySeries, "o_doc_serie_blocheaza")
QIR_SQL_STATEMENT("invoices", "invoice/nextCopyNumber", kNextCopyNumber, "o_gen_calc_nr_doc")
QIR_SQL_STATEMENT("invoices", "invoice/o_fact_copiere_factce", kCopyExportInvoice, "o_fact_copiere_factce")
QIR_SQL_STATEMENT("invoices", "invoice/o_generare_factfi_tva_valuta", kIssueVatDocuments,
                  "o_generare_factfi_tva_valuta")
QIR_SQL_STATEMENT("invoices", "invoice/o_anulare_factfi_tva_valuta", kCancelVatDocuments, "o_anulare_factfi_tva_valuta")
QIR_SQL_STATEMENT("invoices", "invoice/logCancellation", kLogCancellation)

} // namespace

bool InvoiceService::ownCompanyIn(const QString& list) {
    return m_c.scalar(kOwnCompanyIn, {{QStringLiteral("lista"), list}}).asBool();
}

// Lets other queries select the same rest as documentRest. The query that embeds it must read doc
// as d.
QString InvoiceService::documentRestSql() { return restSql(); }

std::optional<Decimal> InvoiceService::documentRest(const DocValues& doc) {
    const Result n = m_c.exec(kDocumentRest, keyParams(doc, kShortDocKeyNames));
    // A missing document gives nullopt, so that it is not taken for one whose rest is 0.
    if (n.rowCount() == 0) return std::nullopt;
    return n.value(0, 0).asDecimal();
}

bool InvoiceService::stornoLinkExists(const DocValues& red, const DocValues& black) {
    return m_c
        .scalar(kStornoLinkExists, {{QStringLiteral("dr"), red.dataDoc},
                                    {QStringLiteral("tr"), red.tipDoc},
                                    {QStringLiteral("nr"), red.nrDoc},
                                    {QStringLiteral("dn"), black.dataDoc},
                                    {QStringLiteral("tn"), black.tipDoc},
                                    {QStringLiteral("nn"), black.nrDoc}})
        .asBool();
}

// Takes the red document first and the black one second, as stornoLinkExists does.
std::optional<Decimal> InvoiceService::creditedOf(const DocValues& red, const DocValues& black) {
    const Value v = m_c.scalar(kCreditedOf, {{QStringLiteral("dr"), red.dataDoc},
                                             {QStringLiteral("tr"), red.tipDoc},
                                             {QStringLiteral("nr"), red.nrDoc},
                                             {QStringLiteral("dn"), black.dataDoc},
                                             {QStringLiteral("tn"), black.tipDoc},
                                             {QStringLiteral("nn"), black.nrDoc}});
    // Null from the function is kept apart from an amount of 0.
    if (v.isNull()) return std::nullopt;
    return v.asDecimal();
}

std::optional<InvoiceService::DueDates> InvoiceService::dueDates(const DocValues& doc) {
    // This statement uses the long names (:data_doc, :tip_doc, :nr_doc), so keyParams is called
    // without kShortDocKeyNames; the two sets of names are not interchangeable.
    const Result r = m_c.exec(kDueDates, keyParams(doc));
    if (r.rowCount() == 0) return std::nullopt;
    // An invoice of 100 with due amounts of 60 and 40 gives {100, 100, 2}; without due dates it
    // gives {100, 0, 0}. The columns are read by position, so their order in kDueDates matters.
    return DueDates{r.value(0, 0).asDecimal(), r.value(0, 1).asDecimal(), r.value(0, 2).asInt64()};
}

bool InvoiceService::ownCompanyIn(const QString& list, bool exact) {
    return m_c.scalar(kOwnCompanyInExact, {{QStringLiteral("lista"), list}, {QStringLiteral("exact"), exact}}).asBool();
}

QString InvoiceService::ownFiscalCode() { return AppService::ownFiscalCode(m_c); }

bool InvoiceService::denominated() { return m_c.scalar(kDenominated).asBool(); }

// Returned as a Value so that the null of a switched-off setting reaches the caller, instead of
// turning into a rate of 0.
Value InvoiceService::defaultVatRate() { return m_c.scalar(kDefaultVatRate); }

Value InvoiceService::processingWorkPoint(const Value& workPoint) {
    return m_c.scalar(kProcessingWorkPoint, {{QStringLiteral("pl"), workPoint}});
}

bool InvoiceService::partnerDeliversUnder143(const Value& partner) {
    return m_c.scalar(kPartnerDeliversUnder143, {{QStringLiteral("p"), partner}}).asBool();
}

std::optional<InvoiceService::PartnerTransfer> InvoiceService::partnerTransfer(const Value& partner) {
    const Result t = m_c.exec(kPartnerTransfer, {{QStringLiteral("p"), partner}});
    // An unknown partner gives nullopt, while a known one without a country gives ue = false.
    if (t.rowCount() == 0) return std::nullopt;
    return PartnerTransfer{t.value(0, QStringLiteral("ue")).asBool(),
                           t.value(0, QStringLiteral("tip_transfer_marfa")).asString()};
}

Result InvoiceService::partnerByFiscalCode(const QString& fiscalCode) {
    // The rows go back as they are, at most one, and the caller has to check for an empty result
    // before reading a partner.
    return m_c.exec(kPartnerByFiscalCode, {{QStringLiteral("cod"), fiscalCode}});
}

std::optional<InvoiceService::Bank> InvoiceService::partnerDefaultBank(const Value& partner) {
    const auto b = AppService::partnerDefaultBank(m_c, partner);
    // The lookup is AppService's; only its bank and account are carried over into this class's own
    // type.
    if (!b) return std::nullopt;
    return Bank{b->banca, b->cont};
}

QHash<QString, Value> InvoiceService::partnerHeaderDefaults(const Value& partner, const QString& tipDoc,
                                                           const QDate& dataDoc, const Value& moneda) {
    return AppService::partnerHeaderDefaults(m_c, partner, tipDoc, dataDoc, moneda);
}

Value InvoiceService::contractPenalty(const Value& partner) {
    return m_c.scalar(kContractPenalty, {{QStringLiteral("p"), partner}});
}

std::optional<InvoiceService::AdvanceFlags> InvoiceService::articleAdvanceFlags(const Value& article) {
    const Result a = m_c.exec(kArticleAdvanceFlags, {{QStringLiteral("a"), article}});
    // An unknown article is told apart from one with both flags off. The flags are those that
    // sourceLines takes for the article when it chooses the origin lines.
    if (a.rowCount() == 0) return std::nullopt;
    return AdvanceFlags{a.value(0, QStringLiteral("da_nu_avans")).asBool(),
                        a.value(0, QStringLiteral("da_nu_garantie")).asBool()};
}

Value InvoiceService::nextExportInvoiceNumber(const Value& emitent, const Value& warehouse, const QDate& date) {
    // Only reads the number for the kind FactCE; this method does not lock the series first, as
    // copyRedBlack does, so treat the result as a proposal.
    return m_c.scalar(kNextExportInvoiceNumber,
                      {{QStringLiteral("e"), emitent}, {QStringLiteral("m"), warehouse}, {QStringLiteral("d"), date}});
}

Value InvoiceService::partnerArticlePrice(const Value& partner, const Value& article, const Value& currency) {
    return m_c.scalar(
        kPartnerArticlePrice,
        {{QStringLiteral("p"), partner}, {QStringLiteral("a"), article}, {QStringLiteral("m"), currency}});
}

Value InvoiceService::articleListPrice(const Value& article) {
    return m_c.scalar(kArticleListPrice, {{QStringLiteral("a"), article}});
}

Result InvoiceService::discountArticle(const Value& vatRate) {
    // At most one row, holding the article and the line defaults the database gives it. Empty when
    // no active discount article has exactly this VAT rate.
    return m_c.exec(kDiscountArticle, {{QStringLiteral("proc_tva"), vatRate}});
}

bool InvoiceService::generatedFromDeliveryNotes(const DocumentKey& k) {
    return m_c.scalar(kGeneratedFromDeliveryNotes, keyParams(k, kShortDocKeyNames)).asBool();
}

void InvoiceService::setLinePrices(const DocumentKey& k, const QList<QPair<Value, Decimal>>& prices) {
    // The prices form one change: the commit comes after the last line, so other sessions do not
    // see an invoice with some lines repriced and others not. An empty list changes nothing.
    Transaction t(m_c);
    for (const auto& [scv, pret] : prices)
        m_c.execCommand(kSetLinePrice, {{QStringLiteral("pret"), pret},
                                        {QStringLiteral("d"), k.dataDoc},
                                        {QStringLiteral("t"), k.tipDoc},
                                        {QStringLiteral("n"), k.nrDoc},
                                        {QStringLiteral("scv"), scv}});
    t.commit();
}

Decimal InvoiceService::restToCollect(const DocumentKey& k) {
    return m_c.scalar(kRestToCollect, keyParams(k, kShortDocKeyNames)).asDecimal();
}

Decimal InvoiceService::discountLine(const DocumentKey& k, int scv, const Decimal& proc) {
    // Starts from the short key names and adds the two parameters that the statement needs beside
    // them. It works on the single line scv, unlike discountLinesPerVat, which passes the document
    // with no line number.
    return m_c
        .scalar(kLineDiscount,
                keyParams(k, kShortDocKeyNames).set(QStringLiteral("scv"), scv).set(QStringLiteral("proc"), proc))
        .asDecimal();
}

void InvoiceService::callOnInvoice(const QString& function, const DocumentKey& k) {
    // The caller chooses the function, which must accept exactly the date, kind and number in this
    // order. Arguments go by position, so the order of the set calls counts and the names given
    // here do not have to match the function's own.
    StoredProc(&m_c, function)
        .positional()
        .set(QStringLiteral("data_doc"), k.dataDoc)
        .set(QStringLiteral("tip_doc"), k.tipDoc)
        .set(QStringLiteral("nr_doc"), k.nrDoc)
        .execute();
}

void InvoiceService::insertLineFromBarcode(const DocumentKey& k, const QString& barcode) {
    // The barcode goes first here, before the document key. Since the call is positional, moving
    // it to the end to match the neighbouring methods would hand the arguments to the wrong
    // parameters.
    StoredProc(&m_c, QStringLiteral("o_doc_poz_ins_din_cod_bare"))
        .positional()
        .set(QStringLiteral("pcod_bare"), barcode)
        .set(QStringLiteral("pdata_doc"), k.dataDoc)
        .set(QStringLiteral("ptip_doc"), k.tipDoc)
        .set(QStringLiteral("pnr_doc"), k.nrDoc)
        .execute();
}

void InvoiceService::discountLinesPerVat(const DocumentKey& k, const Decimal& percent, const QString& user) {
    // The percentage and the user follow the key. The discount lines themselves are made in the
    // database, so an open list of the invoice's lines has to be read again to show them.
    StoredProc(&m_c, QStringLiteral("o_gen_discount_poz_separate"))
        .positional()
        .set(QStringLiteral("pdatadoc"), k.dataDoc)
        .set(QStringLiteral("ptipdoc"), k.tipDoc)
        .set(QStringLiteral("pnrdoc"), k.nrDoc)
        .set(QStringLiteral("pdiscount"), percent)
        .set(QStringLiteral("puser"), user)
        .execute();
}

void InvoiceService::currencyToLei(const DocumentKey& k) {
    // The conversion happens in the database on the stored document; values already loaded by the
    // caller are not changed by this call.
    StoredProc(&m_c, QStringLiteral("o_doc_valuta_in_lei"))
        .positional()
        .set(QStringLiteral("pdatadoc"), k.dataDoc)
        .set(QStringLiteral("ptipdoc"), k.tipDoc)
        .set(QStringLiteral("pnrdoc"), k.nrDoc)
        .execute();
}

std::optional<InvoiceService::Source> InvoiceService::firstGenerationSource(const DocumentKey& k) {
    const Result r = m_c.exec(kFirstGenerationSource, keyParams(k));
    // No source row means that the invoice was not generated from another document. Otherwise the
    // kind and number of the first source are returned, without its date.
    if (r.rowCount() == 0) return std::nullopt;
    return Source{r.value(0, 0).asString(), r.value(0, 1).asString()};
}

void InvoiceService::removeGenerationLinks(const DocumentKey& k) {
    const Params p = keyParams(k);
    // Sources are recorded in two places, the document's generation links and the origin columns
    // of its lines. Both are removed in one transaction, so the invoice is not left with lines
    // that name an origin after its links are gone.
    Transaction t(m_c);
    docrules::deleteGenerationSources(m_c, k);
    m_c.execCommand(kClearLinesOrigin, p);
    t.commit();
}

QString InvoiceService::copyRedBlack(const QDate& targetDate, const QString& targetNr, const DocumentKey& source,
                                     const Value& emitent, const Value& workPoint, bool red) {
    // These four are all that the lock and the numbering statement use. The number, the work point
    // and the red flag are added later, for the copy itself.
    Params p{{QStringLiteral("data_doc"), targetDate},
             {QStringLiteral("data_doc_sursa"), source.dataDoc},
             {QStringLiteral("nr_doc_sursa"), source.nrDoc},
             {QStringLiteral("emitent"), emitent}};
    // Opened before the series is locked and committed only after the copy is stored, because the
    // lock lasts as long as the transaction. Ending it earlier would let another session read the
    // same next number.
    Transaction t(m_c);
    // Trimmed before the test, so " 0 " or blanks also ask for a new number. A given number such
    // as "125" skips the lock and the numbering and is used as it stands.
    QString nr = targetNr.trimmed();
    if (nr.isEmpty() || nr == QLatin1String("0")) {
        // the number proposed ("0") or none: the next of the series, as a new invoice takes it
        m_c.exec(kLockCopySeries, p);
        // A separate statement after the lock, not joined with it: its snapshot then includes
        // numbers committed by a session that held the lock before.
        nr = m_c.scalar(kNextCopyNumber, p).asString();
    }
    // Set only now, when the number is final; the copy must be stored under the number that is
    // returned.
    p.set(QStringLiteral("nr_doc"), nr);
    p.set(QStringLiteral("eu_punct_lucru"), workPoint);
    p.set(QStringLiteral("da_nu_rosu"), red);
    m_c.exec(kCopyRedBlack, p);
    t.commit();
    // The caller needs this to open the copy, since it may differ from targetNr.
    return nr;
}

QString InvoiceService::copyExportInvoice(const DocumentKey& source, const QDate& targetDate, const QString& targetNr,
                                          const Value& emitent, const Value& magazie) {
    // The number is passed on as received: no trimming, lock or numbering happens here as in
    // copyRedBlack. The text returned is the function's result, not targetNr. A single statement,
    // so no Transaction is opened around it.
    return m_c
        .scalar(kCopyExportInvoice, {{QStringLiteral("data_doc"), targetDate},
                                     {QStringLiteral("nr_doc"), targetNr},
                                     {QStringLiteral("data_doc_sursa"), source.dataDoc},
                                     {QStringLiteral("nr_doc_sursa"), source.nrDoc},
                                     {QStringLiteral("emitent"), emitent},
                                     {QStringLiteral("magazie"), magazie}})
        .asString();
}

QString InvoiceService::issueVatDocuments(const DocumentKey& k, const Value& emitent) {
    Params p = keyParams(k);
    p.set(QStringLiteral("emitent"), emitent);
    // The function's message goes back to the caller as text; the document key alone says which
    // invoice is meant, and emitent is the extra argument.
    return m_c.scalar(kIssueVatDocuments, p).asString();
}

QString InvoiceService::cancelVatDocuments(const DocumentKey& k) {
    // The counterpart of issueVatDocuments, taking the key without an emitent. Its message is
    // returned in the same way.
    return m_c.scalar(kCancelVatDocuments, keyParams(k)).asString();
}

void InvoiceService::logCancellation(const DocumentKey& k, const Value& emitent, const Value& workPoint) {
    // Only the log row is written here; the invoice itself is not changed by this call.
    m_c.execCommand(kLogCancellation,
                    keyParams(k).set(QStringLiteral("emitent"), emitent).set(QStringLiteral("pl"), workPoint));
}

void InvoiceService::currencyAtSave(Dataset& header) {
    const QString moneda = QStringLiteral("moneda"), curs = QStringLiteral("curs"), lei = QStringLiteral("Lei");
    // The currency is filled in before the rate is looked at, so a header with neither ends as Lei
    // at rate 1.
    if (header.asString(moneda).trimmed().isEmpty()) header.setValue(moneda, lei);
    // Only a null rate in Lei is filled: a rate already entered stays, and a header in another
    // currency without a rate is left as it is. The values are set in the dataset, and no
    // statement is run here.
    if (header.asString(moneda) == lei && header.isNull(curs)) header.setValue(curs, Decimal(1));
}

} // namespace qir::invoices
