/*
 * Each operation here binds an invoice's key (date, kind, number), plus a few extra values, to a
 * fixed SQL text and runs it on the service's connection, so the stock logic itself sits in the
 * database functions. The NIR steps hang together by date and number: a number is obtained, the
 * NIR is generated under it from the invoice, and it is then operated by the same pair. No method
 * opens a transaction here, so a caller that needs several steps to stand or fall together has to
 * provide one.
 */
#include "invoices/InvoiceStockService.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "invoices/InvoiceService.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
// The kind is fixed in the text, so the key's own tip_doc does not affect the count. The inner
// join drops lines without a matching article, and a null da_nu_produs_finit counts as false.
const QString kFinishedProductLines =
    QStringLiteral("select count(*) from doc_poz p join articol a on a.articol = p.articol "
                   "where p.data_doc = :data_doc and p.tip_doc = 'FactCI' and p.nr_doc = :nr_doc "
                   "and a.da_nu_produs_finit");
const QString kFinishedProductsVoucher =
    QStringLiteral("select vnr_bc from o_productie_generare_bc_din_np(:data_doc, :tip_doc, :nr_doc)");
const QString kHasRebateLine =
    QStringLiteral("select exists (select from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc "
                   "and nr_doc = :nr_doc and articol = 'RABAT')");
const QString kRebateLines = QStringLiteral("select * from o_generare_pozitii_rabat(:data_doc, :tip_doc, :nr_doc)");
// :data_doc stands twice: first as the date of the new NIR, then as part of the source invoice's
// key. The NIR therefore always bears the invoice's date.
const QString kGenerateNir =
    QStringLiteral("select o_gen_generare_nir(:data_doc, 'NIR', :nr, :mag, :emitent, :operator, "
                   ":data_doc, :tip_doc, :nr_doc)");
const QString kIssueTransfer =
    QStringLiteral("select mesaj from o_generare_bt_nir_din_factci(:data_doc, :tip_doc, :nr_doc, :emitent)");
// The left join keeps lines that have no article row. For these a.da_nu_subventie is null, and
// without the coalesce "not null" would be null and the where would drop them.
const QString kNirListingLines =
    QStringLiteral("select p.*, d.partener, o_doc_poz_val(p.cant, p.pret)::numeric(18,2) as val, a.cod_art, a.cod_bare "
                   "from doc_poz p join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc) "
                   "left join articol a on a.articol = p.articol "
                   "where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc "
                   "and not coalesce(a.da_nu_subventie, false) order by p.scv");
const QString kPrepareLotOffer =
    QStringLiteral("select o_oferta_stoc_pe_lot_pregatire(:mag, :data_doc, :tip_doc, :nr_doc, "
                   ":scv, :articol)");
const QString kOperateLotOffer =
    QStringLiteral("select o_oferta_stoc_pe_scv_lot_data_expirare(:data_doc, :tip_doc, :nr_doc, :scv)");
const QString kDissociateSerial = QStringLiteral("select o_serial_no_dezasociaza(:serial_no)");
// chr(9) is the tab that associateSerials joins the numbers with; the two separators must change
// together.
const QString kAssociateSerials = QStringLiteral("select o_serial_no_asociaza(:data_doc, :tip_doc, :nr_doc, :scv, "
                                                 "string_to_array(:serii, chr(9)))");
const QString kNirListingCompany = QStringLiteral("select * from eu");

// The optional last argument names the function a statement exists to call. Plain queries go
// without it, even nirListingLines, which uses o_doc_poz_val within its select.
QIR_SQL_STATEMENT("invoices", "stock/finishedProductLines", kFinishedProductLines)
QIR_SQL_STATEMENT("invoices", "stock/o_productie_generare_bc_din_np", kFinishedProductsVoucher,
                  "o_productie_generare_bc_din_np")
QIR_SQL_STATEMENT("invoices", "stock/hasRebateLine", kHasRebateLine)
QIR_SQL_STATEMENT("invoices", "stock/o_generare_pozitii_rabat", kRebateLines, "o_generare_pozitii_rabat")
QIR_SQL_STATEMENT("invoices", "stock/o_gen_generare_nir", kGenerateNir, "o_gen_generare_nir")
QIR_SQL_STATEMENT("invoices", "stock/o_generare_bt_nir_din_factci", kIssueTransfer, "o_generare_bt_nir_din_factci")
QIR_SQL_STATEMENT("invoices", "stock/o_oferta_stoc_pe_lot_pregatire", kPrepareLotOffer,
                  "o_oferta_stoc_pe_lot_pregatire")
QIR_SQL_STATEMENT("invoices", "stock/o_oferta_stoc_pe_scv_lot_data_expirare", kOperateLotOffer,
                  "o_oferta_stoc_pe_scv_lot_data_expirare")
QIR_SQL_STATEMENT("invoices", "stock/o_serial_no_dezasociaza", kDissociateSerial, "o_serial_no_dezasociaza")
QIR_SQL_STATEMENT("invoices", "stock/o_serial_no_asociaza", kAssociateSerials, "o_serial_no_asociaza")
QIR_SQL_STATEMENT("invoices", "stock/nirListingLines", kNirListingLines)
QIR_SQL_STATEMENT("invoices", "stock/nirListingCompany", kNirListingCompany)

} // namespace

// An aggregate without group by returns one row even when no line matches, so an invoice with no
// such lines gives 0.
long long InvoiceStockService::finishedProductLines(const DocumentKey& k) {
    return m_c.scalar(kFinishedProductLines, keyParams(k)).asInt64();
}

// The voucher number is passed on as a Value, unconverted, so a null from the function is left for
// the caller to tell apart.
Value InvoiceStockService::generateFinishedProductsVoucher(const DocumentKey& k) {
    return m_c.scalar(kFinishedProductsVoucher, keyParams(k));
}

bool InvoiceStockService::hasRebateLine(const DocumentKey& k) {
    return m_c.scalar(kHasRebateLine, keyParams(k)).asBool();
}

// Run for its effect on the invoice; the rows the function returns are discarded.
void InvoiceStockService::generateRebateLines(const DocumentKey& k) { m_c.exec(kRebateLines, keyParams(k)); }

QString InvoiceStockService::nextNirNumber(const Value& emitent, const Value& warehouse, const QDate& date) {
    return AppService::nextNirNumber(m_c, emitent, warehouse, date);
}

// The date is taken from the invoice and cannot be chosen, so `nr` should be a number obtained for
// that same date.
void InvoiceStockService::generateNir(const DocumentKey& invoice, const QString& nr, const Value& warehouse,
                                      const Value& emitent, const Value& oper) {
    m_c.exec(kGenerateNir, {{QStringLiteral("data_doc"), invoice.dataDoc},
                            {QStringLiteral("nr"), nr},
                            {QStringLiteral("mag"), warehouse},
                            {QStringLiteral("emitent"), emitent},
                            {QStringLiteral("operator"), oper},
                            {QStringLiteral("tip_doc"), invoice.tipDoc},
                            {QStringLiteral("nr_doc"), invoice.nrDoc}});
}

// For a NIR made by generateNir, `date` is the invoice's date, as that is the one it was created
// under.
void InvoiceStockService::operateNir(const QDate& date, const QString& nr) {
    AppService::operateNir(m_c, date, nr);
}

QString InvoiceStockService::issueTransfer(const DocumentKey& k, const Value& emitent) {
    Params p = keyParams(k);
    p.set(QStringLiteral("emitent"), emitent);
    return m_c.scalar(kIssueTransfer, p).asString();
}

void InvoiceStockService::prepareLotOffer(const QString& warehouse, const DocumentKey& k, int scv,
                                          const QString& article) {
    // Parameters are bound by name, so the order of the set calls need not follow the function's
    // argument order, where the warehouse comes first.
    m_c.exec(kPrepareLotOffer, keyParams(k)
                                   .set(QStringLiteral("mag"), warehouse)
                                   .set(QStringLiteral("scv"), scv)
                                   .set(QStringLiteral("articol"), article));
}

void InvoiceStockService::operateLotOffer(const DocumentKey& k, int scv) {
    m_c.exec(kOperateLotOffer, keyParams(k).set(QStringLiteral("scv"), scv));
}

// Only the serial number is bound: no invoice or line narrows the call.
void InvoiceStockService::dissociateSerial(const Value& serialNo) {
    m_c.exec(kDissociateSerial, {{QStringLiteral("serial_no"), serialNo}});
}

// The list travels as one tab-separated text and is split again in SQL: "A1" and "A2" become
// "A1<tab>A2", then the array {A1,A2}. A serial that itself held a tab would arrive as two.
void InvoiceStockService::associateSerials(const DocumentKey& line, int scv, const QStringList& serials) {
    m_c.exec(
        kAssociateSerials,
        keyParams(line).set(QStringLiteral("scv"), scv).set(QStringLiteral("serii"), serials.join(QLatin1Char('\t'))));
}

// The company query takes no parameters and runs even when the invoice yields no lines, so an
// empty listing still has its company data.
InvoiceStockService::NirListing InvoiceStockService::nirListing(const DocumentKey& k) {
    NirListing out;
    out.lines = m_c.exec(kNirListingLines, keyParams(k));
    out.company = m_c.exec(kNirListingCompany);
    return out;
}

} // namespace qir::invoices
