// The export invoice's lines generated from its sources (delivery notes,
// invoices to draw up, client contracts and orders) and the generation taken
// back. The database functions write the lines and the links; the window
// lists the candidates, calls the function per chosen document and re-reads.
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Window.h"
#include "invoices/ExportInvoiceWork.h"
#include "invoices/FacturaGenerare.h"
#include "invoices/FrmClientFacturiExterne.h"
#include "invoices/InvoiceGenerationService.h"
#include <QDialog>

namespace qir {

namespace {
const QString kArePozitii = QStringLiteral("Factura are deja pozitii!");
const QString kNegenerata = QStringLiteral("pozitiile acestei facturi nu au fost create prin generare");

// The lines re-read (also after a refusal); the header too when `header`.
void reread(TfrmClientFacturiExterne& w, bool header) {
    if (header && !w.header().isEditing()) w.refreshHeader();
    if (w.lines().isActive() && !w.lines().isEditing()) w.lines().refresh();
}
} // namespace

void TfrmClientFacturiExterne::generareDinSurse(const QString& tipSursa) {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    const bool aviz = tipSursa == QLatin1String("AVZ_C");
    invoices::InvoiceGenerationService gen(conn());
    if (gen.hasGenerationLinks(k)) {
        dialogs().message(
            aviz ? QStringLiteral("Factura e deja generata!Lansati meniul de Anulare Generare si apoi reluati "
                                  "Generarea ! ")
                 : QStringLiteral("Lansati meniul de Anulare Generare si apoi reluati Geanerarea ! "));
        return;
    }
    if (gen.lineCount(k) > 0) {
        dialogs().message(kArePozitii);
        return;
    }
    invoices::ExportInvoiceWork work(conn());
    auto& list = form<TfrmDoc_sursa>();
    {
        BusyCursor busy;
        list.setRows(work.candidates(k, tipSursa));
    }
    if (list.showModal() == QDialog::Accepted) {
        for (const DocumentKey& s : list.selected()) {
            BusyCursor busy;
            try {
                work.generateFromSource(s, k);
            } catch (const DbError& e) {
                reread(*this, false);
                dialogs().message(e.message(), MessageKind::Error);
                continue;
            }
            reread(*this, false);
        }
    }
    // the delivery notes may have filled the header (work point, internal order)
    reread(*this, aviz);
    showValues();
}

void TfrmClientFacturiExterne::generareDinDocBaza(const QString& tipBaza) {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& p = form<TfrmComanda_Contract>();
    if (p.pick(header().value(QStringLiteral("partener")), tipBaza)) {
        BusyCursor busy;
        try {
            invoices::ExportInvoiceWork(conn()).generateFromRest(p.selected().first(), k);
        } catch (const DbError& e) {
            reread(*this, false);
            dialogs().message(e.message(), MessageKind::Error);
        }
    }
    reread(*this, true);
    showValues();
}

void TfrmClientFacturiExterne::anulareGenerare() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (!invoices::InvoiceGenerationService(conn()).hasGenerationLinks(k)) {
        dialogs().message(kNegenerata);
        return;
    }
    try {
        BusyCursor busy;
        invoices::ExportInvoiceWork(conn()).cancelGeneration(k);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    reread(*this, true);
    showValues();
}

} // namespace qir
