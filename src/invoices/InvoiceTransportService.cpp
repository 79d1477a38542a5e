/*
 * Runs four single statements on the caller's connection: three call a database function that does
 * all the work, and the fourth reads one percentage. Each SQL text is a constant shared by its
 * registration and by the method that runs it, so the registered text and the executed one cannot
 * drift apart. The three function calls drop their result, so a caller learns of a refusal only
 * through the error raised.
 */
#include "invoices/InvoiceTransportService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
const QString kTransport =
    QStringLiteral("select o_gen_generare_factci_din_cmd_f_transport(:pdata_doc, :ptip_doc, :pnr_doc, "
                   ":pdata_factci, :ptip_factci, :pnr_factci)");
// The coalesce stands outside the subselect, so a missing article row and a null percentage both
// give 0. The limit keeps several matching rows from failing as a scalar subquery.
const QString kDefaultCommission =
    QStringLiteral("select coalesce((select proc_comision_la_vinzare_romania from articol "
                   "where articol = 'Comision' and proc_tva = :proc_tva limit 1), 0)");
const QString kCommission = QStringLiteral("select o_fact_comision_tap_aplicat(:d, :t, :n)");
const QString kNivaro = QStringLiteral("select o_import_nivaro_iata(:pemitent, :pdatadoc, :ptipdoc, :pnrdoc)");

QIR_SQL_STATEMENT("invoices", "transport/o_gen_generare_factci_din_cmd_f_transport", kTransport,
                  "o_gen_generare_factci_din_cmd_f_transport")
QIR_SQL_STATEMENT("invoices", "transport/dsArticol1", kDefaultCommission)
QIR_SQL_STATEMENT("invoices", "transport/o_fact_comision_tap_aplicat", kCommission, "o_fact_comision_tap_aplicat")
QIR_SQL_STATEMENT("invoices", "transport/o_import_nivaro_iata", kNivaro, "o_import_nivaro_iata")
} // namespace

// Two document keys travel in one parameter set: the order's under the kProcDocKeyNames names, the
// invoice's added under the *_factci names.
void InvoiceTransportService::invoiceTransportOrder(const DocumentKey& order, const DocumentKey& invoice) {
    m_c.exec(kTransport, keyParams(order, kProcDocKeyNames)
                             .set(QStringLiteral("pdata_factci"), Value(invoice.dataDoc))
                             .set(QStringLiteral("ptip_factci"), Value(invoice.tipDoc))
                             .set(QStringLiteral("pnr_factci"), Value(invoice.nrDoc)));
}

Decimal InvoiceTransportService::defaultCommission() {
    return m_c.scalar(kDefaultCommission, {{QStringLiteral("proc_tva"), Value(24)}}).asDecimal();
}

void InvoiceTransportService::applyCommission(const DocumentKey& k) {
    // The date goes as text here, unlike in the other calls: 5 March 2024 is sent as "05.03.2024".
    m_c.exec(kCommission, {{QStringLiteral("d"), Value(k.dataDoc.toString(QStringLiteral("dd.MM.yyyy")))},
                           {QStringLiteral("t"), Value(k.tipDoc)},
                           {QStringLiteral("n"), Value(k.nrDoc)}});
}

void InvoiceTransportService::supplierInvoiceNivaro(const QString& emitent, const DocumentKey& k) {
    m_c.exec(kNivaro, {{QStringLiteral("pemitent"), Value(emitent)},
                       {QStringLiteral("pdatadoc"), Value(k.dataDoc)},
                       {QStringLiteral("ptipdoc"), Value(k.tipDoc)},
                       {QStringLiteral("pnrdoc"), Value(k.nrDoc)}});
}

} // namespace qir::invoices
