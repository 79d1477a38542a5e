// The client delivery note printed (by the report service or by the local
// report project Rv_Avize), its listing date cleared, and the posting
// dialogs opened from the editor.
#include "delivery/FrmAVZ_C.h"
#include "core/Session.h"
#include "app/door/DocumentContracts.h"
#include "app/door/LinkedReceiptPrint.h"
#include "app/door/keys/StockKeys.h"
#include "app/families/DocumentListing.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/WindowContracts.h"
#include "app/families/PendingEdits.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include "delivery/AvzContare.h"
#include "delivery/DeliveryService.h"
#include "delivery/generation/AvzGeneration.h"
#include "core/DocumentKeyParams.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QComboBox>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QDialog>
#include <optional>

namespace qir {

namespace {

// Compared with the header's "partener" by exact equality, so a change of case or spacing in the
// partner's name puts its files back on the general naming pattern.
const QString kKorvelin = QStringLiteral("KORVELIN BAUMARKT AG");
const QString kTastati = QStringLiteral("Tastati Commit sau RollBack");

// The dialog's fields and the note's columns (the SSCC is kept in
// autorizatie_perfectionare).
const QList<QPair<QString, QString>>& deliveryColumns() {
    // Built once, at the first call, and shared afterwards. Callers that need fewer columns must
    // filter a copy. In each pair the first name is the key in the dialog's map and the second is
    // the header column, and they differ just for "sscc".
    static const QList<QPair<QString, QString>> c = [] {
        QList<QPair<QString, QString>> out;
        for (const char* f :
             {"adr_livrare_cod_iso_tara", "adr_livrare_cod_iso_judet", "adr_livrare_localitate", "adr_livrare_strada",
              "adr_livrare_nr_strada", "adr_livrare_adresa", "adr_livrare_cod_postal", "adr_livrare_persoana_contact",
              "adr_livrare_persoana_contact_telefon", "data_nir_client", "nr_nir_client", "cod_la_partener_eu",
              "scr_gar", "nr_doc_scanat"})
            out.append({QString::fromLatin1(f), QString::fromLatin1(f)});
        out.append({QStringLiteral("sscc"), QStringLiteral("autorizatie_perfectionare")});
        return out;
    }();
    return c;
}

// The template of a kind: none, the standard one (no value, `none` set);
// one, that one; several, the operator's choice (cancelled: no value).
// `askWhenNotOne`: anything but exactly one row asks the operator.
std::optional<TipizatAles> chooseTemplate(const QString& kind, bool askWhenNotOne, bool* none) {
    // An empty result has two meanings, which `none` tells apart: with zero rows it is true and
    // the caller may fall back to a standard layout, with rows present it is false and the
    // operator cancelled. Callers that treat both alike pass nullptr.
    const AlegereTipizat t = TfrmAlegeTipizat::alege(kind, false, askWhenNotOne);
    if (none) *none = t.randuri == 0;
    return t.ales;
}

// The service calls return their failure as text, with an empty string for success. This turns a
// non-empty text into an exception, so nothing after it runs on a failed print.
void showFailure(const QString& failure) {
    if (!failure.isEmpty()) throw UserError(failure);
}

// The older editor's own dialog of a kind, made at its first use.
template <class T>
T& olderDialog(QPointer<Form>& slot, QWidget* parent) {
    // The slot is a QPointer, so it goes null by itself if the dialog is destroyed, and the next
    // call builds a new one. The cast is unchecked: a slot must be used with the same T at each
    // call.
    if (!slot) slot = new T(parent);
    return static_cast<T&>(*slot);
}

} // namespace

// ----------------------------------------------------------------- the report service

void TfrmAVZ_C_::fillTemplates() {
    // Without the combo box nothing is filled, and the print methods below then see an empty
    // template name and stop with their message.
    if (m_templates) ensureFrmProcedures(session()).umpleComboBoxTipizate(m_templates, docSpec().tipDoc, true, false);
}

// Builds the file name that printByService hands to the service. One partner has its own pattern
// with the base document's number. For the others, note 120 of 5 March 2024 for "Alfa Beta SRL"
// gives "AVZ_C 120_24.03.05_ALFABE.pdf".
QString TfrmAVZ_C_::printFileName() const {
    const Dataset& h = header();
    const DocumentKey k = key();
    const QString partener = h.asString(QStringLiteral("partener"));
    if (partener == kKorvelin)
        return QStringLiteral("Delivery note order ") + h.asString(QStringLiteral("nr_doc_baza")) + QLatin1Char(' ') +
               k.tipDoc + QLatin1Char(' ') + k.nrDoc + QLatin1Char(' ') + partener + QStringLiteral(".pdf");
    QString word = partener;
    // Spaces go before the cut, so the six characters come from the joined name: "Alfa Beta SRL"
    // becomes "AlfaBetaSRL", then "AlfaBe", then "ALFABE". A shorter name is used whole.
    word.remove(QLatin1Char(' '));
    word = word.left(6).trimmed().toUpper();
    return QStringLiteral("AVZ_C ") + k.nrDoc + QLatin1Char('_') + k.dataDoc.toString(QStringLiteral("yy.MM.dd")) +
           QLatin1Char('_') + word + QStringLiteral(".pdf");
}

// Refreshes the header and then the lines after a service call, but leaves the editor alone while
// edits are pending. Failures are swallowed because serviceStep calls this while handling another
// exception, and a second one escaping here would replace the error the operator has to see.
void TfrmAVZ_C_::reread() {
    try {
        if (!hasDocument() || hasPendingEdits()) return;
        refreshHeader();
        lines().refresh();
    } catch (...) {
    }
}

// Runs one service call and re-reads the note whether the call succeeds, returns a failure text or
// throws. The step signals an ordinary failure by its returned text and success by an empty
// string.
void TfrmAVZ_C_::serviceStep(const std::function<QString()>& step) {
    QString failure;
    try {
        failure = step();
    } catch (...) {
        reread();
        // Rethrows the step's own exception. This works after reread() because whatever that
        // caught was already finished with inside it.
        throw;
    }
    reread();
    // Raised after the re-read, so the editor already shows the note's current state when the
    // failure reaches the operator.
    showFailure(failure);
}

// The stock check of the settings: a note not wholly discharged is not printed.
static void stockCheck(TfrmAVZ_C_& w) {
    // The setting is asked first, so with the check switched off the note's stock flag is not
    // looked at. The refusal is an exception and ends the caller's print.
    if (delivery::stockCheckBeforePrint(w.conn()) && !w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc")))
        throw UserError(QStringLiteral("Avizul nu este operat in stoc ! Nu se poate lista."));
}

void TfrmAVZ_C_::printByService() {
    if (!hasDocument()) return;
    BusyCursor busy;
    // Checked outside serviceStep, so a stock refusal here leaves without re-reading the note. The
    // preview makes the same check inside its step and does re-read.
    stockCheck(*this);
    if (!guard()) return;
    const QString tpl = m_templates ? m_templates->currentText() : QString();
    if (tpl.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti niciun tipizat pentru raport!"));
        return;
    }
    const DocumentKey k = key();
    serviceStep([&] {
        // Here the PDF gets the name from printFileName(), while the other service prints pass the
        // template name in that place. The `true` before the template asks for a print;
        // previewByService passes false.
        return ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, tpl, printFileName(),
                                                           QStringLiteral("Open"), 1);
    });
}

bool TfrmAVZ_C_::guardForPrint() {
    // the focus where the edit is, the older windows' text
    return noPendingEdit(*this, kTastati);
}

void TfrmAVZ_C_::previewByService() {
    // Pending edits are refused before anything else, since the service is handed just the note's
    // key and cannot see values still being typed.
    if (!hasDocument() || !guardForPrint()) return;
    BusyCursor busy;
    serviceStep([&] {
        stockCheck(*this);
        const QString tpl = m_templates ? m_templates->currentText() : QString();
        if (tpl.isEmpty()) {
            dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
            // An empty text counts as success, so after the message no error is raised, yet
            // serviceStep still re-reads the note.
            return QString();
        }
        const DocumentKey k = key();
        return ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, tpl,
                                                           QStringLiteral("Open"), 1);
    });
}

// Both editors print the "DeclConf" kind but choose its template differently. The older one lets
// the operator choose when there is not exactly one row, and prints locally or by service. The
// newer one accepts exactly one row, prints by service and re-reads the note.
void TfrmAVZ_C_::declConformitate() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (older()) {
        // the older editor: its edit refusals and the listing check, then
        // the chosen template, local or the service's; nothing listed
        if (!guardForPrint()) return;
        BusyCursor busy;
        // A refusal is thrown from here to the caller, before the operator is asked for a
        // template.
        delivery::checkListable(conn(), k);
        const std::optional<TipizatAles> t = chooseTemplate(QStringLiteral("DeclConf"), true, nullptr);
        // No template at all and a cancelled choice both end here without a print, which is why
        // the `none` answer is not requested.
        if (!t) return;
        if (t->da_nu_r_java_service)
            showFailure(ensureFrmProcedures(session()).printDoc(k.dataDoc, k.tipDoc, k.nrDoc, true, t->r_java_service));
        else
            runLocalReport(t->raport);
        return;
    }
    BusyCursor busy;
    serviceStep([&] {
        // The rows are read without asking the operator. Zero or several rows raise an error
        // inside the step, so the note is re-read before that error goes on.
        const QList<TipizatAles> t = TfrmAlegeTipizat::tipizate(QStringLiteral("DeclConf"), false);
        const bool one = t.size() == 1;
        const QString tpl = one ? t.front().r_java_service : QString();
        if (!one)
            throw UserError(QStringLiteral("In tabela raport_tipizate exista 0 sau mai mult de o inregistrare la "
                                           "tipizatul \"DeclConf\""));
        return ensureFrmProcedures(session()).printDoc(k.dataDoc, k.tipDoc, k.nrDoc, true, tpl);
    });
}

// Unlike printByService, this has no stock check, uses the template name as file name and does not
// re-read the note afterwards.
void TfrmAVZ_C_::printOlderByService() {
    if (!hasDocument()) return;
    BusyCursor busy;
    if (hasPendingEdits()) {
        dialogs().message(QStringLiteral("Tastati Comit sau RollBack.."));
        return;
    }
    const QString tpl = m_templates ? m_templates->currentText() : QString();
    if (tpl.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
        return;
    }
    const DocumentKey k = key();
    showFailure(ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, tpl, tpl,
                                                            QStringLiteral("open"), 1));
}

// ----------------------------------------------------------------- the local reports

void TfrmAVZ_C_::runLocalReport(const QString& name) {
    // Collects the data of a local report. The header and partner come from the editor's own
    // datasets, the rest from queries opened for this one run. The report data holds pointers to
    // these local datasets, so it must not be used once this method returns.
    const DocumentKey k = key();
    Connection& c = conn();
    Dataset& h = header();
    Dataset eu(&c, delivery::printCompanySql());
    Dataset lines(&c, delivery::printLinesSql());
    Dataset obs(&c, delivery::printRemarkSql());
    Dataset transfer(&c, delivery::printTransferSql());
    Dataset keeper(&c, delivery::printKeeperSql());
    Dataset issuer(&c, delivery::printIssuerSql());
    // These three queries are keyed by the note. The remark and issuer queries take their
    // parameters from the header's values instead, and all parameters must be set before the
    // opening loop below.
    for (Dataset* d : {&lines, &transfer, &keeper}) bindDocumentKey(*d, k);
    obs.setParam(QStringLiteral("cod_obs"), h.value(QStringLiteral("cod_obs")));
    obs.setParam(QStringLiteral("tip_doc"), k.tipDoc);
    issuer.setParam(QStringLiteral("emitent"), h.value(QStringLiteral("emitent")));
    // The partner dataset belongs to the editor and is bound further down, so it is reopened first
    // to match the current header.
    reopenPartner();
    for (Dataset* d : {&eu, &lines, &obs, &transfer, &keeper, &issuer}) d->open();
    report::ReportData data;
    // The bound names are the ones the report layouts look up, so renaming one here breaks the
    // layouts that use it. The header is bound under two names.
    data.bind(QStringLiteral("RvDSCDoc_avz"), &h)
        .bind(QStringLiteral("RvDSDoc"), &h)
        .bind(QStringLiteral("RvDSCview_doc_poz_avz"), &lines)
        .bind(QStringLiteral("RvDSCEu_avz"), &eu)
        .bind(QStringLiteral("RvDSCPartener_avz"), m_partener)
        .bind(QStringLiteral("RvDSCObs_av"), &obs)
        .bind(QStringLiteral("RVDSCMag_Transfer"), &transfer)
        .bind(QStringLiteral("RvDSCGestionar_avz"), &keeper)
        .bind(QStringLiteral("RvDSCEmitent_list"), &issuer);
    // The qualification is needed: inside the class the plain name would find this member and hide
    // the free function.
    qir::runLocalReport(QStringLiteral("Rv_Avize"), name, data, TfrmAVZ_C_::reportRunner(), this);
}

bool TfrmAVZ_C_::guardForLocalPrint() {
    if (!hasDocument() || !guardForPrint()) return false;
    // A note with an export date is refused for every local print that passes through this guard.
    if (!header().isNull(QStringLiteral("data_export"))) {
        dialogs().message(QStringLiteral("Deocamdata nu listeaza documente exportate..."));
        return false;
    }
    return true;
}

// Prints or previews the note by the template of kind "AVZ_C": through the service when the
// template says so, otherwise locally. The listing date is written last, so an exception from the
// report leaves the note unlisted.
void TfrmAVZ_C_::printNote(bool preview) {
    if (!guardForLocalPrint()) return;
    Dataset& h = header();
    BusyCursor busy;
    const DocumentKey k = key();
    // the check that the note may be listed: the print shows its refusal, the preview lets it through
    if (preview) {
        delivery::checkListable(conn(), k);
    } else {
        try {
            delivery::checkListable(conn(), k);
        } catch (const DbError& e) {
            // Just database errors become a message here; other exceptions still reach the caller.
            dialogs().message(e.message(), MessageKind::Error);
            return;
        }
    }
    bool none = false;
    const std::optional<TipizatAles> chosen = chooseTemplate(QStringLiteral("AVZ_C"), false, &none);
    const bool webService = chosen && chosen->da_nu_r_java_service;
    if (webService) {
        showFailure(
            ensureFrmProcedures(session()).printDoc(k.dataDoc, k.tipDoc, k.nrDoc, !preview, chosen->r_java_service));
    } else if (none || chosen) {
        // With no template row the built-in name "StandardAvQIR" is used. Otherwise `chosen` is
        // set, because the condition above lets nothing else in. A cancelled choice skips both
        // branches.
        runLocalReport(none ? QStringLiteral("StandardAvQIR") : chosen->raport);
    }
    // a local print (or none) lists the note, once, unless its period is closed
    if (preview || webService || !h.isNull(QStringLiteral("data_listare"))) return;
    const QDate closed = profile().gDataCOContabilitate;
    // The limit itself is still open: with a closing date of 1 March, a note of 29 February is not
    // marked and one of 1 March is. An invalid closing date means no limit.
    if (closed.isValid() && k.dataDoc < closed) return;
    h.edit();
    // The time is asked from the server, so workstations with different clocks write comparable
    // dates.
    h.setValue(QStringLiteral("data_listare"), delivery::serverTime(conn()));
    saveHeader();
}

// Here the date is saved before the report runs, the reverse of printNote, so it stays even if the
// report then fails. A date already present is kept.
void TfrmAVZ_C_::printTransfer() {
    if (!guardForLocalPrint()) return;
    Dataset& h = header();
    BusyCursor busy;
    // the transfer lists the note at once, whatever its period
    if (h.isNull(QStringLiteral("data_listare"))) {
        h.edit();
        h.setValue(QStringLiteral("data_listare"), delivery::serverTime(conn()));
        saveHeader();
    }
    runLocalReport(QStringLiteral("TransferMarfa"));
}

// ----------------------------------------------------------------- the note and its receipt

bool TfrmAVZ_C_::linesPostedForReceipt() {
    // The header is left out of this check, so a header still in edit does not block the receipt
    // listings, while unsaved lines do.
    return noPendingEdit(*this, QStringLiteral("Tastati Commit sau RollBack pe pozitii aviz"), {.header = false});
}

// Offers the note's own number and date as the receipt's and returns what the operator leaves in
// the fields. On cancel it returns false and `nr` and `data` are untouched, so callers must test
// the result first.
bool TfrmAVZ_C_::askReceiptNumber(QString& nr, QDate& data) {
    const DocumentKey k = key();
    auto& dlg = form<TfrmNIRdinAVZ_C>();
    dlg.gNrNir = k.nrDoc;
    dlg.gDataNir = QDateTime(k.dataDoc, QTime(0, 0));
    if (dlg.showModal() != QDialog::Accepted) return false;
    nr = dlg.nrDoc()->text();
    data = dlg.dataDoc()->date();
    return true;
}

void TfrmAVZ_C_::printByFirstServiceTemplate(const QString& kind, const DocumentKey& k) {
    // Local templates are skipped and the first service template is the one tried. If it fails,
    // the loop still ends rather than going on to the next. With no service template nothing is
    // printed and no message appears.
    for (const TipizatAles& t : TfrmAlegeTipizat::tipizate(kind, false)) {
        if (!t.da_nu_r_java_service) continue;
        try {
            ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, t.r_java_service,
                                                        t.r_java_service, QStringLiteral("Open"), 1);
        } catch (const std::exception&) {
            // the report service's failure ends the listing silently
        }
        return;
    }
}

void TfrmAVZ_C_::listareNirAsociat() {
    if (!hasDocument()) return;
    BusyCursor busy;
    if (!guard()) return;
    // The receipt is looked up through the window contract and may be absent. The key passed to
    // the print is then the receipt's, not the note's.
    const std::optional<DocumentKey> nir =
        contractOf<LinkedReceiptPrint>(win::TfrmFurnizor_Nir_Asociat).firstReceiptOf(key());
    if (!nir) {
        dialogs().message(QStringLiteral("Nu exista NIR asociat acestui aviz!"));
        return;
    }
    printByFirstServiceTemplate(QStringLiteral("NIR"), *nir);
}

// Prints the note in the form of a receipt through the service. The number and date typed by the
// operator are staged first, because the print call carries just the note's key.
void TfrmAVZ_C_::listareAvizCaNir() {
    if (!hasDocument() || !linesPostedForReceipt()) return;
    BusyCursor busy;
    QString nr;
    QDate data;
    if (!askReceiptNumber(nr, data)) return;
    const DocumentKey k = key();
    delivery::stageNoteAsReceipt(conn(), k, nr, data);
    printByFirstServiceTemplate(QStringLiteral("AVZ_C_NIR"), k);
    reread(); // the note counts as listed
}

// The local counterpart of listareAvizCaNir: the typed number and date go straight into the lines
// query as parameters, so nothing is staged and the note is not re-read.
void TfrmAVZ_C_::listareNirLocal() {
    if (!hasDocument() || !linesPostedForReceipt()) return;
    QString nr;
    QDate data;
    if (!askReceiptNumber(nr, data)) return;
    const DocumentKey k = key();
    Connection& c = conn();
    Dataset eu(&c, delivery::printCompanySql());
    Dataset linii(&c, delivery::noteAsReceiptLinesSql());
    Dataset transfer(&c, delivery::printTransferSql());
    for (Dataset* d : {&linii, &transfer}) bindDocumentKey(*d, k);
    linii.setParam(QStringLiteral("nr_doc_nir"), nr);
    linii.setParam(QStringLiteral("data_doc_nir"), data);
    for (Dataset* d : {&eu, &linii, &transfer}) d->open();
    report::ReportData rd;
    rd.bind(QStringLiteral("RvDSCDoc_poz_list"), &linii)
        .bind(QStringLiteral("RVDSCMag_Transfer"), &transfer)
        .bind(QStringLiteral("RvDScEu"), &eu);
    qir::runLocalReport(QStringLiteral("RVNirAVZC"), QStringLiteral("NIRAVZC"), rd, TfrmAVZ_C_::reportRunner(), this);
}

// Each text is both the menu label and the value passed to runMenuItem, so a changed label must be
// changed there as well.
QStringList TfrmAVZ_C_::alteListariEntries(bool older) {
    QStringList e{QStringLiteral("Fisa Titlu"), QStringLiteral("Stoc Curent")};
    if (!older) e << QStringLiteral("NIR");
    return e;
}

void TfrmAVZ_C_::alteListari() {
    // shown without waiting: the entry chosen runs from the menu
    auto* m = new QMenu(this);
    // popup() returns at once, so the menu cannot be a local variable. It lives on the heap and
    // deletes itself when it closes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->setObjectName(older() ? QStringLiteral("PopupMenu2") : QStringLiteral("PopupMenuAlteListari"));
    for (const QString& e : alteListariEntries(older()))
        m->addAction(e, this, [this, e] { runMenuItem(e); });
    // the newer editor pops it up below and right of the button, the older
    // one at its window's left edge, level with the button
    auto* b = findChild<QPushButton*>(QStringLiteral("cmd_AlteListari"));
    // The cursor position is the fallback when the button is not found. Otherwise, a newer
    // editor's button at screen point (200, 50) puts the menu at (700, 150), and an older window
    // whose left edge is at 100 puts it at x = 400.
    QPoint at = QCursor::pos();
    if (b && !older())
        at = b->mapToGlobal(QPoint(500, 100));
    else if (b)
        at = QPoint(mapToGlobal(QPoint(0, 0)).x() + 300, b->mapToGlobal(QPoint(0, 0)).y());
    m->popup(at);
}

// ----------------------------------------------------------------- listing date, delivery details

bool TfrmAVZ_C_::clearListingDate() {
    // The shared clearing routine does the work and this sets its texts and options. The header
    // guard is requested for the newer editor alone, and the two computer-only texts differ by a
    // comma.
    ListingClear c;
    c.notOnComputer =
        older() ? QStringLiteral("Stergerea datei listarii,are sens doar pentru avizele emise pe calculator!")
                : QStringLiteral("Stergerea datei listarii are sens doar pentru avizele emise pe calculator!");
    c.noRight = QStringLiteral("Nu aveti drepturi pentru stergere data listare factura!");
    c.guardHeader = !older();
    c.remark = true;
    return qir::clearListingDate(*this, c);
}

// Copies the delivery columns into a map, lets the dialog edit it and writes the result back. On
// true the header is left in edit, not saved, so the caller or operator still has to post it. On
// false the header is unchanged.
bool TfrmAVZ_C_::deliveryDetails() {
    if (!hasDocument()) return false;
    Dataset& h = header();
    // the older editor has no transport temperature, note or SSCC
    QList<QPair<QString, QString>> columns = deliveryColumns();
    // Works on a copy, so the shared list keeps its 15 pairs; the older editor goes on with 12.
    // The same reduced list drives both the reading and the writing back, so the removed columns
    // are not touched.
    if (older())
        columns.removeIf([](const QPair<QString, QString>& c) {
            return c.second == QLatin1String("scr_gar") || c.second == QLatin1String("nr_doc_scanat") ||
                   c.second == QLatin1String("autorizatie_perfectionare");
        });
    QHash<QString, Value> values;
    for (const auto& [field, column] : columns) values.insert(field, h.value(column));
    auto& d = contractOf<DeliveryDetailsDialog>(win::TfrmClientFacturiInterneAdrLivrare);
    if (!d.editDeliveryDetails(values, h.asString(QStringLiteral("partener")), QString())) return false;
    // The header may already be in edit from the operator's typing; that edit is then continued
    // instead of a new one being started.
    if (!h.isEditing()) h.edit();
    // Each column is written, changed or not. A field missing from the returned map would be
    // written as a default value, so the dialog has to keep all the keys it was given.
    for (const auto& [field, column] : columns) h.setValue(column, values.value(field));
    return true;
}

// ----------------------------------------------------------------- postings

void TfrmAVZ_C_::contare() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (older()) {
        // the dialog reads and saves the note itself: the editor's own edits first
        if (!guard()) return;
        // The dialog is modeless, so this returns while it is still open. The two callbacks let it
        // check the editor's edits at the time of each save and refresh the header afterwards; the
        // lines are not re-read on this path.
        olderDialog<TfrmPropunere_ContareAvz_C>(m_olderContare, this)
            .openOn({k, [this] { return guard(); }, [this] { refreshHeader(); }});
        return;
    }
    auto& d = form<TfrmContare_AVZ_C>();
    // The key must be set before the dialog is shown, because the note is read during the showing.
    d.setNote(k);
    showOnNoteAndReread(d);
}

void TfrmAVZ_C_::postcalcul() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (older()) {
        // the dialog reads and saves the note itself: the editor's own edits first
        if (!guard()) return;
        auto& d = olderDialog<TfrmPostcalcul_AvzC>(m_olderPostcalcul, this);
        d.setNote(k);
        // what the dialog left in edit is saved before the editor re-reads
        showOnNoteAndReread(d, [&d] { d.savePending(); });
        return;
    }
    auto& d = form<TfrmPostcalculDoc>();
    d.setNote(k);
    showOnNoteAndReread(d);
}

// Shows the dialog modally, runs the optional closing step, then re-reads the header and lines.
// The re-read sits in a destructor so that it also happens when the dialog or the closing step
// throws.
void TfrmAVZ_C_::showOnNoteAndReread(Form& dialog, const std::function<void()>& afterShow) {
    struct After {
        TfrmAVZ_C_& w;
        ~After() {
            try {
                w.refreshHeader();
                w.lines().refresh();
            } catch (...) {
            }
        }
    } after{*this};
    dialog.showModal();
    if (afterShow) afterShow();
}

// The extra entries are handled wholly in the dialog, so the editor's header and lines are not
// re-read after it closes.
void TfrmAVZ_C_::alteContari() {
    if (!hasDocument()) return;
    auto& d = form<TfrmDocContareA>();
    d.setDocument(key());
    d.showModal();
}

} // namespace qir
