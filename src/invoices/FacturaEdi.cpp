#include "invoices/FacturaEdi.h"
#include "app/DocEditorWindow.h"
#include "app/EdiTransmission.h"
#include "app/WindowContracts.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/Window.h"

namespace qir::invoices {

namespace {

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kExpSupTrimisa = QStringLiteral("Factura trimisa prin edi expert supplier!");

EdiTransmission& edi() { return contractOf<EdiTransmission>(QStringLiteral("TfrmProcEdi")); }

// The lines first, then the header: pending edits refuse the command, the
// focus where the edit is.
bool refusedWhilePending(TDocEditorWindow& w) {
    if (w.lines().isEditing()) {
        w.linesGrid().setFocus();
        dialogs().message(kTastati);
        return true;
    }
    if (w.header().isEditing()) {
        if (w.headerPanel()) w.headerPanel()->setFocus();
        dialogs().message(kTastati);
        return true;
    }
    return false;
}

} // namespace

void addEdiCommands(DocEditorSpec& s) {
    s.menu << DocCommand{QStringLiteral("Transmitere factura prin EDINET"), false,
                         [](TDocEditorWindow& w) {
                             if (!w.hasDocument()) return;
                             {
                                 BusyCursor busy;
                                 edi().edinetInvoice(w.conn(), w.key());
                                 w.refreshHeader();
                             }
                             dialogs().message(QStringLiteral("Factura trimisa prin edinet"));
                         }}
           << DocCommand{QStringLiteral("Transmitere factura prin Expert Supplier"), false,
                         [](TDocEditorWindow& w) {
                             if (!w.hasDocument() || refusedWhilePending(w)) return;
                             {
                                 BusyCursor busy;
                                 edi().expertSupplierInvoice(w.conn(), w.key());
                                 w.refreshHeader();
                             }
                             dialogs().message(kExpSupTrimisa);
                         }}
           << DocCommand{QStringLiteral("Transmitere factura prin Expert Supplier (Api)"), false,
                         [](TDocEditorWindow& w) {
                             if (!w.hasDocument() || refusedWhilePending(w)) return;
                             {
                                 BusyCursor busy;
                                 edi().expertSupplierUpload(w.conn(), w.key());
                                 w.refreshHeader();
                             }
                             dialogs().message(kExpSupTrimisa);
                         }}
           << EdiTransmission::docProcessCommand(QStringLiteral("Transmitere factura prin DocProcess"))
           << EdiTransmission::docProcessPreviewCommand(QStringLiteral("Vizualizare fisier XML DocProcess"));
}

} // namespace qir::invoices
