/*
 * Builds the menu commands that send the invoice open in a document editor through EDI, one set
 * for each of two editors. Each command written here does nothing without a document, then passes
 * the editor's connection and document key to the EdiTransmission contract under an hourglass, and
 * reports the outcome in a dialog. The commands differ in what happens to the header afterwards:
 * it is re-read, stamped with data_edi and saved, or left alone. The two DocProcess entries of
 * addEdiCommands come ready made from EdiTransmission.
 */
#include "invoices/FacturaEdi.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/PendingEdits.h"
#include "app/door/EdiTransmission.h"
#include "app/door/WindowContracts.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include <QDateTime>
#include "core/grid/GridWidget.h"
#include "core/Window.h"

namespace qir::invoices {

namespace {

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kExpSupTrimisa = QStringLiteral("Factura trimisa prin edi expert supplier!");

// Called from inside the commands, so the contract is looked up when an entry is chosen, not while
// the menu is being built.
EdiTransmission& edi() { return contractOf<EdiTransmission>(win::TfrmProcEdi); }

// The lines first, then the header: pending edits refuse the command, the
// focus where the edit is.
bool refusedWhilePending(TDocEditorWindow& w) { return !noPendingEdit(w, kTastati); }

// A file or upload command: the sending under the hourglass, the header
// re-read (the database may record the sending), then the success message.
DocCommand sending(const QString& caption, bool refusePending, const QString& done,
                   void (*send)(EdiTransmission&, TDocEditorWindow&)) {
    // The lambda captures its settings by value because the command runs long after this function
    // has returned. A captureless lambda passed as send converts to the plain function pointer.
    return {caption, false, [refusePending, done, send](TDocEditorWindow& w) {
                // The document test comes first, so an editor without one returns before pending
                // edits are looked at.
                if (!w.hasDocument() || (refusePending && refusedWhilePending(w))) return;
                {
                    // The inner block ends the hourglass before the message opens. If send throws,
                    // both the header re-read and the success message are skipped.
                    BusyCursor busy;
                    send(edi(), w);
                    w.refreshHeader();
                }
                dialogs().message(done);
            }};
}

} // namespace

DocCommand tecnetCommand() {
    return {QStringLiteral("Transmitere factura prin TECNET"), true, [](TDocEditorWindow& w) {
                if (!w.hasDocument()) return;
                bool ok = false;
                {
                    BusyCursor busy;
                    ok = edi().tecnetInvoice(w.conn(), w.key(), QStringLiteral("1"));
                }
                // Re-read whether or not the sending was confirmed; only an exception from
                // tecnetInvoice skips it.
                w.refreshHeader();
                if (ok) dialogs().message(QStringLiteral("Factura transmisa!"));
            }};
}

void addOlderEdiCommands(DocEditorSpec& s) {
    s.menu << tecnetCommand()
           << DocCommand{QStringLiteral("Transmitere factura prin EDINET"), true,
                         [](TDocEditorWindow& w) {
                             if (!w.hasDocument()) return;
                             {
                                 BusyCursor busy;
                                 edi().edinetInvoice(w.conn(), w.key());
                                 // Reached only when edinetInvoice returned without throwing, so a
                                 // failed sending leaves data_edi as it was.
                                 w.header().edit();
                                 w.header().setValue(QStringLiteral("data_edi"), Value(QDateTime::currentDateTime()));
                                 w.saveHeader();
                             }
                             dialogs().message(QStringLiteral("Factura trimisa prin edinet"));
                         }}
           << DocCommand{QStringLiteral("Transmitere factura prin DocProcess"), true, [](TDocEditorWindow& w) {
                             if (!w.hasDocument()) return;
                             try {
                                 // Leaving the try block by an exception destroys the cursor
                                 // before a handler runs, so the error dialogs open without the
                                 // hourglass. Exceptions other than UserError and DbError pass
                                 // through to the caller.
                                 BusyCursor busy;
                                 const QString name = edi().docProcess(w.conn(), w.key());
                                 dialogs().message(QStringLiteral("Am scris fisierul ") + name);
                             } catch (const UserError& e) {
                                 dialogs().message(QStringLiteral("err=") + e.text(), MessageKind::Error);
                             } catch (const DbError& e) {
                                 dialogs().message(QStringLiteral("err=") + DbErrorTexts::instance().textFor(e),
                                                   MessageKind::Error);
                             }
                         }};
}

void addEdiCommands(DocEditorSpec& s) {
    // EDINET passes false and is sent even with edits pending; both Expert Supplier entries pass
    // true and refuse until these are committed or rolled back.
    s.menu << sending(QStringLiteral("Transmitere factura prin EDINET"), false,
                      QStringLiteral("Factura trimisa prin edinet"),
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.edinetInvoice(w.conn(), w.key()); })
           << sending(QStringLiteral("Transmitere factura prin Expert Supplier"), true, kExpSupTrimisa,
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.expertSupplierInvoice(w.conn(), w.key()); })
           << sending(QStringLiteral("Transmitere factura prin Expert Supplier (Api)"), true, kExpSupTrimisa,
                      [](EdiTransmission& e, TDocEditorWindow& w) { e.expertSupplierUpload(w.conn(), w.key()); })
           << EdiTransmission::docProcessCommand(QStringLiteral("Transmitere factura prin DocProcess"))
           << tecnetCommand()
           << EdiTransmission::docProcessPreviewCommand(QStringLiteral("Vizualizare fisier XML DocProcess"));
}

} // namespace qir::invoices
