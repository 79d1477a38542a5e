/*
 * Runs the statements behind a client invoice's cash receipt: the lines and point-of-sale settings
 * are read for it, and a receipt is undone by removing its links, document and collection. The
 * methods bind the invoice's key, or the workstation's id, to the constants below and run them on
 * the connection m_c. Statements that take the whole key name it :d, :t and :n, which is why those
 * calls pass kShortDocKeyNames.
 */
#include "invoices/InvoiceReceiptService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "invoices/InvoiceService.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
const QString kMarkRelisted =
    QStringLiteral("update doc set obs_txt = :o where data_doc = :d and tip_doc = 'FactCI' and nr_doc = :n");
// The unit price is rounded after VAT is added: 10.00 at 19 % gives 11.90. The left join keeps a
// line whose rate has no row in tva, with an empty VAT group. Ordering by scv keeps the invoice's
// line order.
const QString kReceiptLines = QStringLiteral(R"(
select left(p.articol, 14) as den_scurta, p.cant, round(p.pret * (1 + p.proc_tva / 100), 2) as pret_cu_tva,
       coalesce(tva.gr_tva::text, '') as nr_grupa_tva
  from doc_poz p left join tva on tva.proc_tva = p.proc_tva
 where p.data_doc = :d and p.tip_doc = :t and p.nr_doc = :n
 order by p.scv)");
const QString kPointOfSale =
    QStringLiteral("select magazie, program_casa, comanda_executie, director_date from pos where pos_id = :id");
// An invoice can be linked to several B_CasaF documents; the ordering makes the earliest date,
// then the lowest number, the one picked.
const QString kFirstReceiptDocument =
    QStringLiteral("select data_doc_fin, nr_doc_fin from doc_fin where data_doc_com = :d and "
                   "tip_doc_com = :t and nr_doc_com = :n and tip_doc_fin = 'B_CasaF' "
                   "order by data_doc_fin, nr_doc_fin limit 1");
const QString kDeleteReceiptLinks =
    QStringLiteral("delete from doc_fin where data_doc_com = :d and tip_doc_com = :t and nr_doc_com = :n "
                   "and tip_doc_fin = 'B_CasaF'");
const QString kDeleteReceiptDocument =
    QStringLiteral("delete from doc where data_doc = :d and tip_doc = 'B_CasaF' and nr_doc = :n");
const QString kDeleteReceiptCollection = QStringLiteral("select * from o_client_sterg_bcasaf(:d, :t, :n)");

QIR_SQL_STATEMENT("invoices", "receipt/markRelisted", kMarkRelisted)
QIR_SQL_STATEMENT("invoices", "receipt/receiptLines", kReceiptLines)
QIR_SQL_STATEMENT("invoices", "receipt/pointOfSale", kPointOfSale)
QIR_SQL_STATEMENT("invoices", "receipt/firstReceiptDocument", kFirstReceiptDocument)
QIR_SQL_STATEMENT("invoices", "receipt/deleteReceiptLinks", kDeleteReceiptLinks)
QIR_SQL_STATEMENT("invoices", "receipt/deleteReceiptDocument", kDeleteReceiptDocument)
QIR_SQL_STATEMENT("invoices", "receipt/o_client_sterg_bcasaf", kDeleteReceiptCollection, "o_client_sterg_bcasaf")
} // namespace

void InvoiceReceiptService::markRelisted(const DocumentKey& k, const QString& obs) {
    m_c.execCommand(kMarkRelisted, {{QStringLiteral("o"), Value(obs)},
                                    {QStringLiteral("d"), Value(k.dataDoc)},
                                    {QStringLiteral("n"), Value(k.nrDoc)}});
}

QList<casa::LinieBon> InvoiceReceiptService::receiptLines(const DocumentKey& k) {
    const Result lines = m_c.exec(kReceiptLines, keyParams(k, kShortDocKeyNames));
    QList<casa::LinieBon> out;
    for (int i = 0; i < lines.rowCount(); ++i)
        out << casa::LinieBon{lines.value(i, 0).asString(), lines.value(i, 1).asDecimal(),
                              lines.value(i, 2).asDecimal(), lines.value(i, 3).asString()};
    return out;
}

std::optional<InvoiceReceiptService::PointOfSale> InvoiceReceiptService::pointOfSale(const QString& posId) {
    const Result pos = m_c.exec(kPointOfSale, {{QStringLiteral("id"), Value(posId)}});
    // No row means that the id is not in pos, which differs from a row with empty settings.
    if (pos.rowCount() == 0) return std::nullopt;
    return PointOfSale{pos.value(0, 0).asString(), pos.value(0, 1).asString(), pos.value(0, 2).asString(),
                       pos.value(0, 3).asString()};
}

void InvoiceReceiptService::deleteReceiptDocument(const DocumentKey& k) {
    const Params p = keyParams(k, kShortDocKeyNames);
    // The receipt's key is read before the links go, because doc_fin is the only place this method
    // finds it. Deleting the links first would leave nothing to identify the document by. With no
    // link the delete runs on no rows and the document step is skipped.
    const Result r = m_c.exec(kFirstReceiptDocument, p);
    m_c.execCommand(kDeleteReceiptLinks, p);
    if (r.rowCount() > 0)
        m_c.execCommand(kDeleteReceiptDocument,
                        {{QStringLiteral("d"), r.value(0, 0)}, {QStringLiteral("n"), r.value(0, 1)}});
}

void InvoiceReceiptService::deleteReceiptCollection(const DocumentKey& k) {
    // The rows that the function returns are not used; a refusal reaches the caller as a DbError.
    m_c.exec(kDeleteReceiptCollection, keyParams(k, kShortDocKeyNames));
}

} // namespace qir::invoices
