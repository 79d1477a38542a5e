#include "invoices/InvoiceService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir::invoices {

namespace {
const QString kOwnCompanyIn = QStringLiteral("select o_eu_in_lista(:lista)");
const QString kFirstGenerationSource =
    QStringLiteral("select tip_doc_sursa, nr_doc_sursa from doc_creare where data_doc = :data_doc "
                   "and tip_doc = :tip_doc and nr_doc = :nr_doc "
                   "order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa");
const QString kDeleteGenerationLinks = QStringLiteral("delete from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc "
                                                      "and nr_doc = :nr_doc");
const QString kClearLinesOrigin = QStringLiteral("update doc_poz set data_doc_initial = null, tip_doc_initial = null, "
                                                 "nr_doc_initial = null, scv_initial = null where data_doc = :data_doc "
                                                 "and tip_doc = :tip_doc and nr_doc = :nr_doc");
const QString kCopyRedBlack =
    QStringLiteral("select o_fact_copiere_doc_rosu_negru(:data_doc, 'FactCI', :nr_doc, :data_doc_sursa, "
                   "'FactCI', :nr_doc_sursa, :emitent, :eu_punct_lucru, true)");
const QString kIssueVatDocuments =
    QStringLiteral("select mesaj from o_generare_factfi_tva_valuta(:data_doc, :tip_doc, :nr_doc, :emitent)");
const QString kCancelVatDocuments = QStringLiteral("select mesaj from o_anulare_factfi_tva_valuta(:data_doc, :tip_doc, :nr_doc)");
const QString kLogCancellation =
    QStringLiteral("insert into actiuni_baza_date (actiune, emitent, eu_punct_lucru, obs, data_doc, "
                   "tip_doc, nr_doc) values ('Anulare FactCI', :emitent, :pl, '', :data_doc, "
                   ":tip_doc, :nr_doc)");

QIR_SQL_STATEMENT("invoices", "invoice/o_eu_in_lista", kOwnCompanyIn, "o_eu_in_lista")
QIR_SQL_STATEMENT("invoices", "invoice/firstGenerationSource", kFirstGenerationSource)
QIR_SQL_STATEMENT("invoices", "invoice/deleteGenerationLinks", kDeleteGenerationLinks)
QIR_SQL_STATEMENT("invoices", "invoice/clearLinesOrigin", kClearLinesOrigin)
QIR_SQL_STATEMENT("invoices", "invoice/o_fact_copiere_doc_rosu_negru", kCopyRedBlack, "o_fact_copiere_doc_rosu_negru")
QIR_SQL_STATEMENT("invoices", "invoice/o_generare_factfi_tva_valuta", kIssueVatDocuments, "o_generare_factfi_tva_valuta")
QIR_SQL_STATEMENT("invoices", "invoice/o_anulare_factfi_tva_valuta", kCancelVatDocuments, "o_anulare_factfi_tva_valuta")
QIR_SQL_STATEMENT("invoices", "invoice/logCancellation", kLogCancellation)

} // namespace

Params invoiceKeyParams(const DocumentKey& k) {
    return {{QStringLiteral("data_doc"), Value(k.dataDoc)}, {QStringLiteral("tip_doc"), Value(k.tipDoc)},
            {QStringLiteral("nr_doc"), Value(k.nrDoc)}};
}

bool InvoiceService::ownCompanyIn(const QString& list) {
    return m_c.scalar(kOwnCompanyIn, {{QStringLiteral("lista"), list}}).asBool();
}

std::optional<InvoiceService::Source> InvoiceService::firstGenerationSource(const DocumentKey& k) {
    const Result r = m_c.exec(kFirstGenerationSource, invoiceKeyParams(k));
    if (r.rowCount() == 0) return std::nullopt;
    return Source{r.value(0, 0).asString(), r.value(0, 1).asString()};
}

void InvoiceService::removeGenerationLinks(const DocumentKey& k) {
    const Params p = invoiceKeyParams(k);
    Transaction t(m_c);
    m_c.execCommand(kDeleteGenerationLinks, p);
    m_c.execCommand(kClearLinesOrigin, p);
    t.commit();
}

void InvoiceService::copyRedBlack(const QDate& targetDate, const QString& targetNr, const DocumentKey& source,
                                  const Value& emitent, const Value& workPoint) {
    m_c.exec(kCopyRedBlack, {{QStringLiteral("data_doc"), targetDate},
                             {QStringLiteral("nr_doc"), targetNr},
                             {QStringLiteral("data_doc_sursa"), source.dataDoc},
                             {QStringLiteral("nr_doc_sursa"), source.nrDoc},
                             {QStringLiteral("emitent"), emitent},
                             {QStringLiteral("eu_punct_lucru"), workPoint}});
}

QString InvoiceService::issueVatDocuments(const DocumentKey& k, const Value& emitent) {
    Params p = invoiceKeyParams(k);
    p.set(QStringLiteral("emitent"), emitent);
    return m_c.scalar(kIssueVatDocuments, p).asString();
}

QString InvoiceService::cancelVatDocuments(const DocumentKey& k) {
    return m_c.scalar(kCancelVatDocuments, invoiceKeyParams(k)).asString();
}

void InvoiceService::logCancellation(const DocumentKey& k, const Value& emitent, const Value& workPoint) {
    m_c.execCommand(kLogCancellation, {{QStringLiteral("emitent"), emitent},
                                       {QStringLiteral("pl"), workPoint},
                                       {QStringLiteral("data_doc"), k.dataDoc},
                                       {QStringLiteral("tip_doc"), k.tipDoc},
                                       {QStringLiteral("nr_doc"), k.nrDoc}});
}

} // namespace qir::invoices
