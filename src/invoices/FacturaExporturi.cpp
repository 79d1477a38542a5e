/*
 * Exports the invoice open in a document editor: to an Excel query window, to the logistics
 * provider's delivery list or FTP, and to a retailer XML file that is saved locally and then
 * uploaded. Each action returns at once without a document, and takes the document key from the
 * editor to bind query parameters or call a service. Missing preconditions are thrown as UserError
 * before anything is sent or written, while failures of a transfer itself are caught and shown
 * here. The folder last chosen for the XML is shared state kept for the whole run.
 */
#include "invoices/FacturaExporturi.h"
#include "core/FileTexts.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/EdiTransmission.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "integrations/Logistics.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceExportService.h"
#include "core/DocumentKeyParams.h"
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSaveFile>

namespace qir {

QIR_REGISTER_WINDOW(TfrmFactCI_ExportExcel)

namespace {

const QString kNuEsteOperata = QStringLiteral("Factura nu este operata in stoc ! Nu se poate transmite.");

QueryWindowSpec exportExcelSpec() {
    QueryWindowSpec s("frmFactCI_ExportExcel", "Export Excel facturi", "FactCI_ExportExcel");
    s.sql = QStringLiteral("select * from o_fact_export_excel(:pdata_doc, :ptip_doc, :pnr_doc)");
    // These names must match the placeholders in the SQL above, since the document key is bound to
    // them by name before each load.
    s.params = {"pdata_doc", "ptip_doc", "pnr_doc"};
    s.exportOpen = true;
    s.print = true;
    s.filterRow = true;
    s.closeOnHide = true;
    s.picker = true; // other editors open it on their document (applyPickParams)
    return s;
}

// The folder of the last retailer XML chosen in this run (empty at start).
QString& lastRetailerFolder() {
    // One instance for the whole process, returned by reference so that transmitereFacturaFtp can
    // assign to it.
    static QString folder;
    return folder;
}

// The export window on the invoice: its parameters, its rows, the caption, modal.
void showOn(TQueryWindow& q, TDocEditorWindow& w, const QString& caption) {
    const DocumentKey k = w.key();
    // The key has to be bound before load(), otherwise the query would run without this invoice's
    // parameters.
    bindDocumentKey(q, k, kProcDocKeyNames);
    q.load();
    q.setWindowTitle(caption);
    q.showModal();
}

} // namespace

TfrmFactCI_ExportExcel::TfrmFactCI_ExportExcel() : TQueryWindow(exportExcelSpec()) {}

// Binds, loads and sets the caption but does not show the window, unlike showOn; that is left to
// whoever picked it.
void TfrmFactCI_ExportExcel::applyPickParams(const PickParams& params) {
    bindDocumentKey(*this, params.document, kProcDocKeyNames);
    load();
    setWindowTitle(QStringLiteral("Export Excel ") + params.document.tipDoc);
}

namespace invoices {

QString proposedRetailerXmlPath(const QString& nrDoc) {
    const QString name = QStringLiteral("factura") + nrDoc + QStringLiteral(".xml");
    // For nrDoc "123" the first proposal is factura123.xml in the temporary folder; once a file
    // has been saved under /data/out, the next proposal is /data/out/factura123.xml.
    const QString folder = lastRetailerFolder().isEmpty() ? QDir::tempPath() : lastRetailerFolder();
    return QDir(folder).filePath(name);
}

QByteArray retailerXmlFile(const QStringList& lines) {
    // The file starts with the UTF-8 byte order mark, and every line, the last included, ends in
    // CR LF. Lines "<a>" and "</a>" give 3 + 5 + 6 = 14 bytes; an empty list gives the mark alone.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString& l : lines) out += l.toUtf8() + "\r\n";
    return out;
}

void exportExcel(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    showOn(form<TfrmFactCI_ExportExcel>(), w, QStringLiteral("Export Excel facturi"));
}

void exportExcelDsv(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    // Thrown before the delivery list is opened, so an invoice not yet operated in stock never
    // reaches that window.
    if (InvoiceExportService(w.conn()).notOperatedInStock(w.key())) throw UserError(kNuEsteOperata);
    // the logistics provider's delivery list, shared with the delivery note
    const DocumentKey k = w.key();
    // The window is put on the document first and shown afterwards, because showModal() takes no
    // document.
    contractOf<DocumentSideWindow>(win::TfrmFactCI_ExportExcelDSV).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
    windowOf(win::TfrmFactCI_ExportExcelDSV).showModal();
}

bool externalizareStocDsv(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    const DocumentKey k = w.key();
    if (InvoiceExportService(w.conn()).notOperatedInStock(k)) throw UserError(kNuEsteOperata);
    bool sent = false;
    // Any exception is turned into a message here and leaves sent false, so the code below still
    // runs. A failure therefore shows two dialogs, the cause and then the general result, whereas
    // the stock check above throws to the caller.
    try {
        BusyCursor busy;
        logistics::trimiteComandaLivrareDsv(w.conn(), k);
        sent = true;
    } catch (...) {
        dialogs().message(currentExceptionText(std::current_exception()), MessageKind::Error);
    }
    dialogs().message(sent ? QStringLiteral("Fisierul a fost pus pe FTP!")
                           : QStringLiteral("Fisierul nu a fost pus pe FTP!"),
                      sent ? MessageKind::Information : MessageKind::Error);
    // the record of the sending, whatever came of it
    if (auto* fci = dynamic_cast<TfrmClientFacturiInterne_pg*>(&w)) fci->refreshStocExtern();
    return sent;
}

bool transmitereFacturaFtp(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    const DocumentKey k = w.key();
    const QString partener = w.header().asString(QStringLiteral("partener"));
    InvoiceExportService svc(w.conn());
    // The host, the account and the XML lines are all obtained before the file dialog, so a
    // partner without FTP settings stops the command before a path is asked for or a file is
    // written.
    if (svc.partnerFtpHost(partener).isEmpty()) throw UserError(QStringLiteral("Nu aveti adresa ftp completata"));
    if (!svc.partnerHasFtpAccount(partener)) throw UserError(QStringLiteral("Nu aveti nume si parola completate"));
    const QStringList lines = svc.retailerXmlLines(k);
    const QString path = dialogs().saveFileName(QStringLiteral("Salvare factura XML"), proposedRetailerXmlPath(k.nrDoc),
                                                QStringLiteral("XML (*.xml)"));
    if (path.isEmpty()) return false;
    // Remembered as soon as a path is chosen, even if the writing below then fails. A cancelled
    // dialog leaves the earlier folder in place.
    lastRetailerFolder() = QFileInfo(path).absolutePath();
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write keeps an existing file intact. The commit must also come before the upload, which is
    // given only the path.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(retailerXmlFile(lines)) < 0 || !f.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(f)));
    try {
        BusyCursor busy;
        contractOf<EdiTransmission>(win::TfrmProcEdi).retailerInvoiceFtp(w.conn(), partener, path);
    } catch (const UserError& e) {
        dialogs().message(e.text(), MessageKind::Error);
    }
    // Reports the local file, which exists even when the upload ended in a UserError; the true
    // returned likewise means that the file was written, not that it was uploaded.
    dialogs().message(QStringLiteral("S-a  scris ") + QDir::toNativeSeparators(path));
    return true;
}

void addExportCommands(DocEditorSpec& s, bool older) {
    // The older editor gets the FTP entry alone. The lambdas drop the bool results, since the
    // actions have already shown their own messages.
    if (!older)
        s.menu << DocCommand{QStringLiteral("ExportExcel"), true, [](TDocEditorWindow& w) { exportExcel(w); }}
               << DocCommand{QStringLiteral("ExportExcelDSV"), true, [](TDocEditorWindow& w) { exportExcelDsv(w); }}
               << DocCommand{QStringLiteral("ExternalizareStocDSV"), true,
                             [](TDocEditorWindow& w) { externalizareStocDsv(w); }};
    s.menu << DocCommand{QStringLiteral("Transmitere factura prin FTP"), true,
                         [](TDocEditorWindow& w) { transmitereFacturaFtp(w); }};
}

} // namespace invoices
} // namespace qir
