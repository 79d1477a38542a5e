/*
 * Prints an order for an invoice in two stages: the template is settled first, then the report is
 * produced by one of two routes. A service template is handed to the procedures window, whose
 * answer is returned as it is; a local one gets three datasets and the amount in words. The local
 * route reports a missing invoice by throwing, not through the returned text.
 */
#include "invoices/dialogs/FrmDispozitieIncasare.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportLayout.h"
#include "invoices/InvoicePrintService.h"
#include "core/DocumentKeyParams.h"

namespace qir {

TfrmDispozitieIncasare::TfrmDispozitieIncasare() : Form(QStringLiteral("frmDispozitieIncasare")) {
    setWindowTitle(QStringLiteral("Dispozitie de incasare"));
}

QString TfrmDispozitieIncasare::tipareste(Connection& c, const DocumentKey& k, Fel fel, QWidget* parent) {
    const bool incasare = fel == Fel::Incasare;
    // the template: none -> the project's own order; one -> it; several -> the operator's choice
    const AlegereTipizat t =
        TfrmAlegeTipizat::alege(incasare ? QStringLiteral("DI_F") : QStringLiteral("DispLiv"), false, false);
    QString name;
    if (t.randuri == 0)
        name = incasare ? QStringLiteral("DispozitieIncasare") : QStringLiteral("DispozitieLivrareNorme");
    else if (t.ales && t.ales->da_nu_r_java_service)
        return ensureFrmProcedures(session()).printDoc(k.dataDoc, k.tipDoc, k.nrDoc, true, t.ales->r_java_service);
    else if (t.ales)
        name = t.ales->raport;
    // The name is still empty when templates exist but none was chosen, or when the chosen one
    // names no report. The empty answer means nothing went wrong, so the caller cannot tell this
    // from a printed order.
    if (name.isEmpty()) return {};

    // The report data keeps pointers to these local datasets, so the report has to be finished
    // with them before this function returns.
    Dataset doc(&c, invoices::InvoicePrintService::orderHeaderSql());
    Dataset linii(&c, invoices::InvoicePrintService::reportLinesSql());
    Dataset eu(&c, invoices::InvoicePrintService::ownCompanySql());
    // The own company's statement takes no document key, so only the header and the lines are
    // bound.
    for (Dataset* ds : {&doc, &linii}) bindDocumentKey(*ds, k, kShortDocKeyNames);
    doc.open();
    // This must precede building the report data, which reads rest_de_incasat and moneda from the
    // header's current row.
    if (doc.isEmpty()) throw UserError(QStringLiteral("Factura nu exista!"));
    linii.open();
    eu.open();
    report::ReportData data;
    data.bind(QStringLiteral("RDSCDoc"), &doc)
        .bind(QStringLiteral("RDSCDoc_poz"), &linii)
        .bind(QStringLiteral("RDSCEu"), &eu)
        .param(QStringLiteral("SumaInLitere"),
               Value(NumarInLitere(doc.value(QStringLiteral("rest_de_incasat")).asDecimal(),
                                   doc.asString(QStringLiteral("moneda")))));
    qir::runLocalReport(QStringLiteral("Rv_DispozitieIncasare"), name, data, TfrmDispozitieIncasare::reportRunner(),
                        parent);
    return {};
}

} // namespace qir
