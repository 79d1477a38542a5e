/*
 * Carries a needs document from its products to reserved materials and a consumption voucher. The
 * methods take the document's key, bind it as :d, :t and :n, and leave the stock and document
 * logic to database functions. The two that create a document, reserveMaterials and issueVoucher,
 * do so inside a transaction and then find the new number through lastIssued, which relies on the
 * new document pointing back to the needs as its base. Products must be present before
 * computeNeeds, which derives the lines that hasNeeds looks for.
 */
#include "production/NeedsService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
const QString kComputeNeeds = QStringLiteral("select o_productie_calcul_necesar(:d, :t, :n, :e)");
const QString kCheckReservation = QStringLiteral("select o_rezervare_verif(:d, :t, :n)");
const QString kStockOperate = QStringLiteral("select o_stoc_scad(:d, :t, :n)");
// Two keys meet here: :dn and :nn belong to the receipt being made, while :d, :t and :n name the
// needs document it is made from.
const QString kGenerateReceipt =
    QStringLiteral("select o_gen_generare_nir(:dn, 'NIR', :nn, :mag, :em, :op, :d, :t, :n)");
// Several documents of one kind and date can share the same base, so the highest doc_id picks the
// one created last.
const QString kLastIssued =
    QStringLiteral("select nr_doc from doc where tip_doc = :tb and data_doc = :db "
                   "and data_doc_baza = :d and tip_doc_baza = :t and nr_doc_baza = :n order by doc_id desc limit 1");
const QString kIssueVoucher = QStringLiteral("select o_productie_gen_bc_din_necesar(:d, :t, :n, :db, 'BC', :nb, :e)");
const QString kCancelReservation = QStringLiteral("select o_rezervare_anul(:d, :t, :n)");
const QString kLastProductScv = QStringLiteral(
    "select coalesce(max(scv), 0) from doc_necesar_produse where data_doc = :d and tip_doc = :t and nr_doc = :n");
const QString kHasNeeds =
    QStringLiteral("select exists (select from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n)");
// An order line belongs to its own com_int, and to that of the order header only when the line has
// none. Quantities are summed per article, so orders for 3 and 5 of one article become a single
// line of 8. Lines are numbered from 1 in article order, whatever numbers the document already
// holds.
const QString kLoadProductsFromOrders = QStringLiteral(R"(
insert into doc_necesar_produse (data_doc, tip_doc, nr_doc, scv, produs, cant, emitent)
select :d, :t, :n, row_number() over (order by c.articol), c.articol, c.cant, :e
  from (select p.articol, sum(p.cant) as cant
          from doc_poz p join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
         where d.tip_doc = 'Cmd_C' and coalesce(p.com_int, d.com_int) = :ci
         group by p.articol) c
 order by c.articol)");
const QString kInvoicesWithoutReceipt = QStringLiteral("select exists (select from view_verif_nir)");

QIR_SQL_STATEMENT("production", "needs/invoicesWithoutReceipt", kInvoicesWithoutReceipt)
QIR_SQL_STATEMENT("production", "needs/o_productie_calcul_necesar", kComputeNeeds, "o_productie_calcul_necesar")
QIR_SQL_STATEMENT("production", "needs/o_rezervare_verif", kCheckReservation, "o_rezervare_verif")
QIR_SQL_STATEMENT("production", "needs/o_stoc_scad", kStockOperate, "o_stoc_scad")
QIR_SQL_STATEMENT("production", "needs/o_gen_generare_nir", kGenerateReceipt, "o_gen_generare_nir")
QIR_SQL_STATEMENT("production", "needs/lastIssued", kLastIssued)
QIR_SQL_STATEMENT("production", "needs/o_productie_gen_bc_din_necesar", kIssueVoucher, "o_productie_gen_bc_din_necesar")
QIR_SQL_STATEMENT("production", "needs/o_rezervare_anul", kCancelReservation, "o_rezervare_anul")
QIR_SQL_STATEMENT("production", "needs/lastProductScv", kLastProductScv)
QIR_SQL_STATEMENT("production", "needs/hasNeeds", kHasNeeds)
QIR_SQL_STATEMENT("production", "needs/loadProductsFromOrders", kLoadProductsFromOrders)

} // namespace

void NeedsService::computeNeeds(const DocumentKey& k, const QString& emitent) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("e"), Value(emitent));
    m_c.exec(kComputeNeeds, p);
}

void NeedsService::checkReservation(const DocumentKey& k) {
    m_c.exec(kCheckReservation, keyParams(k, kShortDocKeyNames));
}

QString NeedsService::lastIssued(const DocumentKey& k, const QString& tipDoc, const QDate& dataDoc) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("tb"), Value(tipDoc));
    p.set(QStringLiteral("db"), Value(dataDoc));
    return m_c.scalar(kLastIssued, p).asString();
}

QString NeedsService::reserveMaterials(const DocumentKey& k, const QDate& dataNir, const QString& nrNir,
                                       const Value& magazie, const Value& emitent, const Value& operatorName) {
    // The steps stand or fall together: an exception from any of them leaves before commit is
    // reached, so stock is not left discharged without its receipt.
    Transaction t(m_c);
    // This must come first, because the receipt is generated from what the discharge took.
    m_c.exec(kStockOperate, keyParams(k, kShortDocKeyNames));
    Params g = keyParams(k, kShortDocKeyNames);
    g.set(QStringLiteral("dn"), Value(dataNir));
    g.set(QStringLiteral("nn"), Value(nrNir));
    g.set(QStringLiteral("mag"), magazie);
    g.set(QStringLiteral("em"), emitent);
    g.set(QStringLiteral("op"), operatorName);
    m_c.exec(kGenerateReceipt, g);
    // The number is read back rather than taken from nrNir, since the database may have assigned
    // its own. The lookup uses the same date that was bound as :dn.
    const QString nr = lastIssued(k, QStringLiteral("NIR"), dataNir);
    // The same stock statement runs again, now with the receipt's key instead of the needs' key;
    // it needs the number just found.
    m_c.exec(kStockOperate, keyParams({dataNir, QStringLiteral("NIR"), nr}, kShortDocKeyNames));
    t.commit();
    return nr;
}

QString NeedsService::issueVoucher(const DocumentKey& k, const QDate& dataBc, const QString& nrBc,
                                   const QString& emitent) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("db"), Value(dataBc));
    p.set(QStringLiteral("nb"), Value(nrBc));
    p.set(QStringLiteral("e"), Value(emitent));
    Transaction t(m_c);
    m_c.exec(kIssueVoucher, p);
    // Runs before the commit, on the same connection, so it sees the voucher just created. The
    // kind must match the 'BC' written into kIssueVoucher.
    const QString nr = lastIssued(k, QStringLiteral("BC"), dataBc);
    t.commit();
    return nr;
}

void NeedsService::cancelReservation(const DocumentKey& k) {
    m_c.exec(kCancelReservation, keyParams(k, kShortDocKeyNames));
}

int NeedsService::lastProductScv(const DocumentKey& k) {
    // An aggregate without group by returns one row even when nothing matches, so reading row 0 is
    // valid for a document without products and gives 0.
    return m_c.exec(kLastProductScv, keyParams(k, kShortDocKeyNames)).value(0, 0).asInt();
}

bool NeedsService::hasNeeds(const DocumentKey& k) {
    return m_c.scalar(kHasNeeds, keyParams(k, kShortDocKeyNames)).asBool();
}

void NeedsService::loadProductsFromOrders(const DocumentKey& k, const QString& comInt, const QString& emitent) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("ci"), Value(comInt));
    p.set(QStringLiteral("e"), Value(emitent));
    m_c.exec(kLoadProductsFromOrders, p);
}

// Takes no key: the answer concerns the whole view, not one needs document.
bool NeedsService::invoicesWithoutReceipt() { return m_c.scalar(kInvoicesWithoutReceipt).asBool(); }

} // namespace qir
