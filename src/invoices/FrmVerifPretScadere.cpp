/*
 * Lists the price-check rows of one invoice for the current session, totals the loss and asks
 * whether to go on. The document key must be set before the question is put, because loading the
 * rows uses it.
 */
#include "invoices/FrmVerifPretScadere.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"
#include "core/DocumentKeyParams.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmVerifPretScadereFacturaDinStoc)

static QueryWindowSpec verifPretSpec() {
    QueryWindowSpec s("frmVerifPretScadereFacturaDinStoc", "Verificare pret scadere factura din stoc", "VerifFacturi");
    // The session key keeps out rows that another session's check left for the same invoice.
    s.sql = QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, scv, articol, cant, pret_factura, pret_stoc, diferenta_pret, pierdere
  from tverif_facturi
 where session_key = qir_session_key() and data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc
 order by scv)");
    s.params = {"data_doc", "tip_doc", "nr_doc"};
    s.picker = true;
    s.pickerCaption = QStringLiteral("OK LISTARE CU PIERDERE");
    return s;
}

TfrmVerifPretScadereFacturaDinStoc::TfrmVerifPretScadereFacturaDinStoc() : TQueryWindow(verifPretSpec()) {
    grid().addFooterSummary(QStringLiteral("pierdere"), grid::SummaryKind::Sum);
}

void TfrmVerifPretScadereFacturaDinStoc::setDocument(const QDate& dataDoc, const QString& tipDoc,
                                                     const QString& nrDoc) {
    bindDocumentKey(*this, {dataDoc, tipDoc, nrDoc});
}

// Accepting the picker means going on despite the loss; closing the window in another way gives
// false.
bool TfrmVerifPretScadereFacturaDinStoc::confirmLoss() {
    if (!isVisible()) load();
    return showModal() == QDialog::Accepted;
}

} // namespace qir
