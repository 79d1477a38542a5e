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

EdiTransmission& edi() { return contractOf<EdiTransmission>(win::TfrmProcEdi); }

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

// A file or upload command: the sending under the hourglass, the header
// re-read (the database may record the sending), then the success message.
DocCommand sending(const QString& caption, bool refusePending, const QString& done,
                   void (*send)(EdiTransmission&, TDocEditorWindow&)) {
    return {caption, false, [refusePending, done, send](TDocEditorWindow& w) {
                if (!w.hasDocument() || (refusePending && refusedWhilePending(w))) return;
                {
                    BusyCursor busy;
                    send(edi(), w);
                    w.refreshHeader();
                }
                dialogs().message(done);
            }};
}

} // namespace

void addEdiCommands(DocEditorSpec& s) {
    s.menu << sending(QStringLiteral("Transmitere factura prin EDINET"), false, QStringLiteral("Factura trimisa prin edinet"),
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.edinetInvoice(w.conn(), w.key()); })
           << sending(QStringLiteral("Transmitere factura prin Expert Supplier"), true, kExpSupTrimisa,
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.expertSupplierInvoice(w.conn(), w.key()); })
           << sending(QStringLiteral("Transmitere factura prin Expert Supplier (Api)"), true, kExpSupTrimisa,
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.expertSupplierUpload(w.conn(), w.key()); })
           << EdiTransmission::docProcessCommand(QStringLiteral("Transmitere factura prin DocProcess"))
           << EdiTransmission::docProcessPreviewCommand(QStringLiteral("Vizualizare fisier XML DocProcess"));
}

} // namespace qir::invoices
