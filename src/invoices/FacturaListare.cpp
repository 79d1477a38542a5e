/*
 * Prints, previews, mails and exports the client invoice open in an editor window, and puts these
 * operations on the editor's commands and menu. The usual path is: refuse without a document or
 * with pending edits, run the checks, pick a template, write a PDF into the temporary folder, then
 * hand it to the shell or to the mail. A template with a layout in the workstation's report
 * project is drawn here, another one through TfrmProcedures. A refusal is either a UserError
 * thrown or a message with a false result, so callers must expect both. The window itself carries
 * the loss count from a print to a later mail.
 */
#include "invoices/FacturaListare.h"
#include "core/FileTexts.h"
#include "core/Session.h"
#include "app/families/DocEditorWindow.h"
#include "app/families/DocumentListing.h"
#include "app/families/PendingEdits.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/DocumentMail.h"
#include "app/services/MailUtilities.h"
#include "app/door/EInvoiceUpload.h"
#include "app/door/WindowContracts.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportEngine.h"
#include "core/grid/GridWidget.h"
#include "invoices/EFactura.h"
#include "invoices/EFacturaDb.h"
#include "invoices/FacturaBonCasa.h"
#include "invoices/FrmVerifPretScadere.h"
#include "invoices/InvoicePrintService.h"
#include "invoices/InvoiceService.h"
#include "invoices/InvoiceHeaderSteps.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLocale>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QVBoxLayout>
#include <optional>

namespace qir::invoices {

namespace {

const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");
const QString kFaraTipizat = QStringLiteral("Nu aveti niciun tipizat pentru raport!");
const QString kNeoperata = QStringLiteral("Factura nu este operata in stoc ! Nu se poate lista.");
const QString kNeincasata =
    QStringLiteral("Factura nu este incasata, nu se poate lista tipizatul de factura cu chitanta!");

// The price-loss window of the last check shown modally, then `question`;
// false when the window was not closed with OK or the answer is No.
bool lossAccepted(TDocEditorWindow& w, const QString& question) {
    // The window reached through form<> gets the document's key on each call, so a document left
    // from an earlier check cannot be the one confirmed.
    const DocumentKey k = w.key();
    auto& v = form<TfrmVerifPretScadereFacturaDinStoc>();
    v.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    // A price-loss window that is already on screen is loaded again explicitly, because the new
    // key alone was only just set on it.
    if (v.isVisible()) v.load();
    if (!v.confirmLoss()) return false;
    return dialogs().question(question);
}

// Whether the own company is in a configured list of firms (firma_lista,
// the fiscal code compared with and without "RO").
bool euInLista(Connection& c, const QString& lista) { return InvoiceService(c).ownCompanyIn(lista); }

// Where the last price check of the window left its count of loss lines
// (read by "Mail").
const char* const kPnr = "qirPnrVerifPret";

// The price check before printing (only with the setting on): the lines sold
// under their stock price counted and listed by the database. With loss
// lines and `askLoss`, the price-loss window modally, then the question;
// false when the operator stopped.
bool priceCheck(TDocEditorWindow& w, bool askLoss) {
    Connection& c = w.conn();
    // With the setting off the function passes at once and the window's loss count is not touched.
    if (!InvoicePrintService(c).checksPriceOnPrint()) return true;
    int pnr = 0;
    // A database failure here stops the print: it is rethrown as a UserError whose text says that
    // the price check could not be made, so it is not mistaken for a loss.
    try {
        pnr = InvoicePrintService(c).checkPricesBelowStock(w.key());
    } catch (const DbError& e) {
        throw UserError(QStringLiteral("Verificarea pretului de stoc nu s-a putut face: ") + e.message());
    }
    // The count is stored before any question, so it stays on the window even when the operator
    // answers No or when askLoss is false. trimiteMail reads it later; a window never checked has
    // no such property and reads as 0.
    w.setProperty(kPnr, pnr);
    if (!askLoss || pnr <= 0) return true;
    return lossAccepted(
        w, QStringLiteral("Sunteti sigur ca doriti listarea facturii in situatia in care aveti pierdere?"));
}

// The transport-code question of the firms of list 'FactCI_cod_UIT'.
bool uitCheck(TDocEditorWindow& w) {
    // The question is reached in two steps: a firm outside the list passes at once, then an
    // invoice that has a code passes. Only a listed firm's invoice with an empty code depends on
    // the operator's answer.
    Connection& c = w.conn();
    if (!euInLista(c, QStringLiteral("FactCI_cod_UIT"))) return true;
    if (!InvoicePrintService(c).transportCode(w.key()).isEmpty()) return true;
    return dialogs().question(QStringLiteral("Acest document nu are cod UIT. Sigur doriti listarea facturii?"));
}

// The stock check before printing (only with the setting on and the invoice
// not wholly discharged): an invoice made from delivery notes passes; else
// a valid invoice with stockable lines is refused (the mail commands refuse
// without counting: `countLines` false).
void stockCheck(TDocEditorWindow& w, bool countLines = true) {
    Connection& c = w.conn();
    InvoicePrintService svc(c);
    // Three tests let the invoice through before anything is counted: the setting is off, the
    // header says the stock is wholly discharged, or the invoice came from delivery notes. Only
    // what is left can be refused.
    if (!svc.checksStockOnPrint()) return;
    if (w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc"))) return;
    if (InvoiceService(c).generatedFromDeliveryNotes(w.key())) return;
    if (!countLines) throw UserError(kNeoperata);
    // One stockable line is enough to refuse the invoice; with n = 0 there is nothing to take out
    // of stock and the print goes on.
    const int n = svc.stockableLines(w.key());
    if (n > 0) throw UserError(kNeoperata);
}

// The invoice's header and lines re-read (the listing state shows at once).
struct Reread {
    // A scope guard: a print declares it as a local, and the re-reading happens in the destructor,
    // so it runs on a normal return, on a cancelled question and on a thrown error alike.
    TDocEditorWindow& w;
    ~Reread() {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program. A failed re-read is therefore swallowed and the window keeps showing its old
        // data.
        try {
            // The document may be gone or an edit may have begun by the time the scope ends;
            // re-reading then would go over rows that hold unsaved input.
            if (w.hasDocument() && !w.hasPendingEdits()) {
                w.refreshHeader();
                w.lines().refresh();
            }
        } catch (...) {
        }
    }
};

// The report step: a template with a layout of its own in Rv_FactCI.rpt is
// written on the workstation (the listing mark set here); any other goes to
// the report service. The PDF is saved in the temporary folder under the
// cleaned name and handed `copies` times to the shell with `verb`.
QString printStep(TDocEditorWindow& w, const QString& tpl, const QString& file, bool mark, const QString& verb,
                  int copies) {
    // The result is an error text, empty on success. Callers turn it into a UserError or a
    // message, so an ignored result would hide a failed print.
    const DocumentKey k = w.key();
    const std::optional<report::Report> local = localReport(tpl);
    if (!local)
        return ensureFrmProcedures(w.session())
            .printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, mark, tpl, file, verb, copies);
    // The file name is cleaned here too. Callers that need the finished file rebuild this path
    // from the same folder, the cleaned name and ".pdf", so the three must stay in step with them.
    const QString path =
        QDir(TfrmProcedures::tempFolder()).filePath(TfrmProcedures::cleanFileName(file) + QStringLiteral(".pdf"));
    // The window is passed as parent, which makes writeInvoicePdf take its background way of
    // writing.
    writeInvoicePdf(w.conn(), k, *local, path, &w);
    // The mark comes after the PDF and before the shell: an error thrown while writing leaves the
    // invoice unmarked, while a file that was written but could not be opened still counts as
    // listed.
    if (mark) InvoicePrintService(w.conn()).markListed(w.key());
    // With copies = 0 the loop does not run and the PDF is only written, which is what the mail
    // commands need. With copies = 2 the same path goes to the shell twice, unless the first
    // answer is an error, which ends the loop.
    for (int i = 0; i < copies; ++i) {
        const QString t = shellAnswerText(shell().execute(verb, path), path);
        if (!t.isEmpty()) return t;
    }
    return {};
}

} // namespace

// Finds a template's layout in the workstation's report project. An empty name, a missing project
// file or a name the project does not contain gives nullopt, which printStep takes as "use the
// report service" and the older prints take as an error. The project is loaded anew on each call,
// so a changed file is picked up without a restart.
std::optional<report::Report> localReport(const QString& tpl) {
    if (tpl.isEmpty()) return std::nullopt;
    const QString file = QDir(report::reportFolder()).filePath(QStringLiteral("Rv_FactCI.rpt"));
    if (!QFileInfo::exists(file)) return std::nullopt;
    const report::ReportProject p = report::loadProjectFile(file);
    // The name is looked up first, so that report() is asked only for a layout the project really
    // has.
    if (!p.reportNames().contains(tpl)) return std::nullopt;
    return p.report(tpl);
}

// Fills the layout from three queries on the same document key (company, header, lines) and writes
// the PDF to `path`. `params` are extra named values for the layout, used by the older print and
// its mail.
void writeInvoicePdf(Connection& c, const DocumentKey& k, const report::Report& r, const QString& path, QWidget* parent,
                     const QList<QPair<QString, Value>>& params) {
    Dataset firma(&c, InvoicePrintService::reportCompanySql());
    Dataset antet(&c, InvoicePrintService::reportHeaderSql());
    Dataset linii(&c, InvoicePrintService::reportLinesSql());
    // The key must be bound before the open, since the three queries select by it. The parameter
    // names come from kShortDocKeyNames, so a query changed in InvoicePrintService has to keep
    // them.
    for (Dataset* ds : {&firma, &antet, &linii}) {
        bindDocumentKey(*ds, k, kShortDocKeyNames);
        ds->open();
    }
    report::ReportData data;
    // These names are the link to the layouts: a layout finds its data under them, so renaming one
    // here would leave the layouts in the project file without that data.
    data.bind(QStringLiteral("RvDSFirma"), &firma)
        .bind(QStringLiteral("RvDSFactCI"), &antet)
        .bind(QStringLiteral("RvDSFactCI_poz"), &linii);
    for (const auto& [name, value] : params) data.param(name, value);
    // The data sets are locals of this function and the callers use the file right after it
    // returns, so the background way must have finished with both by then. Without a parent the
    // report is written directly.
    if (parent)
        report::writeReportInBackground(r, data, report::OutputFormat::Pdf, path, parent);
    else
        report::writeReport(r, data, report::OutputFormat::Pdf, path);
}

// Finds the combo box by the object name that buildPrintPanel gave it. The result is null in a
// window without that panel; callers then go on with an empty template name or skip the list.
QComboBox* templateList(TDocEditorWindow& w, bool other) {
    return w.findChild<QComboBox*>(other ? QStringLiteral("cxComboBox2") : QStringLiteral("cxComboBox1"));
}

// Builds two boxes, each with a template list, and inserts them into `column` at positions `at`
// and `at + 1`. The object names matter as much as the widgets: templateList and
// showPartnerAddress find the controls by them.
void buildPrintPanel(TDocEditorWindow& w, QVBoxLayout* column, int at) {
    // Makes one captioned box with its combo box. The box gets a vertical layout here, which the
    // cast further down relies on when it adds the address row.
    const auto group = [&](const QString& caption, const QString& name, const QString& list) {
        auto* g = new QGroupBox(caption, &w);
        g->setObjectName(name);
        auto* c = new QComboBox(g);
        c->setObjectName(list);
        (new QVBoxLayout(g))->addWidget(c);
        return g;
    };
    QGroupBox* print = group(QStringLiteral("FactCI (WebService) "), QStringLiteral("cxGroupBox_Print"),
                             QStringLiteral("cxComboBox1"));
    // the partner's e-mail address the invoice is sent to (read-only)
    auto* catre = new QLineEdit(print);
    // showPartnerAddress looks this field up by the same name.
    catre->setObjectName(QStringLiteral("cxTextEdit_Catre"));
    catre->setReadOnly(true);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Catre :"), print));
    row->addWidget(catre);
    static_cast<QVBoxLayout*>(print->layout())->addLayout(row);
    column->insertWidget(at, print);
    column->insertWidget(at + 1, group(QStringLiteral("AlteRapoarte (WebService) "), QStringLiteral("cxGroupBox3"),
                                       QStringLiteral("cxComboBox2")));
}

// Fills both lists from the templates of "FactCI"; the boolean argument tells the first list
// (true) from the second (false). A list the window does not have is skipped.
void fillTemplates(TDocEditorWindow& w, bool valuta) {
    TfrmProcedures& p = ensureFrmProcedures(w.session());
    if (QComboBox* c = templateList(w)) p.umpleComboBoxTipizate(c, QStringLiteral("FactCI"), true, valuta);
    if (QComboBox* c = templateList(w, true)) p.umpleComboBoxTipizate(c, QStringLiteral("FactCI"), false, valuta);
}

namespace {
// The prints of the header and lines together: refused while either is in
// edit, the lines' grid focused.
bool pendingRefused(TDocEditorWindow& w) {
    // True means refused, the opposite sense of the print functions' own results.
    if (!w.hasPendingEdits()) return false;
    w.linesGrid().setFocus();
    dialogs().message(kTastati);
    return true;
}
} // namespace

// The name has no extension, since printStep adds ".pdf". Type FC, number 123, year 2031, month 2,
// day 9 give "FC_123_31.02.09".
QString printFileName(TDocEditorWindow& w) {
    const DocumentKey k = w.key();
    return k.tipDoc + QLatin1Char('_') + k.nrDoc + QLatin1Char('_') + k.dataDoc.toString(QStringLiteral("yy.MM.dd"));
}

// Runs one of four kinds of print. Print, Preview and Simplificata pass through the price and
// stock checks, AltRaport goes straight to its template. False means that there was nothing to
// print or the operator stopped; a broken rule or a failed report is thrown as UserError.
bool printInvoice(TDocEditorWindow& w, Listare fel) {
    if (!w.hasDocument() || pendingRefused(w)) return false;
    const bool simplificata = fel == Listare::Simplificata;
    // The simplified print has a fixed template and reads no list. AltRaport reads the second
    // list, the other two the first.
    QComboBox* list = simplificata ? nullptr : templateList(w, fel == Listare::AltRaport);
    const QString tpl = simplificata ? QStringLiteral("rFactCI_Ticketing_simplificat")
                        : list       ? list->currentText()
                                     : QString();
    // Locals are destroyed in reverse order, so the re-reading of the window ends before the busy
    // cursor goes away. Both come after the first refusals, which therefore cause no re-reading.
    BusyCursor busy;
    Reread reread{w};
    if (fel != Listare::AltRaport) {
        // the simplified print runs the price check only for its table
        if (!priceCheck(w, !simplificata)) return false;
        // The stock check refuses by throwing, so there is no result to test. It comes after the
        // price question, which means that the operator may confirm a loss and still be refused
        // here.
        stockCheck(w);
        // The two templates compared here carry a cash receipt with the invoice, so an invoice
        // with zero in "incasari" has nothing to show on it and is refused.
        if (!simplificata &&
            (tpl == QLatin1String("rFactCI_Stil_Chitanta") ||
             tpl == QLatin1String("rFactCI_Stil_Chitanta_DeclConformitate")) &&
            w.header().value(QStringLiteral("incasari")).asDecimal().isZero())
            throw UserError(kNeincasata);
        // Only the real print asks about the transport code; a preview or a simplified print goes
        // on without the question.
        if (fel == Listare::Print && !uitCheck(w)) return false;
        // a template with the cash receipt: the database refuses an invoice no receipt settles
        if (InvoicePrintService::isReceiptTemplate(tpl)) InvoicePrintService(w.conn()).checkReceiptTemplate(w.key());
    }
    // The missing template is reported only after the checks, so a price or stock refusal is what
    // the operator sees first.
    if (tpl.isEmpty()) throw UserError(kFaraTipizat);
    // The preparation waits until the checks have passed and must stay ahead of the report step.
    if (simplificata) InvoicePrintService(w.conn()).prepareSimplifiedTicketing(w.key());
    // Another report is saved under its template's name, not under the invoice's, so the next
    // print of the same report takes the same file name.
    const QString file = fel == Listare::AltRaport ? tpl : printFileName(w);
    // Preview is the one kind that leaves the invoice unmarked; another report and the simplified
    // print mark it as listed too.
    const QString err = printStep(w, tpl, file, fel != Listare::Preview, QStringLiteral("Open"), 1);
    if (!err.isEmpty()) throw UserError(err);
    return true;
}

// Prints one document for each contract of the invoice, with the first template found. A failure
// does not stop the rest: with two contracts and an error on the first, its message is shown, the
// second is still printed and the result is false. An invoice without contracts gives true with
// nothing printed.
bool actAditional(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    BusyCursor busy;
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(QStringLiteral("Contr_C_ActAditional"), false);
    if (t.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru aditionale!"));
        return false;
    }
    const QString tpl = t.first().r_java_service;
    TfrmProcedures& p = ensureFrmProcedures(w.session());
    bool ok = true;
    for (const DocumentKey& c : InvoicePrintService(w.conn()).invoiceContracts(w.key())) {
        // The key sent is the contract's own, not the invoice's. The contract number in the file
        // name keeps the PDFs of several contracts apart.
        const QString err = p.printDocNume(c.dataDoc, QStringLiteral("Contr_C"), c.nrDoc, false, tpl,
                                           tpl + QLatin1Char('_') + c.nrDoc, QStringLiteral("Open"), 1);
        if (!err.isEmpty()) {
            dialogs().message(err, MessageKind::Error);
            ok = false;
        }
    }
    return ok;
}

// Prints the first "PickList" template for the invoice by the report service. The mark argument is
// false, so a pick list does not count as a listing of the invoice.
bool pickList(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    if (w.hasPendingEdits()) {
        dialogs().message(QStringLiteral("Tastati Comit sau RollBack.."));
        return false;
    }
    BusyCursor busy;
    Reread reread{w};
    const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(QStringLiteral("PickList"), true);
    if (t.isEmpty()) {
        dialogs().message(kFaraTipizat);
        return false;
    }
    const QString tpl = t.first().r_java_service;
    const DocumentKey k = w.key();
    const QString err = ensureFrmProcedures(w.session())
                            .printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, tpl, QStringLiteral("Open"), 1);
    if (!err.isEmpty()) {
        dialogs().message(err, MessageKind::Error);
        return false;
    }
    return true;
}

namespace {
// The open invoice as e-invoice data; nothing (after the message) when it is
// pending or lacks what the e-invoice needs.
std::optional<efactura::Factura> eInvoiceOf(TDocEditorWindow& w) {
    // Both callers return false on an empty result without saying anything more, because the
    // reason, if there is one to tell, has already been shown here.
    if (!w.hasDocument()) return std::nullopt;
    if (w.hasPendingEdits()) {
        dialogs().message(kTastati);
        return std::nullopt;
    }
    const DocumentKey k = w.key();
    // The data are read from the database by key, not from the window's grid and header. Pending
    // edits are refused before this, or the e-invoice would differ from what is on screen.
    efactura::Factura f = efactura::citeste(w.conn(), k.dataDoc, k.tipDoc, k.nrDoc);
    // The list holds what is missing; the message joins its entries one per line, so the operator
    // can complete them in one go.
    const QStringList lipsa = efactura::ceLipseste(f);
    if (!lipsa.isEmpty()) {
        dialogs().message(QStringLiteral("Factura nu poate fi salvata ca e-Factura. Completati:\n") +
                              lipsa.join(QLatin1Char('\n')),
                          MessageKind::Warning);
        return std::nullopt;
    }
    return f;
}
} // namespace

// Uploads the invoice's XML under the seller's fiscal code and keeps the answered index. Reading
// and validation are done by eInvoiceOf, so nothing is sent for an incomplete invoice.
bool transmiteEFactura(TDocEditorWindow& w) {
    const std::optional<efactura::Factura> f = eInvoiceOf(w);
    if (!f) return false;
    BusyCursor busy;
    const QString index =
        contractOf<EInvoiceUpload>(win::TfrmEFacturaAnaf).uploadEInvoice(efactura::xml(*f), f->vanzator.codFiscal);
    const DocumentKey k = w.key();
    // The index is logged before the message is shown, so it is already kept while the operator
    // reads it.
    InvoicePrintService(w.conn()).logEInvoiceUpload(k, index);
    dialogs().message(QStringLiteral("Factura a fost incarcata in SPV. Index incarcare: ") + index);
    return true;
}

bool veziXml(TDocEditorWindow& w) {
    const std::optional<efactura::Factura> ef = eInvoiceOf(w);
    if (!ef) return false;
    const efactura::Factura& f = *ef;
    const DocumentKey k = w.key();
    // Cancelling the dialog gives an empty path, and the command ends without a file and without a
    // message.
    const QString path = dialogs().saveFileName(
        QStringLiteral("Vezi XML"), QDir(QDir::tempPath()).filePath(efactura::numeFisier(k.dataDoc, k.nrDoc)),
        QStringLiteral("XML (*.xml)"));
    if (path.isEmpty()) return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The chain
    // stops at the first step that fails, so an older file under that name stays whole after a
    // failed write.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(efactura::xml(f)) < 0 || !out.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(out)));
    // no viewer for XML: the operator is told where the file is
    if (const QString t = shellAnswerText(shell().execute(QStringLiteral("open"), path), path); !t.isEmpty())
        dialogs().message(t, MessageKind::Error);
    return true;
}

namespace {
// The partner's part of a mail attachment's name: the first six characters
// of the partner code without its spaces, upper-cased.
QString partenerScurt(TDocEditorWindow& w) {
    // "Alfa Beta" loses its space to become "AlfaBeta", is cut to "AlfaBe" and gives "ALFABE".
    // Removing the spaces before the cut lets six real characters through; trimmed() then deals
    // with other white space at the ends.
    QString p = w.header().asString(QStringLiteral("partener"));
    p.remove(QLatin1Char(' '));
    return p.left(6).trimmed().toUpper();
}

// Number 123 of partner "Alfa Beta" gives "FactCI_123_ALFABE", still without an extension.
QString clientMailFileName(TDocEditorWindow& w) {
    return QStringLiteral("FactCI_") + w.key().nrDoc + QLatin1Char('_') + partenerScurt(w);
}

// The body of an invoice mail: the settings' text, else the file's name.
QString mailBody(TDocEditorWindow& w, const QString& name) {
    QString body = InvoicePrintService(w.conn()).mailBodyText();
    if (body.isEmpty()) body = QStringLiteral("Factura se gaseste in fisierul atasat - ") + name;
    return body;
}

// The address is asked from the database by the header's partner on each call. Mails therefore use
// this answer and not the text shown in the print panel.
QString partnerAddress(TDocEditorWindow& w) {
    return InvoicePrintService(w.conn()).partnerMailAddress(w.header().value(QStringLiteral("partener"))).trimmed();
}
} // namespace

void showPartnerAddress(TDocEditorWindow& w) {
    auto* catre = w.findChild<QLineEdit*>(QStringLiteral("cxTextEdit_Catre"));
    if (!catre) return;
    // Without a document or a partner the field is emptied, so the previous invoice's address does
    // not stay on screen.
    const bool on = w.hasDocument() && !w.header().isNull(QStringLiteral("partener"));
    catre->setText(on ? partnerAddress(w) : QString());
}

// Firms in the list get the short partner form of clientMailFileName, the others the number and
// "com_int" separated by blanks, such as "FactCI 123 X7". The caller cleans the name before using
// it as a file.
QString mailFileName(TDocEditorWindow& w) {
    if (euInLista(w.conn(), QStringLiteral("FactCI_email_partener"))) return clientMailFileName(w);
    return QStringLiteral("FactCI ") + w.key().nrDoc + QLatin1Char(' ') +
           w.header().asString(QStringLiteral("com_int"));
}

// Mails the invoice through sendInvoiceMail. The questions and refusals come first, then the
// template, then the mail log, and only then is the PDF made, so a stopped mail leaves no new file
// behind.
bool trimiteMail(TDocEditorWindow& w) {
    if (!readyToMail(w)) return false;
    // the loss lines of the last print of this window
    if (w.property(kPnr).toInt() > 0 &&
        !lossAccepted(
            w, QStringLiteral(
                   "Sunteti sigur ca doriti transmiterea pe email a facturii in situatia in care aveti pierdere?")))
        return false;
    // Passing false refuses an invoice not operated in stock at once, without counting its
    // stockable lines, so here even an invoice with no such line is refused.
    stockCheck(w, false);
    QComboBox* list = templateList(w);
    // The template selected in the print panel's first list is also the one mailed.
    const QString tpl = list ? list->currentText() : QString();
    if (tpl.isEmpty()) {
        dialogs().message(kFaraTipizat);
        return false;
    }
    const QString adresa = partnerAddress(w);
    // The log window must exist before the report is made, since the progress lines and the
    // sending both write to it. Without one the command ends here.
    TfrmMesajeTransmitereEmail* log = openMailLog(adresa);
    if (!log) return false;
    BusyCursor busy;
    // the report step writes the cleaned name; the attachment is that file
    const QString name = TfrmProcedures::cleanFileName(mailFileName(w));
    // The empty verb and zero copies make printStep write the PDF without opening it, and mark =
    // false keeps the mail from counting as a listing.
    const QString err = printStep(w, tpl, name, false, {}, 0);
    if (!err.isEmpty()) throw UserError(err);
    log->addLine(QStringLiteral("Se transmite documentul ") + name);
    return sendInvoiceMail(w, *log, adresa, QStringLiteral("Trimitere factura email ") + name, mailBody(w, name),
                           QDir(TfrmProcedures::tempFolder()).filePath(name + QStringLiteral(".pdf")));
}

// Prepares a mail in the workstation's mail program instead of sending it directly. It demands a
// listing date, so the invoice must have been printed and marked at least once before.
bool clientMail(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    if (w.header().isNull(QStringLiteral("data_listare"))) {
        dialogs().message(QStringLiteral("Factura trebuie listata inainte de a fi transmisa prin e-mail"));
        return false;
    }
    stockCheck(w, false);
    QComboBox* list = templateList(w);
    const QString tpl = list ? list->currentText() : QString();
    if (tpl.isEmpty()) throw UserError(kFaraTipizat);
    const QString adresa = partnerAddress(w);
    const QString name = TfrmProcedures::cleanFileName(clientMailFileName(w));
    const DocumentKey k = w.key();
    {
        // The inner block ends the busy cursor before the mail program is called.
        BusyCursor busy;
        const QString err = printStep(w, tpl, name, false, {}, 0);
        if (!err.isEmpty()) throw UserError(err);
    }
    MailDraft m;
    m.subject = QStringLiteral("Factura nr ") + k.nrDoc + QStringLiteral(" din ") +
                k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
    m.body = mailBody(w, name);
    m.toAddress = adresa;
    m.toName = w.header().asString(QStringLiteral("partener"));
    m.fromAddress = adresa;
    m.fromName = w.profile().gEmitent;
    m.attachment = QDir(TfrmProcedures::tempFolder()).filePath(name + QStringLiteral(".pdf"));
    // the mail program's answer is not examined, except that there is none
    if (const int rc = shell().composeMail(m); rc == -1)
        dialogs().message(mailAnswerText(rc, m.attachment), MessageKind::Error);
    return true;
}

// The variable QIR_SCAN_FOLDER decides the folder when it is set and not empty; otherwise it is
// "scan_pdf" in the user's home.
QString scanFolder() {
    const QString env = qEnvironmentVariable("QIR_SCAN_FOLDER");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral("scan_pdf")) : env;
}

bool documentScanat(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    QString nr = w.header().asString(QStringLiteral("nr_doc_scanat"));
    if (nr.isEmpty()) {
        dialogs().message(QStringLiteral("Factura nu are completat numar document scanat"));
        return false;
    }
    // The header may name a ".txt" file while the picture has the same name with ".tif":
    // "0042.TXT" becomes "0042.tif". A name without ".txt" is used as it stands.
    nr.replace(QStringLiteral(".txt"), QStringLiteral(".tif"), Qt::CaseInsensitive);
    const QString file = QDir(scanFolder()).filePath(nr);
    if (!QFileInfo::exists(file)) {
        dialogs().message(QStringLiteral("Document scanat inexistent"));
        return false;
    }
    shell().execute(QStringLiteral("Open"), file);
    return true;
}

// Lets the database generate the deposit lines. An error is shown but not passed on, so the lines
// and the header are re-read in either case and the window shows what the database now holds.
void liniiSgr(TDocEditorWindow& w) {
    if (!w.hasDocument()) return;
    try {
        InvoicePrintService(w.conn()).generateDepositLines(w.key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    w.lines().refresh();
    w.refreshHeader();
}

// Prints one report by its fixed name, which serves as template and as file name. It marks the
// invoice as listed, without the price and stock checks of printInvoice.
bool tourismReport(TDocEditorWindow& w, const QString& report) {
    if (!w.hasDocument()) return false;
    BusyCursor busy;
    Reread reread{w};
    const QString err = printStep(w, report, report, true, QStringLiteral("open"), 1);
    if (!err.isEmpty()) throw UserError(err);
    return true;
}

bool contractTurist(TDocEditorWindow& w) {
    if (!w.hasDocument()) return false;
    // Two kinds of nothing are told apart: no value means that there is no contract and raises
    // UserError, an empty text means that the HTML could not be made and gives a message.
    const auto contract = InvoicePrintService(w.conn()).touristContractHtml(w.key().nrDoc);
    if (!contract) throw UserError(QStringLiteral("Contract inexistent"));
    const QString html = *contract;
    if (html.isEmpty()) {
        dialogs().message(QStringLiteral("Eroare la crearea HTML. Contactati QIR..."));
        return false;
    }
    // The file name is fixed, so each contract opened replaces the one before it.
    const QString path = QDir(TfrmProcedures::tempFolder()).filePath(QStringLiteral("ContractVanzari.html"));
    QSaveFile out(path);
    // The UTF-8 byte order mark goes in front of the text, so that a browser reads the diacritics
    // correctly whatever the HTML declares. As with the XML, only commit() puts the file in place.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write("\xEF\xBB\xBF") < 0 ||
        out.write(html.toUtf8()) < 0 || !out.commit())
        throw UserError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(path, fileFailureReason(out)));
    // no viewer for XML: the operator is told where the file is
    if (const QString t = shellAnswerText(shell().execute(QStringLiteral("open"), path), path); !t.isEmpty())
        dialogs().message(t, MessageKind::Error);
    return true;
}

// Shows or hides the buttons that depend on the firm or on the tourism licence. The object names
// are "cmd_" followed by the captions given in addPrintCommands, so a caption changed there must
// be changed here too, or its button is no longer found and keeps its visibility.
void showPrintButtons(TDocEditorWindow& w) {
    Connection& c = w.conn();
    if (auto* b = w.findChild<QWidget*>(QStringLiteral("cmd_PrintFactCI Simplificata")))
        b->setVisible(euInLista(c, QStringLiteral("FactCI_ticketing")));
    const bool turism = InvoicePrintService(c).tourismLicensed();
    for (const char* cap : {"cmd_ContrTurist HTML", "cmd_ConsimtamantGDPR", "cmd_ContrTransport"})
        if (auto* b = w.findChild<QWidget*>(QString::fromLatin1(cap))) b->setVisible(turism);
}

// Only describes which date to clear and which texts to refuse with; clearListingDate does the
// work. The receipt case names its column and leaves notOnComputer at its default, the invoice
// case does the reverse.
bool stergereDataListare(TDocEditorWindow& w, bool bonCasa) {
    ListingClear c;
    if (bonCasa) {
        c.column = QStringLiteral("data_inchidere");
        c.noRight = QStringLiteral("Nu aveti drepturi pentru stergere data listare BCasa!");
    } else {
        c.notOnComputer =
            QStringLiteral("Stergerea datei listarii,are sens doar pentru facturile emise pe calculator!");
        c.noRight = QStringLiteral("Nu aveti drepturi pentru stergere data listare factura!");
    }
    return clearListingDate(w, c);
}

namespace {

// The print menu's common refusal: pending lines or header ("Tastati Commit
// sau RollBack", the focus where the edit is); a missing partner when asked.
bool printMenuRefused(TDocEditorWindow& w, bool needsPartner) {
    // Without a document the refusal is silent. Mind the senses: this function answers true for
    // "refused", while noPendingEdit and its `also` step answer true for "may go on", hence the
    // negation.
    if (!w.hasDocument()) return true;
    return !noPendingEdit(w, kTastati, {.also = [&w, needsPartner] {
                              if (!needsPartner || !w.header().isNull(QStringLiteral("partener"))) return true;
                              dialogs().message(QStringLiteral("Completati Partenerul"));
                              return false;
                          }});
}

// A chosen template printed: by the report service (`printDocNume` when
// `named`, else `printDoc`), or on the workstation by its layout in
// Rv_FactCI.rpt (the PDF handed to the shell). Empty on success.
QString printTemplate(TDocEditorWindow& w, const TipizatAles& t, bool mark, bool named) {
    const DocumentKey k = w.key();
    // The flag decides between the template's two names: r_java_service for the report service,
    // raport for a local layout. There is no fallback from one to the other.
    if (t.da_nu_r_java_service) {
        TfrmProcedures& p = ensureFrmProcedures(w.session());
        return named ? p.printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, mark, t.r_java_service, t.r_java_service,
                                      QStringLiteral("Open"), 1)
                     : p.printDoc(k.dataDoc, k.tipDoc, k.nrDoc, mark, t.r_java_service);
    }
    const std::optional<report::Report> local = localReport(t.raport);
    if (!local) return QStringLiteral("Raportul %1 nu exista.").arg(t.raport);
    const QString path = QDir(TfrmProcedures::tempFolder())
                             .filePath(TfrmProcedures::cleanFileName(t.raport + QLatin1Char('_') + printFileName(w)) +
                                       QStringLiteral(".pdf"));
    writeInvoicePdf(w.conn(), k, *local, path, &w);
    // The local way marks only after the PDF is written; with the service the mark travels as an
    // argument of the call.
    if (mark) InvoicePrintService(w.conn()).markListed(k);
    return shellAnswerText(shell().execute(QStringLiteral("Open"), path), path);
}

// Turns an error text into the command's result, showing the text when there is one, so that a
// print can end with a single return.
bool reported(const QString& err) {
    if (err.isEmpty()) return true;
    dialogs().message(err, MessageKind::Error);
    return false;
}

} // namespace

// The line about the discount on the older print. The value received already has the discount
// taken off, so the formula goes back to the full price: 90 after 10 percent gives 90 * 10 / (100
// - 10) = 10.00. The amount is written in the locale's format.
QString discountText(const Decimal& valMonMarfa, const Value& proc) {
    if (proc.isNull()) return {};
    const Decimal p = proc.asDecimal();
    const Decimal hundred(100);
    // Zero percent has nothing to print, and 100 percent would make the divisor zero; both give an
    // empty text, as a null percentage does.
    if (p.isZero() || compare(p, hundred) == 0) return {};
    const Decimal v = Decimal::divide(valMonMarfa * p, hundred - p, 2, Decimal::Rounding::HalfEven);
    return QStringLiteral("Valoare Discount: ") + QLocale().toString(v.toDouble(), 'f', 2) +
           QStringLiteral(" Proc.Discount: ") + p.normalized().toString();
}

namespace {

// The older print's guards: pending lines, no partner, a gas-supply
// invoice, a pending header (the focus put where the edit is).
bool olderPrintRefused(TDocEditorWindow& w, bool full) {
    if (!w.hasDocument()) return true;
    // Returns false because it is used inside the `also` step, where false means that the print
    // may not go on.
    const auto refuse = [&w](const QString& text) {
        w.linesGrid().setFocus();
        dialogs().message(text);
        return false;
    };
    // `full` adds the partner and gas-supply tests for the real print. The preview and the mail
    // pass false and get only the test for pending edits.
    return !noPendingEdit(w, kTastati, {.also = [&w, full, refuse] {
                              if (!full) return true;
                              if (w.header().isNull(QStringLiteral("partener")))
                                  return refuse(QStringLiteral("Completati Partenerul"));
                              if (w.header().asString(QStringLiteral("gr_doc")) == QLatin1String("FG"))
                                  return refuse(QStringLiteral(
                                      "Facturile de Furnizare Gaze se listeaza din meniul Citiri Contoare !"));
                              return true;
                          }});
}

// A local template of the older print on the workstation, with its parameters.
QString printLocalVeche(TDocEditorWindow& w, const QString& raport, const QList<QPair<QString, Value>>& params) {
    // Unlike printStep, a missing layout is an error here, not a reason to turn to the report
    // service, and the listing is not marked; the older print does that itself.
    const std::optional<report::Report> local = localReport(raport);
    if (!local) return QStringLiteral("Raportul %1 nu exista.").arg(raport);
    const QString path = QDir(TfrmProcedures::tempFolder())
                             .filePath(TfrmProcedures::cleanFileName(raport + QLatin1Char('_') + printFileName(w)) +
                                       QStringLiteral(".pdf"));
    writeInvoicePdf(w.conn(), w.key(), *local, path, &w, params);
    return shellAnswerText(shell().execute(QStringLiteral("Open"), path), path);
}

// The comparison is exact, so any text other than "Lei", an empty one included, selects the
// currency templates.
bool isCurrency(TDocEditorWindow& w) { return w.header().asString(QStringLiteral("moneda")) != QLatin1String("Lei"); }

// The older print's template: the operator's choice among the invoice's
// templates (`rows` of them); without any, the workstation's "Report1". None
// when the choice is cancelled.
std::optional<TipizatAles> olderTemplate(TDocEditorWindow& w, int& rows) {
    // `rows` goes back to the caller as well, which needs to know whether there was a real choice.
    // An empty result means a cancelled chooser, never a lack of templates: that case yields the
    // default layout.
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("FactCI"), isCurrency(w), false);
    rows = t.randuri;
    if (t.randuri == 0) {
        TipizatAles tpl;
        tpl.raport = QStringLiteral("Report1");
        return tpl;
    }
    return t.ales;
}

} // namespace

// The older print: guards, a warning, the listing check, the choice of template, then the report
// with its parameters. The local `mark` object sets the listing mark when the function ends, by
// whichever way it ends once the object exists.
bool printFacturaVeche(TDocEditorWindow& w) {
    if (olderPrintRefused(w, true)) return false;
    BusyCursor busy;
    const DocumentKey k = w.key();
    InvoicePrintService svc(w.conn());
    const InvoicePrintService::OlderPrintFacts f = svc.olderPrintFacts(k);
    // An expired contract date is only a warning; the print goes on after the message.
    if (f.contractDepasit) dialogs().message(QStringLiteral("Atentie ! Data contract depasita!"));
    // This check stands before the mark object is made, so an error thrown here leaves the invoice
    // unmarked.
    svc.checkListing(k);
    // the printed mark, once the choice has started, whatever its outcome
    bool serviceMarks = false;
    struct Mark {
        TDocEditorWindow& w;
        // Held by reference, so the value set later in the service branch is the one the
        // destructor reads.
        const bool& serviceMarks;
        ~Mark() {
            try {
                // The first refresh brings the date as the database has it, so an invoice already
                // listed is not marked again. The second one makes a mark just written visible in
                // the window.
                w.refreshHeader();
                if (w.header().isNull(QStringLiteral("data_listare")) && !serviceMarks)
                    InvoicePrintService(w.conn()).markListed(w.key());
                w.refreshHeader();
                w.lines().refresh();
            } catch (...) {
            }
        }
    } mark{w, serviceMarks};
    int rows = 0;
    const std::optional<TipizatAles> chosen = olderTemplate(w, rows);
    if (!chosen) return false;
    const TipizatAles& tpl = *chosen;
    // In this branch the report step sets the mark itself (mark = true), so the destructor is told
    // to leave it alone even if the report fails.
    if (tpl.da_nu_r_java_service) {
        // printed as the menu's editor prints it: on the workstation when the
        // template has a layout of its own, else by the report service
        serviceMarks = true;
        return reported(
            printStep(w, tpl.r_java_service, QStringLiteral("FactCI_") + k.nrDoc, true, QStringLiteral("open"), 1));
    }
    static const QStringList kChitanta = {QStringLiteral("RL_Fact_Ch"), QStringLiteral("Prompt_Fact_Ch"),
                                          QStringLiteral("Prompt_Val_R_Ch")};
    // These templates hold a cash receipt, and the database must agree to their use. The question
    // is put only when the operator had more than one template to choose from.
    if (rows > 1 && kChitanta.contains(tpl.raport)) svc.checkReceiptTemplate(k);
    // the amounts in words take the cash receipt's currency (none: no currency word)
    QList<QPair<QString, Value>> params{
        {QStringLiteral("mdv"), Value(discountText(f.valMonMarfa, f.procDiscountAplicat))},
        {QStringLiteral("SumaInLitere"),
         Value(f.chIncValMon.isNull() ? QString() : NumarInLitere(f.chIncValMon.asDecimal(), f.chIncMoneda))},
        {QStringLiteral("SumaInLitere2"), Value(NumarInLitere(f.valMon1, f.chIncMoneda))},
        {QStringLiteral("SumaInLitere3"), Value(NumarInLitere(f.valMonChInc, f.chIncMoneda))}};
    // This layout also shows the value in a reference currency, so it cannot be printed without
    // that currency and its rate.
    if (tpl.raport == QLatin1String("BelmorTexgar")) {
        if (f.monedaRef.isNull() || f.monedaRef.asString().trimmed().isEmpty()) {
            dialogs().message(QStringLiteral("Pentru acest raport completati moneda si cursul de referinta!"));
            return false;
        }
        // A missing rate becomes a default Decimal, so the one zero test covers both a rate not
        // filled in and a rate of zero, and protects the division below.
        const Decimal curs = f.cursRef.isNull() ? Decimal() : f.cursRef.asDecimal();
        if (curs.isZero()) {
            dialogs().message(QStringLiteral("Pentru acest raport completati moneda si cursul de referinta!"));
            return false;
        }
        // A valMon1 of 500 at a rate of 5 is handed over as 100 with two decimals, in the locale's
        // format.
        params.append(
            {QStringLiteral("ref"), Value(QLocale().toString(Decimal::divide(f.valMon1, curs, 2).toDouble(), 'f', 2))});
    }
    return reported(printLocalVeche(w, tpl.raport, params));
}

// Shows the invoice with the older print's templates. It differs from the print in that no mark is
// set, no partner is required and a local layout gets no parameters.
bool previewVeche(TDocEditorWindow& w) {
    if (olderPrintRefused(w, false)) return false;
    BusyCursor busy;
    Reread reread{w};
    const DocumentKey k = w.key();
    InvoicePrintService(w.conn()).checkListing(k);
    int rows = 0;
    const std::optional<TipizatAles> chosen = olderTemplate(w, rows);
    if (!chosen) return false;
    const TipizatAles& tpl = *chosen;
    if (tpl.da_nu_r_java_service) {
        // The layout is looked for here first because the two ways differ: a local one goes
        // through printStep with a file name, otherwise printDoc is called without one.
        if (localReport(tpl.r_java_service))
            return reported(printStep(w, tpl.r_java_service, printFileName(w), false, QStringLiteral("Open"), 1));
        return reported(
            ensureFrmProcedures(w.session()).printDoc(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl.r_java_service));
    }
    return reported(printLocalVeche(w, tpl.raport, {}));
}

// Prints with the template selected in the panel's first list, without the price and stock checks,
// and marks the invoice as listed. The file is named after the template, not after the invoice.
bool printServiciuVeche(TDocEditorWindow& w) {
    if (!w.hasDocument() || pendingRefused(w)) return false;
    BusyCursor busy;
    Reread reread{w};
    QComboBox* list = templateList(w);
    const QString tpl = list ? list->currentText() : QString();
    if (tpl.isEmpty()) throw UserError(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
    return reported(printStep(w, tpl, tpl, true, QStringLiteral("Open"), 1));
}

// Mails the invoice with the older print's template: it makes the PDF, sends it through the mail
// program or by SMTP, then records the mail. Only an invoice with a partner and a listing date
// gets that far.
bool mailImagineVeche(TDocEditorWindow& w) {
    if (olderPrintRefused(w, false)) return false;
    Dataset& h = w.header();
    if (h.isNull(QStringLiteral("partener"))) {
        w.linesGrid().setFocus();
        dialogs().message(QStringLiteral("Completati Partenerul"));
        return false;
    }
    if (h.isNull(QStringLiteral("data_listare"))) {
        dialogs().message(QStringLiteral("Factura trebuie listata inainte de a fi transmisa prin e-mail"));
        return false;
    }
    const DocumentKey k = w.key();
    const QString partener = h.asString(QStringLiteral("partener"));
    const QString adresa = partnerAddress(w);
    // The cut comes before the trimming here and inner spaces stay: "Alfa Beta" gives "ALFA B",
    // where partenerScurt gives "ALFABE".
    const QString part = partener.left(6).trimmed().toUpper();
    // the template as the print chooses it; a cancelled chooser: the local path without a report
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("FactCI"), isCurrency(w), false);
    TipizatAles tpl;
    if (t.randuri == 0)
        tpl.raport = QStringLiteral("Report1");
    else if (t.ales)
        tpl = *t.ales;
    QList<QPair<QString, Value>> params;
    if (t.randuri == 1 && tpl.raport == QLatin1String("BelmorTexgar")) {
        const InvoicePrintService::OlderPrintFacts f = InvoicePrintService(w.conn()).olderPrintFacts(k);
        if (f.monedaRef.isNull() || f.cursRef.isNull() || f.cursRef.asDecimal().isZero()) {
            dialogs().message(QStringLiteral("Pentru acest raport completati moneda si cursul de referinta!"));
            tpl.raport.clear();
        } else {
            params.append(
                {QStringLiteral("ref"),
                 Value(QLocale().toString(Decimal::divide(f.valMon1, f.cursRef.asDecimal(), 2).toDouble(), 'f', 2))});
        }
    }
    QString pdf;
    {
        // The busy cursor covers only the making of the PDF; the block ends before the sending and
        // its messages.
        BusyCursor busy;
        if (tpl.da_nu_r_java_service) {
            QComboBox* list = templateList(w);
            const QString name =
                TfrmProcedures::cleanFileName(QStringLiteral("FactCI_") + k.nrDoc + QLatin1Char('_') + part);
            const QString err = ensureFrmProcedures(w.session())
                                    .printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false,
                                                  list ? list->currentText() : tpl.r_java_service, name, {}, 0);
            if (!err.isEmpty()) throw UserError(err);
            pdf = QDir(TfrmProcedures::tempFolder()).filePath(name + QStringLiteral(".pdf"));
        } else {
            // A cancelled chooser or missing reference data leaves `raport` empty. localReport
            // finds nothing for an empty name, so such a mail stops at the error below and nothing
            // is sent.
            const std::optional<report::Report> local = localReport(tpl.raport);
            if (!local) throw UserError(QStringLiteral("Raportul %1 nu exista.").arg(tpl.raport));
            pdf = QDir(TfrmProcedures::tempFolder())
                      .filePath(TfrmProcedures::cleanFileName(QStringLiteral("fact_ci_") + k.nrDoc + QLatin1Char('_') +
                                                              part) +
                                QStringLiteral(".pdf"));
            // No parent is given, so the report is written directly, not in the background, and
            // the attachment is complete before the mail is put together.
            writeInvoicePdf(w.conn(), k, *local, pdf, nullptr, params);
        }
    }
    // the issuer's mail settings; SMTP (the workstation's own mail program
    // when the issuer sends through it, the message shown before it goes)
    const QString emitent = h.asString(QStringLiteral("emitent"));
    // The issuer's settings choose the way. Both ways return false on failure, so the record at
    // the end is reached only for a mail that was handed over.
    if (InvoicePrintService(w.conn()).sendsThroughMailProgram(emitent)) {
        const QString data = k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
        MailDraft m;
        m.subject = QStringLiteral("Factura nr ") + k.nrDoc + QStringLiteral(" din ") + data;
        m.body = QStringLiteral("Am trimis Factura nr ") + k.nrDoc + QStringLiteral(" din ") + data;
        m.toAddress = adresa;
        m.toName = partener;
        m.fromAddress = adresa;
        m.fromName = w.profile().gEmitent;
        m.attachment = pdf;
        if (const QString t = mailAnswerText(shell().composeMail(m), pdf); !t.isEmpty()) {
            dialogs().message(t, MessageKind::Error);
            return false;
        }
    } else {
        const MailSettings ms = mailSettingsOf(w.conn(), emitent);
        TfrmMailUtilities& mail = mailUtilities();
        mail.SendMail_New(ms.host, ms.port, ms.secure, ms.password, ms.user, ms.from(), adresa,
                          QStringLiteral("Trimitere factura email"),
                          QStringLiteral("Factura se gaseste in fisierul atasat - fact_ci.pdf"), pdf);
        // The result of the sending is not returned but left in this field of the shared mail
        // form, so it must be read right after the call.
        if (!mail.da_nu_transmis) {
            dialogs().message(QStringLiteral("e-Mail netransmis"), MessageKind::Error);
            return false;
        }
        dialogs().message(QStringLiteral("e-Mail transmis!"));
    }
    mailUtilities().InsertDocEmail(w.conn(), k.dataDoc, k.tipDoc, k.nrDoc, w.profile().gEmitent, adresa);
    return true;
}

// Prints the invoice as a delivery note with a "FactAV" template. An invoice listed before is
// printed again after a warning, while a first print sets the mark.
bool printAviz(TDocEditorWindow& w) {
    if (printMenuRefused(w, true)) return false;
    BusyCursor busy;
    Reread reread{w};
    const DocumentKey k = w.key();
    InvoicePrintService svc(w.conn());
    svc.checkListing(k);
    // marked before it prints: a cancelled print leaves the invoice marked
    w.refreshHeader();
    if (w.header().isNull(QStringLiteral("data_listare"))) {
        svc.markListed(k);
        w.refreshHeader();
    } else {
        dialogs().message(QStringLiteral("Atentie!!! Avizul a mai fost listat!"));
    }
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("FactAV"), false, false);
    // With no template at all the default local layout is used. Its mark argument is false because
    // the invoice was already marked above.
    if (t.randuri == 0) {
        TipizatAles implicit;
        implicit.raport = QStringLiteral("Report1");
        return reported(printTemplate(w, implicit, false, true));
    }
    // There were templates but none was chosen, so nothing is printed.
    if (!t.ales) return false;
    return reported(printTemplate(w, *t.ales, true, true));
}

// Prints the declaration of conformity for the invoice. No partner is needed, and a successful
// print marks the invoice itself as listed.
bool printDeclConf(TDocEditorWindow& w) {
    if (printMenuRefused(w, false)) return false;
    BusyCursor busy;
    Reread reread{w};
    InvoicePrintService(w.conn()).checkListing(w.key());
    // exactly one template is taken; none or several: the chooser
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("DeclConfF"), false, true);
    if (!t.ales) return false;
    return reported(printTemplate(w, *t.ales, true, false));
}

bool printLimbaStraina(TDocEditorWindow& w) {
    // Only pending lines are tested here (header = false); a header still in edit is caught by
    // printMenuRefused further down, after the partner and gas-supply tests. The order decides
    // which message the operator sees first.
    if (!w.hasDocument() || !noPendingEdit(w, kTastati, {.header = false})) return false;
    if (w.header().isNull(QStringLiteral("partener"))) {
        dialogs().message(QStringLiteral("Completati Partenerul"));
        return false;
    }
    if (w.header().asString(QStringLiteral("gr_doc")) == QLatin1String("FG")) {
        dialogs().message(QStringLiteral("Facturile de Furnizare Gaze se listeaza din meniul Citiri Contoare !"));
        return false;
    }
    if (printMenuRefused(w, false)) return false;
    BusyCursor busy;
    Reread reread{w};
    const QString lang = InvoicePrintService(w.conn()).operatorLanguage(w.profile().gEmitent);
    if (lang.isEmpty()) {
        dialogs().message(QStringLiteral("Setati limba emitentului"));
        return false;
    }
    // The suffix selects the translated template. The language is trimmed and lower-cased before
    // the look-up, so " Engleza " gives "_EN"; a language not in the table gives an empty suffix.
    static const QHash<QString, QString> kSufix = {{QStringLiteral("engleza"), QStringLiteral("_EN")},
                                                   {QStringLiteral("spaniola"), QStringLiteral("_SP")},
                                                   {QStringLiteral("franceza"), QStringLiteral("_FR")},
                                                   {QStringLiteral("germana"), QStringLiteral("_GE")},
                                                   {QStringLiteral("italiana"), QStringLiteral("_IT")}};
    const QString sufix = kSufix.value(lang.trimmed().toLower());
    if (sufix.isEmpty()) return false; // a language without translated invoices: nothing to print
    const std::optional<QString> tpl = InvoicePrintService(w.conn()).translatedInvoiceTemplate(sufix);
    // no translated template: said, instead of asking the service for a nameless report
    if (!tpl || tpl->isEmpty()) {
        dialogs().message(kFaraTipizat);
        return false;
    }
    const DocumentKey k = w.key();
    // The template name is also the file name, and mark = true makes a translated print count as a
    // listing.
    return reported(ensureFrmProcedures(w.session())
                        .printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, *tpl, *tpl, QStringLiteral("Open"), 1));
}

// Prints one of two postal slips by the report service, chosen by `expeditie`. Only a document is
// required: edits are not tested and the invoice is not marked.
bool printBuletin(TDocEditorWindow& w, bool expeditie) {
    if (!w.hasDocument()) return false;
    const DocumentKey k = w.key();
    TfrmProcedures& p = ensureFrmProcedures(w.session());
    if (expeditie) {
        const QString r = QStringLiteral("rBuletinDeExpeditie");
        return reported(p.printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, r, r, QStringLiteral("Open"), 1));
    }
    return reported(p.printDoc(k.dataDoc, k.tipDoc, k.nrDoc, false, QStringLiteral("rBuletinCorespondenta")));
}

// Adds the print commands to the editor's buttons and menu. The lambdas drop the functions'
// results, since a refusal has been shown by then, while a UserError passes through to whoever
// runs the command. Button captions here are also the source of the names in showPrintButtons.
void addPrintCommands(DocEditorSpec& s) {
    s.commands
        << DocCommand{QStringLiteral("Print"), false, [](TDocEditorWindow& w) { printInvoice(w, Listare::Print); }}
        << DocCommand{QStringLiteral("Preview"), false, [](TDocEditorWindow& w) { printInvoice(w, Listare::Preview); }}
        << DocCommand{QStringLiteral("AlteRapoarte Print"), false,
                      [](TDocEditorWindow& w) { printInvoice(w, Listare::AltRaport); }}
        << DocCommand{QStringLiteral("PrintFactCI Simplificata"), false,
                      [](TDocEditorWindow& w) { printInvoice(w, Listare::Simplificata); }}
        << DocCommand{QStringLiteral("Mail"), false, [](TDocEditorWindow& w) { trimiteMail(w); }}
        << DocCommand{QStringLiteral("ClientMail"), false, [](TDocEditorWindow& w) { clientMail(w); }}
        << DocCommand{QStringLiteral("SGR"), false, [](TDocEditorWindow& w) { liniiSgr(w); }}
        << DocCommand{QStringLiteral("ContrTurist HTML"), false, [](TDocEditorWindow& w) { contractTurist(w); }}
        << DocCommand{QStringLiteral("ConsimtamantGDPR"), false,
                      [](TDocEditorWindow& w) { tourismReport(w, QStringLiteral("rCI_turism_ConsimtamantGDPR")); }}
        << DocCommand{QStringLiteral("ContrTransport"), false,
                      [](TDocEditorWindow& w) { tourismReport(w, QStringLiteral("rCLContractTransportTurist")); }}
        << DocCommand{QStringLiteral("Vezi XML"), false, [](TDocEditorWindow& w) { veziXml(w); }};
    // The right-hand group goes into the menu instead of the buttons. The two clearing commands
    // share one function, the boolean telling the cash receipt's date from the invoice's.
    s.menu << DocCommand{QStringLiteral("Vizualizare Document Scanat"), false,
                         [](TDocEditorWindow& w) { documentScanat(w); }}
           << DocCommand{QStringLiteral("Transmitere e-Factura la ANAF"), false,
                         [](TDocEditorWindow& w) { transmiteEFactura(w); }}
           << DocCommand{QStringLiteral("Stergere data listare Factura (pentru utilizatori autorizati)"), false,
                         [](TDocEditorWindow& w) { stergereDataListare(w, false); }}
           << DocCommand{QStringLiteral("Stergere data listare BCasa (pentru utilizatori autorizati)"), false,
                         [](TDocEditorWindow& w) { stergereDataListare(w, true); }};
    // The cash receipt's commands are added last, so they follow the ones above in whatever list
    // they join.
    addReceiptCommands(s);
}

} // namespace qir::invoices
