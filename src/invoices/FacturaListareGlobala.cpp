// The invoice search's batch print: the valid invoices in lei of the
// search's range that are not listed yet, printed one after the other with
// one template, each marked listed once it printed.
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "invoices/FacturaListare.h"
#include "invoices/FacturaWindows.h"
#include "invoices/InvoiceDialogsService.h"
#include <QDir>
#include <QScopeGuard>
#include <optional>

namespace qir {

namespace {
using S = QString;

// The own companies that may print the unlisted invoices at once (fiscal codes as written).
const QString kLista = S("FactCI_listare_globala");

// The template of the print: none listed leaves none; one is taken; among
// several the operator chooses (nothing when the chooser is not confirmed).
std::optional<TipizatAles> chooseTemplate() {
    const AlegereTipizat t = TfrmAlegeTipizat::alege(S("FactCI"), false, false);
    if (t.randuri == 0) return TipizatAles{};
    return t.ales;
}
} // namespace

int TfrmClientFacturiInterne_Cauta::listareGlobala() {
    Connection& c = *connection();
    InvoiceDialogsService svc(c);
    if (!svc.ownCompanyIn(kLista, true)) {
        dialogs().message(S("Aceasta functiune nu este disponibila pentru firma dumneavoastra"));
        return -1;
    }
    const QList<DocumentKey> invoices = svc.unlistedInvoices(from(), to());
    if (!dialogs().question(S("Aceasta functie va lista ") + QString::number(invoices.size()) +
                            S(" facturi! Sunteti sigur ca doriti listarea?")))
        return -1;
    const std::optional<TipizatAles> t = chooseTemplate();
    if (!t) {
        dialogs().message(S("Nu este ales nici un tipizat! Nu listam!"));
        return -1;
    }
    if (t->raport.trimmed().isEmpty()) {
        dialogs().message(S("Nu aveti nici un tipizat pt raport "));
        return -1;
    }
    // a template of the report service, else the workstation's layout of that
    // name, else the report service under that name (as the editor prints)
    const QString serviceReport = t->da_nu_r_java_service ? t->r_java_service : t->raport;
    const std::optional<report::Report> local =
        t->da_nu_r_java_service ? std::nullopt : invoices::localReport(t->raport);

    // the list shows what was marked, also when a print failed half-way
    const auto reread = [this] {
        try {
            if (ds().isActive()) load();
        } catch (const std::exception&) {
        }
    };
    int printed = 0;
    try {
        for (const DocumentKey& k : invoices) {
            QString failure;
            {
                BusyCursor busy;
                if (local) {
                    const QString path = QDir(TfrmProcedures::tempFolder())
                                             .filePath(TfrmProcedures::cleanFileName(t->raport + k.nrDoc) + S(".pdf"));
                    invoices::writeInvoicePdf(c, k, *local, path);
                    failure = shellAnswerText(shell().execute(S("Print"), path), path);
                    if (failure.isEmpty()) svc.markListed(k);
                } else {
                    // the service marks the invoice listed with the print
                    failure = ensureFrmProcedures(session()).printDocNume(
                        k.dataDoc, k.tipDoc, k.nrDoc, true, serviceReport, serviceReport + k.nrDoc, S("Print"), 1);
                }
            }
            // a failed print ends the run: the invoices printed so far stay listed
            if (!failure.isEmpty()) throw UserError(failure);
            ++printed;
        }
    } catch (...) {
        reread();
        throw;
    }
    reread();
    dialogs().message(S("Numar facturi listate : ") + QString::number(printed));
    return printed;
}

} // namespace qir
