/*
 * Supplies what printing, listing and mailing a client invoice need from the database: settings,
 * checks that run before a print, the queries of the reports and the facts an older print shows.
 * Most methods bind the invoice's key under its short names to one constant and convert the
 * answer. The report queries are returned as text instead, and the caller's dataset runs them.
 * Apart from the connection the service keeps no state; lasting effects, such as the listing mark,
 * the upload log and the deposit lines, are made in the database.
 */
#include "invoices/InvoicePrintService.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "invoices/InvoiceService.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
// The inner select is wrapped in coalesce so that a missing config_qir row and a null setting both
// read as false, meaning no check.
const QString kChecksPriceOnPrint =
    QStringLiteral("select coalesce((select da_nu_verif_pret_la_listare_factura from config_qir limit 1), false)");
const QString kChecksStockOnPrint =
    QStringLiteral("select coalesce((select da_nu_verif_stoc_la_listare_factura from config_qir limit 1), false)");
const QString kCheckPricesBelowStock =
    QStringLiteral("select pnr from o_verif_pret_scadere_facturi_din_stoc(:d, :t, :n)");
const QString kTransportCode = QStringLiteral("select o_doc_uit(:d, :t, :n)");
// Counts the lines whose article has da_nu_stocabil set. The inner joins drop lines without a
// known article, and a cancelled invoice counts zero.
const QString kStockableLines = QStringLiteral(R"(
select count(*) from doc_poz p
  join articol a on a.articol = p.articol
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
 where p.data_doc = :d and p.tip_doc = 'FactCI' and p.nr_doc = :n and a.da_nu_stocabil and d.data_anulare is null)");
// localtimestamp(0) stores the time to the whole second. The null test keeps the first listing
// time when the invoice is printed again.
const QString kMarkListed = QStringLiteral("update doc set data_listare = localtimestamp(0) where data_doc = :d "
                                           "and tip_doc = :t and nr_doc = :n and data_listare is null");
const QString kSimplifiedTicketing = QStringLiteral("select o_ticketing_print_doc_simplificat(:d, :t, :n)");
const QString kReceiptCheck = QStringLiteral("select o_cl_doc_verif_list_chit(:d, :t, :n)");
const QString kDepositLines = QStringLiteral("select o_sgr_gen_doc_poz(:d, :t, :n)");
// Company data comes from the single eu row, but the bank and its account come from the invoice
// itself. When adresa is empty the address is put together from its parts, and nullif lets
// concat_ws skip the empty ones: street "Lunga", no number and town "Brasov" give "Lunga, Brasov".
const QString kReportCompany = QStringLiteral(R"(
select e.eu, e.cod_cci, e.reg_comert_nr_ord,
       coalesce(nullif(e.adresa, ''), concat_ws(', ', nullif(e.strada, ''), nullif(e.nr_strada, ''), nullif(e.localit, ''))) as adresa,
       d.cont_banca_eu as cont_banca, d.banca_eu as banca
  from doc d cross join (select * from eu limit 1) e
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
// val_mon_1 is the amount to pay: for the sub-kind 'Taxare Inversa' it leaves the tax out. With
// val_mon_marfa 100 and val_mon 119 it is 100 for that sub-kind and 119 for the rest, including an
// invoice with no sub-kind. The left join keeps the header row even when the partner is not found.
const QString kReportHeader = QStringLiteral(R"(
select d.nr_doc, d.data_doc, d.data_scadenta, d.moneda, d.curs, d.val_mon_marfa, d.val_mon_tva, d.val_mon,
       case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_marfa else d.val_mon end as val_mon_1,
       d.partener, p.cod_cci as p_cod_cci, p.reg_comert_nr_ord as p_reg_com,
       coalesce(nullif(p.adresa, ''), concat_ws(', ', nullif(p.strada, ''), nullif(p.nr_strada, ''), nullif(p.localit, ''))) as p_adresa,
       d.delegat_nume, d.transport_nr, o_doc_uit(d.data_doc, d.tip_doc, d.nr_doc) as uit, d.obs_txt
  from doc d left join partener p on p.partener = d.partener
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
// Value and tax are worked out by database functions from quantity, price and rate, so the report
// has no rounding of its own to keep in step. The order by scv fixes the order of the printed
// lines.
const QString kReportLines = QStringLiteral(R"(
select p.scv, p.articol, p.um, p.cant, p.pret, o_doc_poz_val(p.cant, p.pret) as valoare, p.proc_tva,
       o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva) as val_tva
  from doc_poz p
 where p.data_doc = :d and p.tip_doc = :t and p.nr_doc = :n
 order by p.scv)");
// the cash-collection and delivery orders: the amount to pay and what is still to collect
const QString kOrderHeader = QStringLiteral(R"(
select d.nr_doc, d.data_doc, d.tip_doc, d.data_scadenta, d.moneda, d.curs, d.val_mon_marfa, d.val_mon_tva, d.val_mon,
       case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_marfa else d.val_mon end as val_mon_1,
       o_incas_rest_factura(d.data_doc, d.tip_doc, d.nr_doc, false) as rest_de_incasat,
       d.partener, d.partener_punct_lucru, d.eu_punct_lucru, d.cine_preda, d.delegat_nume, d.obs_txt
  from doc d
 where d.data_doc = :d and d.tip_doc = :t and d.nr_doc = :n)");
const QString kOwnCompany = QStringLiteral("select * from eu");
// A plain insert: a second upload of the same invoice is logged as another row and does not
// replace the first.
const QString kLogEInvoiceUpload =
    QStringLiteral("insert into anaf_e_fact (data_doc, tip_doc, nr_doc, index_incarcare) "
                   "values (:d, :t, :n, :i)");
const QString kMailBody = QStringLiteral("select text_body_mail_fact_ci from config_qir limit 1");
const QString kMailProgram =
    QStringLiteral("select coalesce((select em_outlook from emitent where emitent = :e), false)");
// Yields one row per invoice: the lateral join stops at the first Ch_INC document by date and
// number, and the left joins keep the row when there is no such document or no partner. Without
// the limit, an invoice collected by two documents would come back twice.
const QString kOlderPrintFacts = QStringLiteral(R"(
select coalesce(d.tip_doc_baza = 'Contr_C' and p.da_nu_persoana_juridica
                and exists (select from doc c
                             where (c.data_doc, c.tip_doc, c.nr_doc) = (d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza)
                               and c.tip_doc_fel = 'ServiciiPer' and c.data_anulare is null
                               and d.data_doc > coalesce(c.data_sf, current_date)), false) as contract_depasit,
       d.moneda_ref, d.curs_ref, round(coalesce(d.val_mon, 0), 2) as val_mon_1, coalesce(d.val_mon_marfa, 0) as val_mon_marfa,
       d.proc_discount_aplicat,
       ch.val_mon as ch_inc_val_mon, ch.moneda as ch_inc_moneda,
       coalesce((select sum(f.val_com) from doc_fin f
                  where (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
                    and f.tip_doc_fin = 'Ch_INC'), 0) as val_mon_ch_inc
  from doc d
  left join partener p on p.partener = d.partener
  left join lateral (select c.val_mon, c.moneda from doc_fin f
                       join doc c on (c.data_doc, c.tip_doc, c.nr_doc) = (f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin)
                      where (f.data_doc_com, f.tip_doc_com, f.nr_doc_com) = (d.data_doc, d.tip_doc, d.nr_doc)
                        and f.tip_doc_fin = 'Ch_INC'
                      order by f.data_doc_fin, f.nr_doc_fin limit 1) ch on true
 where (d.data_doc, d.tip_doc, d.nr_doc) = (:d, :t, :n))");
// The contracts are found through the lines, not the header, and distinct names a contract once
// however many lines refer to it.
const QString kInvoiceContracts = QStringLiteral(
    "select distinct data_doc_initial as data_contract, tip_doc_initial as tip_contract, nr_doc_initial as "
    "nr_contract from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n and tip_doc_initial = 'Contr_C' "
    "and nr_doc_initial is not null order by 1, 2, 3");
const QString kTourismLicence = QStringLiteral("select coalesce(trim(nr_licenta_turism), '') from eu limit 1");
const QString kTouristContract =
    QStringLiteral("select text_html from views_firmeturism_contract_turist_html where nr_doc = :pNrDoc");
const QString kCheckListing = QStringLiteral("select o_cl_doc_verif_list(:d, :t, :n)");
// The join with lang lets through only a language listed there; an operator whose language is
// missing or unknown gives no row.
const QString kOperatorLanguage =
    QStringLiteral("select e.lang from emitent e join lang l on l.lang = e.lang where e.emitent = :e");
// ilike ignores case, and of several matching templates the first by den_raport is taken, so the
// choice does not vary from run to run.
const QString kTranslatedInvoiceTemplate = QStringLiteral(
    "select r_java_service from raport_tipizate where tipizat = 'FactCI' and da_nu_valuta and da_nu_traducere "
    "and raport ilike :sufix order by den_raport limit 1");

QIR_SQL_STATEMENT("invoices", "print/o_cl_doc_verif_list", kCheckListing, "o_cl_doc_verif_list")
QIR_SQL_STATEMENT("invoices", "print/operatorLanguage", kOperatorLanguage)
QIR_SQL_STATEMENT("invoices", "print/translatedInvoiceTemplate", kTranslatedInvoiceTemplate)
QIR_SQL_STATEMENT("invoices", "print/checksPriceOnPrint", kChecksPriceOnPrint)
QIR_SQL_STATEMENT("invoices", "print/dsContracte", kInvoiceContracts)
QIR_SQL_STATEMENT("invoices", "print/checksStockOnPrint", kChecksStockOnPrint)
QIR_SQL_STATEMENT("invoices", "print/o_verif_pret_scadere_facturi_din_stoc", kCheckPricesBelowStock,
                  "o_verif_pret_scadere_facturi_din_stoc")
QIR_SQL_STATEMENT("invoices", "print/o_doc_uit", kTransportCode, "o_doc_uit")
QIR_SQL_STATEMENT("invoices", "print/stockableLines", kStockableLines)
QIR_SQL_STATEMENT("invoices", "print/markListed", kMarkListed)
QIR_SQL_STATEMENT("invoices", "print/o_ticketing_print_doc_simplificat", kSimplifiedTicketing,
                  "o_ticketing_print_doc_simplificat")
QIR_SQL_STATEMENT("invoices", "print/o_sgr_gen_doc_poz", kDepositLines, "o_sgr_gen_doc_poz")
QIR_SQL_STATEMENT("invoices", "print/o_cl_doc_verif_list_chit", kReceiptCheck, "o_cl_doc_verif_list_chit")
QIR_SQL_STATEMENT("invoices", "print/orderHeader", kOrderHeader, "o_incas_rest_factura")
QIR_SQL_STATEMENT("invoices", "print/ownCompany", kOwnCompany)
QIR_SQL_STATEMENT("invoices", "print/reportCompany", kReportCompany)
QIR_SQL_STATEMENT("invoices", "print/reportHeader", kReportHeader, "o_doc_uit")
QIR_SQL_STATEMENT("invoices", "print/reportLines", kReportLines, "o_doc_poz_val_tva")
QIR_SQL_STATEMENT("invoices", "print/logEInvoiceUpload", kLogEInvoiceUpload)
QIR_SQL_STATEMENT("invoices", "print/mailBody", kMailBody)
QIR_SQL_STATEMENT("invoices", "print/olderPrintFacts", kOlderPrintFacts)
QIR_SQL_STATEMENT("invoices", "print/sendsThroughMailProgram", kMailProgram)
QIR_SQL_STATEMENT("invoices", "print/tourismLicence", kTourismLicence)
QIR_SQL_STATEMENT("invoices", "print/touristContract", kTouristContract)
} // namespace

bool InvoicePrintService::checksPriceOnPrint() { return m_c.scalar(kChecksPriceOnPrint).asBool(); }

bool InvoicePrintService::checksStockOnPrint() { return m_c.scalar(kChecksStockOnPrint).asBool(); }

int InvoicePrintService::checkPricesBelowStock(const DocumentKey& k) {
    // Only the function's pnr is returned; the meaning of the number is left to the caller.
    return m_c.scalar(kCheckPricesBelowStock, keyParams(k, kShortDocKeyNames)).asInt();
}

QString InvoicePrintService::transportCode(const DocumentKey& k) {
    // o_doc_uit also fills the uit column of kReportHeader, so the code read here and the one
    // printed come from the same function.
    return m_c.scalar(kTransportCode, keyParams(k, kShortDocKeyNames)).asString();
}

int InvoicePrintService::stockableLines(const DocumentKey& k) {
    return m_c.scalar(kStockableLines, keyParams(k, kShortDocKeyNames)).asInt();
}

void InvoicePrintService::markListed(const DocumentKey& k) {
    // The number of rows changed is dropped, so the caller is not told whether the invoice had
    // been listed before.
    m_c.execCommand(kMarkListed, keyParams(k, kShortDocKeyNames));
}

void InvoicePrintService::prepareSimplifiedTicketing(const DocumentKey& k) {
    // Run for its effect in the database; the value the function returns is not read.
    m_c.exec(kSimplifiedTicketing, keyParams(k, kShortDocKeyNames));
}

void InvoicePrintService::checkListing(const DocumentKey& k) {
    // Nothing of the answer is read, so a refusal can stop the listing only as an error raised by
    // the call.
    m_c.exec(kCheckListing, keyParams(k, kShortDocKeyNames));
}

QString InvoicePrintService::operatorLanguage(const QString& emitent) {
    return m_c.scalar(kOperatorLanguage, {{QStringLiteral("e"), Value(emitent)}}).asString();
}

std::optional<QString> InvoicePrintService::translatedInvoiceTemplate(const QString& sufix) {
    // the suffix matched literally: "_" is not the one-character wildcard here
    const QString pattern = QStringLiteral("%") + QString(sufix).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // The added "%" stands only in front, so the report's name must end with the suffix. For "_en"
    // the pattern is "%\_en", which matches "Fact_EN" but not "FactXen".
    const Result r = m_c.exec(kTranslatedInvoiceTemplate, {{QStringLiteral("sufix"), Value(pattern)}});
    // No value means that no template matched, which the caller can tell apart from a template
    // found with an empty r_java_service.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0).asString();
}

void InvoicePrintService::checkReceiptTemplate(const DocumentKey& k) {
    // Works like checkListing, with the function meant for receipts: the result is ignored and
    // only an error can report a refusal.
    m_c.exec(kReceiptCheck, keyParams(k, kShortDocKeyNames));
}

// The names are compared exactly, case included. A new receipt template has to be added here to be
// recognised.
bool InvoicePrintService::isReceiptTemplate(const QString& tpl) {
    return tpl == QLatin1String("RL_Fact_Ch") || tpl == QLatin1String("Prompt_Fact_Ch") ||
           tpl == QLatin1String("Prompt_Val_R_Ch");
}

void InvoicePrintService::generateDepositLines(const DocumentKey& k) {
    // The function's result is not read, so the caller does not learn from here how many lines
    // were written.
    m_c.exec(kDepositLines, keyParams(k, kShortDocKeyNames));
}

// The texts handed out from here on are for datasets the caller opens. The report and order
// queries expect the invoice's key in :d, :t and :n, while ownCompanySql takes no parameter.
QString InvoicePrintService::reportCompanySql() { return kReportCompany; }
QString InvoicePrintService::reportHeaderSql() { return kReportHeader; }
QString InvoicePrintService::reportLinesSql() { return kReportLines; }
QString InvoicePrintService::orderHeaderSql() { return kOrderHeader; }
QString InvoicePrintService::ownCompanySql() { return kOwnCompany; }

void InvoicePrintService::logEInvoiceUpload(const DocumentKey& k, const QString& index) {
    Params p = keyParams(k, kShortDocKeyNames);
    // The index is added to the key's parameters under :i, so the short key names must not come to
    // use that letter.
    p.set(QStringLiteral("i"), Value(index));
    m_c.execCommand(kLogEInvoiceUpload, p);
}

// Unlike the settings above, this select has no coalesce around it: an empty config_qir gives no
// row and an unset text gives null.
QString InvoicePrintService::mailBodyText() { return m_c.scalar(kMailBody).asString(); }

QList<DocumentKey> InvoicePrintService::invoiceContracts(const DocumentKey& k) {
    // The loop below reads the columns by position as date, kind and number, which is also the
    // order of the key's fields.
    const Result r = m_c.exec(kInvoiceContracts, keyParams(k, kShortDocKeyNames));
    QList<DocumentKey> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out.append({r.value(i, 0).asDate(), r.value(i, 1).asString(), r.value(i, 2).asString()});
    return out;
}

QString InvoicePrintService::partnerMailAddress(const Value& partner) {
    // Delegates to the application-wide lookup, so that the address used for invoices follows the
    // same rule as elsewhere.
    return AppService::partnerMailAddress(m_c, partner);
}

// The query trims the number and turns null into an empty text, so a licence made only of blanks
// counts as none.
bool InvoicePrintService::tourismLicensed() { return !m_c.scalar(kTourismLicence).asString().isEmpty(); }

std::optional<QString> InvoicePrintService::touristContractHtml(const QString& nrDoc) {
    // The contract is looked up by its number alone, without date or kind; if the view holds
    // several rows for it, the first one returned is used.
    const Result r = m_c.exec(kTouristContract, {{QStringLiteral("pNrDoc"), Value(nrDoc)}});
    // Tells a contract that is not in the view apart from one whose text is empty.
    if (r.rowCount() == 0) return std::nullopt;
    return r.value(0, 0).asString();
}

// Gathers in one query the extra facts of the older print, so that they all describe the same
// state of the invoice. The columns are read by name, and the aliases in kOlderPrintFacts must
// stay as they are.
InvoicePrintService::OlderPrintFacts InvoicePrintService::olderPrintFacts(const DocumentKey& k) {
    const Result r = m_c.exec(kOlderPrintFacts, keyParams(k, kShortDocKeyNames));
    OlderPrintFacts f;
    // For a key that matches no document the caller gets the structure with its initial values and
    // no error.
    if (r.rowCount() == 0) return f;
    // True when the invoice is dated after the end of its base contract, for a 'ServiciiPer'
    // contract that is not cancelled and a partner with da_nu_persoana_juridica set. With data_sf
    // on 30 April, an invoice of 10 May gives true and one of 30 April false. A contract without
    // an end date is measured against today. A missing base document or partner makes the
    // condition null, which the query turns into false.
    f.contractDepasit = r.value(0, QStringLiteral("contract_depasit")).asBool();
    // Kept as a Value, as are the other columns the query leaves nullable for it, so that a
    // missing rate or discount is not mistaken for zero.
    f.monedaRef = r.value(0, QStringLiteral("moneda_ref"));
    f.cursRef = r.value(0, QStringLiteral("curs_ref"));
    // Here val_mon_1 is val_mon rounded to two decimals, with no exception for 'Taxare Inversa',
    // unlike the column of the same name in kReportHeader.
    f.valMon1 = r.value(0, QStringLiteral("val_mon_1")).asDecimal();
    f.valMonMarfa = r.value(0, QStringLiteral("val_mon_marfa")).asDecimal();
    f.procDiscountAplicat = r.value(0, QStringLiteral("proc_discount_aplicat"));
    // The own amount and currency of the first Ch_INC document, which may differ from the part of
    // it allotted to this invoice.
    f.chIncValMon = r.value(0, QStringLiteral("ch_inc_val_mon"));
    f.chIncMoneda = r.value(0, QStringLiteral("ch_inc_moneda")).asString();
    // The sum of val_com over all Ch_INC links of the invoice: two links of 60 and 40 give 100,
    // and none gives 0.
    f.valMonChInc = r.value(0, QStringLiteral("val_mon_ch_inc")).asDecimal();
    return f;
}

bool InvoicePrintService::sendsThroughMailProgram(const QString& emitent) {
    // An unknown operator reads as false, because the coalesce lies outside the inner select and
    // so also covers a missing row.
    return m_c.scalar(kMailProgram, {{QStringLiteral("e"), emitent}}).asBool();
}

} // namespace qir::invoices
