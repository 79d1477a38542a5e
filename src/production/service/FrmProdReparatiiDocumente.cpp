// The repair sheet's documents: the consumption voucher of its materials and
// the receipt of the replaced parts, the invoice of one line, the
// disassembly of a line, the lines of the warranty certificate it is based
// on and the link to a voucher issued elsewhere. Every document is made by
// one database function in one transaction; the window checks, asks and
// shows the answer.
#include "app/services/AppService.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/DocumentContracts.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/service/FrmProdReparatiiInService.h"
#include "production/service/FrmServiceAlegeri.h"
#include "production/service/DisassemblyService.h"
#include "production/service/RepairSheetService.h"

namespace qir {

namespace {

// Both messages stop an action while a material or labour row is unsaved. The services below are
// given keys, not rows, and work from the database, so a row still pending in a grid would be
// missing from the voucher or the invoice.
const QString kMaterialeInEditare = QStringLiteral("Apasati Commit sau RollBack..pe forma de materiale");
const QString kManoperaInEditare = QStringLiteral("Apasati Commit sau RollBack..pe forma de manopera");

DocumentKey sheetKey(const Dataset& h) {
    return {h.asDate(QStringLiteral("data_doc")), h.asString(QStringLiteral("tip_doc")),
            h.asString(QStringLiteral("nr_doc"))};
}

} // namespace

// Exactly one selected row gives true; two or more show the caller's `several` text, none shows
// its `none` text. After true, the first selected row exists, which oneLineChosen() and printDoc()
// rely on.
bool TfrmProdReparatiiInService::oneSelected(grid::GridWidget& g, const QString& several, const QString& none) {
    const QList<int> rows = g.grid().selectedRows();
    if (rows.size() > 1) {
        dialogs().message(several);
        return false;
    }
    if (rows.isEmpty()) {
        dialogs().message(none);
        return false;
    }
    return true;
}

bool TfrmProdReparatiiInService::sheetHasMaterials() {
    return RepairSheetService(session().conQIR).hasMaterials(sheetKey(header()));
}

// The sheet's own voucher or receipt (generated or linked); the documents of
// single lines (a disassembly) do not count.
bool TfrmProdReparatiiInService::sheetHasDocument(const QString& tipDoc) {
    return RepairSheetService(session().conQIR).hasDocument(sheetKey(header()), tipDoc);
}

bool TfrmProdReparatiiInService::emitereBC() { return emitereDoc(QStringLiteral("BC")); }
bool TfrmProdReparatiiInService::emitereNIR() { return emitereDoc(QStringLiteral("NIR")); }

// Checks first, then asks for number and date, then has the service write the document. The
// refusals say why, except that a missing sheet or a cancelled dialog ends with a silent false.
bool TfrmProdReparatiiInService::emitereDoc(const QString& tipDoc) {
    if (!hasDocument()) return false;
    const bool bc = tipDoc == QLatin1String("BC");
    if (bc) {
        if (!sheetHasMaterials()) {
            dialogs().message(QStringLiteral("Nu ati completat materiale"));
            return false;
        }
        if (m_materiale->isEditing()) {
            dialogs().message(kMaterialeInEditare);
            return false;
        }
    }
    if (sheetHasDocument(tipDoc)) {
        dialogs().message(QStringLiteral("Exista deja un %1 generat din acest document").arg(tipDoc));
        return false;
    }
    // From here on each way out reloads the sheet's lists through this destructor: the cancelled
    // dialog, the success and an exception from the service. The refusals above return before it
    // exists and reload nothing.
    struct Relist {
        TfrmProdReparatiiInService* w;
        ~Relist() { w->reloadSheetLists(); }
    } relist{this};

    // The voucher uses the sheet's consumption warehouse, the receipt the one for defective parts.
    // It is read once and serves both the proposed number and the issued document, so the two
    // cannot differ.
    const QString mag = header().asString(bc ? QStringLiteral("magazie_sursa") : QStringLiteral("magazie_dest"));
    auto& dlg = form<TfrmEmitereDoc>();
    // the number proposed for the sheet's date; the document's date starts as today
    dlg.propune(QDate::currentDate(), AppService(session()).genCalcNrDoc(tipDoc, profile().gEmitent, mag,
                                                                         header().asDate(QStringLiteral("data_doc"))));
    if (dlg.showModal() != QDialog::Accepted) return false;
    const QString nr = dlg.nrDoc();
    {
        BusyCursor busy;
        RepairSheetService::IssuedDocument d;
        d.doc = {dlg.dataDoc(), tipDoc, nr};
        // An empty warehouse is passed as null, not as an empty text. Number and date are the
        // dialog's, so what the operator typed over the proposal counts.
        d.magazie = mag.isEmpty() ? Value() : Value(mag);
        d.emitent = Value(profile().gEmitent);
        d.operatorName = Value(profile().gEmitent);
        d.comInt = header().value(QStringLiteral("com_int"));
        d.loc = header().value(QStringLiteral("loc"));
        d.euPunctLucru = header().value(QStringLiteral("eu_punct_lucru"));
        RepairSheetService(session().conQIR).issueDocument(sheetKey(header()), d);
    }
    dialogs().message(QStringLiteral("S-a emis %1 ").arg(tipDoc) + nr);
    return true;
}

// Invoices the current line alone, not the sheet. Its materials and labour must both be saved
// first, since the price check and the invoice are given only the sheet's key and the line's
// number.
bool TfrmProdReparatiiInService::emitereFactura() {
    if (!hasDocument() || lines().isEmpty()) return false;
    if (m_materiale->isEditing()) {
        dialogs().message(kMaterialeInEditare);
        return false;
    }
    if (m_manopera->isEditing()) {
        dialogs().message(kManoperaInEditare);
        return false;
    }
    RepairSheetService svc(session().conQIR);
    const DocumentKey sheet = sheetKey(header());
    const Value scv = lines().value(QStringLiteral("scv"));
    // a material or labour without a sale price would be invoiced at 0 lei
    // without a word: named, and the operator decides
    if (const QStringList unpriced = svc.componentsWithoutPrice(sheet, scv); !unpriced.isEmpty()) {
        if (!dialogs().question(QStringLiteral("Urmatoarele materiale sau manopere nu au pret de vanzare si apar pe "
                                               "factura cu 0 lei: %1.\nEmiteti factura?")
                                    .arg(unpriced.join(QStringLiteral(", ")))))
            return false;
    }
    QString mesaj;
    try {
        BusyCursor busy;
        mesaj = svc.invoiceLine(sheet, scv, profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    dialogs().message(mesaj);
    // the invoice of the line, listed under "Documente create" and printed
    const std::optional<DocumentKey> f = svc.lineInvoice(sheet, scv);
    // Success is judged by looking up the line's invoice, not by the text of the message. Without
    // one the method ends with false and prints nothing.
    if (!f) return false;
    reloadSheetLists();
    // Printing comes after the invoice exists: with no usable template it is skipped, and a print
    // error is only shown, so the result is true in both cases.
    if (const QString t = serviceTemplate(QStringLiteral("FactCI")); !t.isEmpty()) {
        const QString err = ensureFrmProcedures(session()).printDocNume(f->dataDoc, f->tipDoc, f->nrDoc, true, t, t,
                                                                        QStringLiteral("open"), 1);
        if (!err.isEmpty()) dialogs().message(err, MessageKind::Error);
    }
    return true;
}

// Gives a template name only when the document kind has exactly one template. If that one lacks
// the da_nu_r_java_service flag, the operator is asked to choose; no choice, or another template
// without the flag, gives an empty string, which emitereFactura() takes as "do not print".
QString TfrmProdReparatiiInService::serviceTemplate(const QString& tipizat) {
    const QList<TipizatAles> set = TfrmAlegeTipizat::tipizate(tipizat, false);
    if (set.size() != 1) return {};
    std::optional<TipizatAles> t = set.first();
    if (!t->da_nu_r_java_service) t = TfrmAlegeTipizat::arata(tipizat, false);
    return t && t->da_nu_r_java_service ? t->r_java_service : QString();
}

// No line gives false without a message, a single line is taken without being selected, and from
// two lines on exactly one must be selected. moveTo() then makes it current, because
// dezasamblare() reads the current row of lines() and not the selection.
bool TfrmProdReparatiiInService::oneLineChosen() {
    if (lines().recordCount() < 2) return !lines().isEmpty();
    const QList<int> rows = linesGrid().grid().selectedRows();
    if (!oneSelected(linesGrid(), QStringLiteral("Selectati un singur produs"),
                     QStringLiteral("Nu ati selectat nici un produs")))
        return false;
    lines().moveTo(rows.first());
    return true;
}

bool TfrmProdReparatiiInService::dezasamblare() {
    if (!hasDocument() || !oneLineChosen()) return false;
    auto& w = form<Tfrmdoc_poz_piese_recuperate>();
    DocumentLineRef ref{lines().asDate(QStringLiteral("data_doc")), lines().asString(QStringLiteral("tip_doc")),
                        lines().asString(QStringLiteral("nr_doc")), lines().asInt(QStringLiteral("scv")),
                        lines().asString(QStringLiteral("articol"))};
    w.setLine(ref, lines().value(QStringLiteral("cant")));
    w.refreshParts();
    // Parts are generated only when the first refresh finds none, so opening the window again for
    // the same line does not add them twice. The refresh after showForm() brings in the rows just
    // generated.
    if (!w.hasParts()) {
        BusyCursor busy;
        DisassemblyService(session().pgConn).generateParts(ref, profile().gEmitent);
    }
    w.showForm();
    w.refreshParts();
    return true;
}

bool TfrmProdReparatiiInService::alegeCertificat() {
    if (!hasDocument()) return false;
    const auto c = form<TfrmProdCertGarAlege>().chooseCertificate();
    if (!c) return false;
    // An edit already open is continued, and the header is left unposted for the operator to
    // commit. The writes below run the header's change rules: the customer is put back for an
    // operator who may not change it, and a new transport number makes the operator the receiver.
    if (!header().isEditing()) header().edit();
    header().setValue(QStringLiteral("data_doc_baza"), c->dataDoc);
    header().setValue(QStringLiteral("tip_doc_baza"), c->tipDoc);
    header().setValue(QStringLiteral("nr_doc_baza"), c->nrDoc);
    header().setValue(QStringLiteral("titular_contract"), c->titularContract);
    header().setValue(QStringLiteral("delegat_nume"), c->delegatNume);
    header().setValue(QStringLiteral("partener"), c->partener);
    header().setValue(QStringLiteral("transport_nr"), c->transportNr);
    return true;
}

bool TfrmProdReparatiiInService::generareDinCertificat() {
    if (!hasDocument()) return false;
    if (!lines().isEmpty()) {
        dialogs().message(QStringLiteral("Stergeti toate pozitiile inainte de a incerc generarea!"));
        return false;
    }
    if (header().isNull(QStringLiteral("data_doc_baza"))) {
        dialogs().message(QStringLiteral("Asociati intai un certificat de garantie!"));
        return false;
    }
    try {
        BusyCursor busy;
        RepairSheetService(session().conQIR)
            .linesFromCertificate(sheetKey(header()), header().value(QStringLiteral("data_doc_baza")),
                                  header().value(QStringLiteral("tip_doc_baza")),
                                  header().value(QStringLiteral("nr_doc_baza")), profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return false;
    }
    // The service wrote the lines straight into the database, so the open dataset does not know
    // them; closing and opening reads them. After a database error this is not reached and the
    // dataset stays as it was.
    lines().close();
    lines().open();
    return true;
}

bool TfrmProdReparatiiInService::adaugaConsumuri() {
    if (!hasDocument()) return false;
    auto& l = form<TfrmProdRepAlegeBC>();
    if (!l.pick()) return false;
    BusyCursor busy;
    bool linked = false;
    // The pick can be confirmed and still give no voucher, which ends in a message. The lists are
    // reloaded on all three paths (none found, linked, database error), while the result is true
    // for the link alone.
    const auto bc = l.takeVoucher();
    try {
        if (!bc) {
            dialogs().message(QStringLiteral("Nu exista bonuri in perioada!"));
        } else {
            RepairSheetService(session().conQIR).linkVoucher(sheetKey(header()), bc->dataDoc, bc->tipDoc, bc->nrDoc);
            linked = true;
        }
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
    reloadSheetLists();
    return linked;
}

bool TfrmProdReparatiiInService::vizualizareDoc() {
    if (!m_docBaza->isActive() || m_docBaza->isEmpty()) return false;
    if (m_docBaza->asString(QStringLiteral("tip_doc")) != QLatin1String("FactCI")) {
        dialogs().message(QStringLiteral("Acest tip de document nu se poate vizualiza deocamdata!"));
        return false;
    }
    // the older invoice editor, on the invoice's key
    contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne)
        .show({m_docBaza->asDate(QStringLiteral("data_doc")), m_docBaza->asString(QStringLiteral("tip_doc")),
               m_docBaza->asString(QStringLiteral("nr_doc"))},
              OpenMode::Modeless);
    return true;
}

bool TfrmProdReparatiiInService::printDoc() {
    if (!m_docBaza->isActive()) return false;
    if (!oneSelected(*m_gBaza, QStringLiteral("Selectati un singur document"),
                     QStringLiteral("Nu ati selectat nici un document")))
        return false;
    const QList<int> rows = m_gBaza->grid().selectedRows();
    // valueAt() reads the selected row directly, so the list's current row does not move. Kinds
    // other than BC and NIR, such as an invoice, end below with false and no message.
    const QDate data = m_docBaza->valueAt(rows.first(), QStringLiteral("data_doc")).asDate();
    const QString tip = m_docBaza->valueAt(rows.first(), QStringLiteral("tip_doc")).asString();
    const QString nr = m_docBaza->valueAt(rows.first(), QStringLiteral("nr_doc")).asString();
    // a voucher or a receipt, by its own editor's report
    KeyOf<DocumentLocalPrint> editor;
    if (tip == QLatin1String("BC"))
        editor = win::TfrmBonConsum;
    else if (tip == QLatin1String("NIR"))
        editor = win::TfrmNIR;
    else
        return false;
    BusyCursor busy;
    return contractOf<DocumentLocalPrint>(editor).printDocumentLocal(data, tip, nr);
}

bool TfrmProdReparatiiInService::documentAsociat() {
    if (!hasDocument()) return false;
    contractOf<DocumentSideWindow>(win::TfrmContinut_Doc)
        .openOn({header().asDate(QStringLiteral("data_doc")),
                 header().asString(QStringLiteral("tip_doc")),
                 header().asString(QStringLiteral("nr_doc")),
                 0,
                 {}});
    return true;
}

bool TfrmProdReparatiiInService::adrLivrare() {
    if (!hasDocument()) return false;
    static const char* const kColumns[] = {"adr_livrare_cod_iso_tara",
                                           "adr_livrare_cod_iso_judet",
                                           "adr_livrare_localitate",
                                           "adr_livrare_adresa",
                                           "adr_livrare_cod_postal",
                                           "adr_livrare_persoana_contact",
                                           "adr_livrare_persoana_contact_telefon",
                                           "data_nir_client",
                                           "nr_nir_client",
                                           "cod_la_partener_eu",
                                           "adr_livrare_strada",
                                           "adr_livrare_nr_strada"};
    // The dialog works on the copy in `values`, so a cancelled dialog leaves the header untouched.
    // After it is accepted the twelve columns go back in one pass and the header stays in edit. A
    // column added to the list must also be in the select of repSpec(), since both loops address
    // the header by name.
    QHash<QString, Value> values;
    for (const char* c : kColumns) values.insert(QString::fromLatin1(c), header().value(QString::fromLatin1(c)));
    auto& d = contractOf<DeliveryDetailsDialog>(win::TfrmClientFacturiInterneAdrLivrare);
    if (!d.editDeliveryDetails(values, header().asString(QStringLiteral("partener")), QString())) return false;
    if (!header().isEditing()) header().edit();
    for (const char* c : kColumns) header().setValue(QString::fromLatin1(c), values.value(QString::fromLatin1(c)));
    return true;
}

} // namespace qir
