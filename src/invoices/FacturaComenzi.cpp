// The client invoice's commands around stock, the documents it issues, its
#include "app/families/EditorStockViews.h"
// storno and the side windows it opens (the editor's own code continued).
#include "app/door/CreditInformationWindow.h"
#include "app/door/DocumentContracts.h"
#include "core/Session.h"
#include "app/door/NotAvailable.h"
#include "app/door/keys/StockKeys.h"
#include "core/Dialogs.h"
#include "invoices/FacturaDetalii.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceService.h"
#include "invoices/InvoiceStockService.h"
#include "core/DocumentKeyParams.h"
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>

namespace qir {

namespace {
// Each list name is looked up by ownCompanyIn. The first decides on the finished products' voucher
// in beforeScadStoc; the second decides both on the rebate lines added before the discharge and on
// the receipt issued after it, so those two steps go together for a company.
const QString kListaBcDinNp = QStringLiteral("FactCI_BC_din_NP");
const QString kListaRabatNir = QStringLiteral("FactCI_rabat_NIR");

// A query window on the invoice: re-read when on screen, else shown (it loads on show).
void showOrReload(TQueryWindow& w) {
    if (w.isVisible())
        w.load();
    else
        w.showForm();
}
// A side window on the invoice: shown again, so that it reads the invoice afresh.
void showAfresh(Form& w) {
    // Hiding first turns the next showForm into a real show, so that a form which reads its data
    // in FormShow, as TfrmGarantie does, runs that code again.
    if (w.isVisible()) w.hide();
    w.showForm();
}
} // namespace

// The qualification is needed: inside the class the plain name finds this member, which takes no
// argument, and hides the free function.
Params TfrmClientFacturiInterne_pg::keyParams() const { return qir::keyParams(key()); }

bool TfrmClientFacturiInterne_pg::ownCompanyIn(const QString& list) const {
    return invoices::InvoiceService(conn()).ownCompanyIn(list);
}

// ----------------------------------------------------------------- "Scad Stoc"

bool TfrmClientFacturiInterne_pg::beforeScadStoc() {
    // Returns true on both paths. A database failure in the voucher or in the rebate lines is not
    // caught here and leaves as an exception, before the lines that follow it have run.
    invoices::InvoiceStockService svc(conn());
    // the finished products' voucher, for the companies that make what they sell
    const long long finished = svc.finishedProductLines(key());
    // The count is tested first, so the company list is asked only for an invoice that has
    // finished products on it.
    if (finished != 0 && ownCompanyIn(kListaBcDinNp)) {
        // The window handles its pending events before the generation, which is a plain call and
        // holds this thread until it returns.
        QCoreApplication::processEvents();
        const Value nr = svc.generateFinishedProductsVoucher(key());
        dialogs().message(nr.asString());
    }
    // Runs whether or not a voucher was made; the method applies its own company list.
    rebateLines();
    return true;
}

// The rebate lines, once, for the companies of the rebate-and-receipt list.
void TfrmClientFacturiInterne_pg::rebateLines() {
    // Reached from both the plain discharge and the discharge with offer. The test for an existing
    // rebate line is what makes a repeated call harmless: the second call finds the line and
    // leaves without adding another set.
    if (!ownCompanyIn(kListaRabatNir)) return;
    invoices::InvoiceStockService svc(conn());
    const bool hasRabat = svc.hasRebateLine(key());
    if (hasRabat) return;
    BusyCursor busy;
    svc.generateRebateLines(key());
    // The grid is re-read only when no line is being edited, so that a refresh does not meet
    // values the operator has typed and not yet saved. Otherwise the new lines appear at the next
    // read.
    if (lines().isActive() && !lines().isEditing()) lines().refresh();
}

// ----------------------------------------------------------------- "Scad Stoc cu Oferta"

void TfrmClientFacturiInterne_pg::scadStocCuOferta() {
    BusyCursor busy;
    // The rebate lines come before the offer window is opened on the document, so that they are
    // already among the invoice's lines when it gets the key.
    rebateLines();
    const Dataset& h = header();
    contractOf<StockOfferWindow>(win::TfrmOfertaStocFIFO_Pg)
        .offerDocument({key(), h.asString(QStringLiteral("magazie_sursa")), h.asString(QStringLiteral("magazie_dest"))},
                       false, win::TfrmClientFacturiInterne_pg.className(),
                       [w = QPointer<TfrmClientFacturiInterne_pg>(this)] {
                           // The offer window may call back after this editor was destroyed. The
                           // QPointer is then null and the call does nothing, where a captured raw
                           // pointer would dangle.
                           if (w) w->refreshHeader();
                       });
}

// Runs after the discharge, successful or not. The receipt is issued only after a success, but the
// re-reading, the price check and the notice to the listener happen in both cases.
void TfrmClientFacturiInterne_pg::afterScadStoc(bool succeeded) {
    QString failure;
    if (succeeded && ownCompanyIn(kListaRabatNir)) {
        // the receipt in the destination warehouse, dated and sourced by the invoice
        const Dataset& h = header();
        const DocumentKey k = key();
        try {
            BusyCursor busy;
            invoices::InvoiceStockService svc(conn());
            // The receipt's number is taken for the emitter, the destination warehouse and the
            // invoice's date, and the same number is then used for generating the receipt and for
            // operating it.
            const QString nr = svc.nextNirNumber(h.value(QStringLiteral("emitent")),
                                                 h.value(QStringLiteral("magazie_dest")), k.dataDoc);
            // The transaction covers the generation alone. Operating the receipt in stock starts
            // after the commit, so a database error there leaves the generated receipt in place,
            // and its text is shown at the end.
            Transaction t(conn());
            svc.generateNir(k, nr, h.value(QStringLiteral("magazie_dest")), h.value(QStringLiteral("emitent")),
                            h.value(QStringLiteral("operator")));
            t.commit();
            svc.operateNir(k.dataDoc, nr);
        } catch (const DbError& e) {
            // Kept for later instead of shown at once, so that a failed receipt does not hold back
            // the refresh and the price check of a discharge that did succeed.
            failure = e.message();
        }
    }
    RefreshDoc();
    verificarePretStoc();
    // The callback may be unset, and calling an empty one would throw, hence the test.
    if (invoiceChanged) invoiceChanged(*this);
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
}

// Gives false when there is no document, otherwise the answer of the check. afterScadStoc ignores
// the result; verifScadStocFereastra uses it to decide whether to open the window.
bool TfrmClientFacturiInterne_pg::verificarePretStoc() {
    if (!hasDocument()) return false;
    const DocumentKey k = key();
    return contractOf<BelowStockPriceCheck>(win::TfrmVerifScadStoc)
        .checkBelowStockPrice({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
}

void TfrmClientFacturiInterne_pg::verifScadStocFereastra() {
    if (!hasDocument()) return;
    // An empty data_stoc means the invoice was not discharged from stock, so there is nothing to
    // compare prices with.
    if (header().isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Factura nu este operata in STOC ! "));
        return;
    }
    // The check runs first, and the window is opened from here only when it answers false.
    if (!verificarePretStoc()) windowOf(win::TfrmVerifScadStoc).showForm();
}

// ----------------------------------------------------------------- availability and lots

QStringList TfrmClientFacturiInterne_pg::qzCaptions() {
    // qzMenu recognises the second and third captions by their exact text and treats whatever else
    // it gets as the stock sheet. A caption changed here must be changed there too, or its item
    // opens the sheet.
    return {QStringLiteral("Fisa Titlu"), QStringLiteral("Stoc Curent"), QStringLiteral("Import facturi QZ")};
}

void TfrmClientFacturiInterne_pg::qzMenu(const QString& item) {
    if (item == QLatin1String("Stoc Curent")) return stocCurent();
    if (item == QLatin1String("Import facturi QZ")) return importQz();
    // the stock sheet of the current line's article in the invoice's
    // warehouse (the destination, else the source)
    Form* f = windowOrNotAvailable(win::TfrmQZFisa_mag, item);
    // A null window ends the command here; the item's caption was passed along for the refusal.
    if (!f) return;
    // Without a document or a line there is no article to position on, so the sheet is opened as
    // it is.
    if (!hasDocument() || lines().isEmpty()) return f->showForm();
    showLineStock(*this, win::TfrmQZFisa_mag);
}

void TfrmClientFacturiInterne_pg::stocCurent() {
    // Unlike the stock sheet, this view is not opened at all without a current line.
    if (hasDocument() && !lines().isEmpty()) showLineStock(*this, win::TfrmQZ_Stoc_Curent);
}

void TfrmClientFacturiInterne_pg::ofertaStoc() {
    if (hasDocument()) showDocumentAvailability(*this, win::TfrmOfertaStoc);
}

void TfrmClientFacturiInterne_pg::ofertaStocCumulatPeLot() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmOfertaStocCumulatPeLotDataExpirare>();
    // The key and the source warehouse must be set before showOrReload, because both of its
    // branches read the data with whatever parameters the window holds at that moment.
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().asString(QStringLiteral("magazie_sursa")));
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::reoperarePozitie() {
    if (!hasDocument() || lines().isEmpty()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmReoperareInStocPozitieAvzC>();
    w.setWindowTitle(QStringLiteral("Reoperare in stoc pozitie factura"));
    // The line is identified by the document key together with its scv, the same four values by
    // which the stock lots refer to an invoice line. The article goes along as text.
    w.openOnLine(header().asString(QStringLiteral("magazie_sursa")), k, lines().value(QStringLiteral("scv")).asInt(),
                 lines().asString(QStringLiteral("articol")));
}

void TfrmClientFacturiInterne_pg::verificareRetur() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmVerificariReturFacturi>();
    // Set before the reading for the same reason as in the lot offer; here the partner replaces
    // the warehouse.
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().asString(QStringLiteral("partener")));
    showOrReload(w);
}

// ----------------------------------------------------------------- documents issued from the invoice

void TfrmClientFacturiInterne_pg::emitereNir() {
    // The same three steps as in afterScadStoc and in the same order: number, receipt, operation
    // in stock. Here the operator asks for them, so the company list is not consulted and the
    // result is announced.
    if (!hasDocument()) return;
    const Dataset& h = header();
    // Trimmed, so that a destination made only of blanks counts as missing. The warehouse is
    // needed both for the number and for the receipt itself.
    if (h.asString(QStringLiteral("magazie_dest")).trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Magazie destinatie nu este completata"));
        return;
    }
    const DocumentKey k = key();
    QString nr;
    try {
        BusyCursor busy;
        invoices::InvoiceStockService svc(conn());
        nr = svc.nextNirNumber(h.value(QStringLiteral("emitent")), h.value(QStringLiteral("magazie_dest")), k.dataDoc);
        svc.generateNir(k, nr, h.value(QStringLiteral("magazie_dest")), h.value(QStringLiteral("emitent")),
                        h.value(QStringLiteral("operator")));
        svc.operateNir(k.dataDoc, nr);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        // Leaving here keeps the success message from following an error, whichever of the three
        // steps raised it.
        return;
    }
    dialogs().message(QStringLiteral("S-a generat si operat in stoc NIR-ul ") + nr);
}

void TfrmClientFacturiInterne_pg::emitereTransfer() {
    if (!hasDocument()) return;
    QString mesaj;
    QString failure;
    try {
        // Declared inside the try block, so the busy cursor has ended before a message box waits
        // for the operator.
        BusyCursor busy;
        mesaj = invoices::InvoiceStockService(conn()).issueTransfer(key(), header().value(QStringLiteral("emitent")));
    } catch (const DbError& e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
    dialogs().message(mesaj);
}

// Serves two menu commands, and emitere chooses the direction. Issuing also needs the operator's
// emitter, while cancelling works from the invoice key alone.
void TfrmClientFacturiInterne_pg::documenteTva(bool emitere) {
    if (!hasDocument()) return;
    QString mesaj;
    {
        BusyCursor busy;
        try {
            if (emitere)
                mesaj = invoices::InvoiceService(conn()).issueVatDocuments(key(), profile().gEmitent);
            else
                mesaj = invoices::InvoiceService(conn()).cancelVatDocuments(key());
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
        }
    }
    // An empty answer means the service had no documents to report, so the operator gets a text
    // that fits the direction. Without it the box would come up blank.
    if (mesaj.isEmpty())
        mesaj = emitere ? QStringLiteral("Nu s-a generat niciun document")
                        : QStringLiteral("Nu s-a anulat niciun document");
    dialogs().message(mesaj);
}

void TfrmClientFacturiInterne_pg::listareNir() {
    if (!hasDocument()) return;
    // the receipt listing of the invoice's lines and the own company; what it
    // is to print is not settled, so the rows are read and nothing printed
    invoices::InvoiceStockService(conn()).nirListing(key());
}

// ----------------------------------------------------------------- storno

void TfrmClientFacturiInterne_pg::copiere(bool rosu) {
    // Copies the invoice under a new date and number, with rosu passed on to the service, and then
    // moves the editor onto the copy. A cancelled dialog or an incomplete target leaves the editor
    // where it was.
    if (!hasDocument()) return;
    auto& cop = form<TfrmClientFactCop>();
    if (cop.showModal() != QDialog::Accepted) return;
    const auto [data, nr] = cop.target();
    if (!data.isValid() || nr.isEmpty()) {
        dialogs().message(QStringLiteral("Data/Numar Factura necompletat"));
        return;
    }
    // Taken while the editor still stands on the original; after openOnKey the key would be that
    // of the copy.
    const DocumentKey k = key();
    QString copy;
    try {
        // the proposed number "0" takes the next number of the invoice's series
        copy = invoices::InvoiceService(conn()).copyRedBlack(data, nr, k, profile().gEmitent,
                                                             header().value(QStringLiteral("eu_punct_lucru")), rosu);
    } catch (const DbError& e) {
        // the older editor says what failed before the database's text
        if (older()) throw UserError(QStringLiteral("nu s-a copiat documentul, eroare=") + e.message());
        // The plain rethrow keeps the DbError and its type for the caller, while the older
        // editor's branch turns it into a UserError.
        throw;
    }
    // Opens on the number the service returned, not on the typed one: with "0" typed, only the
    // returned number exists.
    openOnKey({data, QStringLiteral("FactCI"), copy});
    if (invoiceChanged) invoiceChanged(*this);
}

void TfrmClientFacturiInterne_pg::diminueaza() {
    if (!hasDocument()) return;
    // Read again first, so that the two refusals below judge the invoice as it is in the database
    // now and not as it was when the editor opened it.
    RefreshDoc();
    const Dataset& h = header();
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Factura este anulata !"));
        return;
    }
    // Zero is refused together with positive values: -120.50 goes on, while 0 and 35 stop here.
    if (h.value(QStringLiteral("val_mon")).asDecimal().sign() >= 0) {
        dialogs().message(QStringLiteral("Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!"));
        return;
    }
    // the older editor picks the black invoices from its own look-up
    form<TfrmDoc_Dimin_pg>().showOn(key(), older() ? KeyOf<PickList>(win::TfrmDoc_LookUp) : win::TfrmDoc_LookUp_pg);
    // Once showOn returns, the invoice is read again and the listener is told, whether or not
    // something was settled.
    RefreshDoc();
    if (invoiceChanged) invoiceChanged(*this);
}

void TfrmClientFacturiInterne_pg::esteDiminuata() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    if (older()) {
        // the older editor shows the document's storno links modally
        contractOf<DocumentSideWindow>(win::TfrmDoc_Diminuate).openOn({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}});
        windowOf(win::TfrmDoc_Diminuate).showModal();
        return;
    }
    auto& w = form<TfrmDocDiminuate>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::anulareDocumentFiscal() {
    if (!hasDocument()) return;
    if (!dialogs().question(
            QStringLiteral("Aceasta functie este ireversibila! Sunteti sigur ca doriti anularea facturii?")))
        return;
    // Done after the question, since the operator may take a while to answer and another station
    // may have settled or discharged the invoice meanwhile. All the refusals come before edit(),
    // so a refused cancellation leaves the header untouched.
    RefreshDoc();
    Dataset& h = header();
    // any settlement, also one foreseen by a promissory note or cheque or kept
    // as a guarantee (the database refuses the same)
    for (const char* f : {"val_mon_inc", "val_mon_pl", "val_mon_inc_previz", "val_mon_pl_previz", "val_mon_inc_gar",
                          "val_mon_pl_gar", "val_mon_dimin_negru", "val_mon_dimin_rosu"}) {
        const Value v = h.value(QString::fromLatin1(f));
        // Null and zero both mean unsettled. The test is on zero and not on the sign, so a
        // negative settlement on a red invoice blocks the cancellation as well.
        if (!v.isNull() && !v.asDecimal().isZero()) {
            dialogs().message(QStringLiteral("Operatiune nepermisa pe facturi incasate/compensate"));
            return;
        }
    }
    if (!h.isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Operatiune nepermisa pe facturi operate in stoc si/sau perioade inchise"));
        return;
    }
    const OperatorProfile& p = profile();
    const QDate data = h.asDate(QStringLiteral("data_doc"));
    // A limit that is not set is an invalid date and is skipped. The comparison is strict, so a
    // document dated exactly on a limit passes here.
    if ((p.gDataCOContabilitate.isValid() && data < p.gDataCOContabilitate) ||
        (p.gDataBlocareClienti.isValid() && data < p.gDataBlocareClienti)) {
        dialogs().message(QStringLiteral("Operatiune nepermisa pt perioade inchise Data_client:") +
                          p.gDataBlocareClienti.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" Data_co:") +
                          p.gDataCOContabilitate.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    if (!h.isNull(QStringLiteral("data_anulare"))) {
        dialogs().message(QStringLiteral("Documentul este deja anulat..."));
        return;
    }
    // Copied before the header goes into edit, for the log entry written after the save.
    const DocumentKey k = key();
    h.edit();
    h.setValue(QStringLiteral("data_anulare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The printing date is set along with the cancellation date and replaces an earlier one.
    h.setValue(QStringLiteral("data_listare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    // The cancellation is saved before the generation links are removed and the entry is logged,
    // so an exception from the save stops both. The editor is re-read last, because the header
    // still supplies a value for the log.
    saveHeader();
    stergereLegaturiGenerare();
    invoices::InvoiceService(conn()).logCancellation(k, p.gEmitent, h.value(QStringLiteral("eu_punct_lucru")));
    rereadAll();
}

void TfrmClientFacturiInterne_pg::stergereLegaturiGenerare() {
    BusyCursor busy;
    invoices::InvoiceService svc(conn());
    const auto src = svc.firstGenerationSource(key());
    // Without a source there is no link to remove, and the operator sees no message.
    if (!src) return;
    dialogs().message(QStringLiteral("Se sterge legatura cu documentul din care a fost generata ") + src->tipDoc +
                      QLatin1Char(',') + src->nrDoc);
    // The message names only the first source found, but the removal is called with the invoice's
    // key and not with that source.
    svc.removeGenerationLinks(key());
}

// ----------------------------------------------------------------- side windows

void TfrmClientFacturiInterne_pg::garantii() {
    if (!hasDocument()) return;
    // The window shows the guarantee total handed over from the header, so the header has to be
    // current before its value is taken.
    RefreshDoc();
    const DocumentKey k = key();
    auto& w = form<TfrmGarantie>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().value(QStringLiteral("val_mon_gar")));
    showAfresh(w);
}

void TfrmClientFacturiInterne_pg::subcontractare() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmDoc_Subcontractor>();
    // The emitter goes along because the window writes it into each new subcontractor row.
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, header().value(QStringLiteral("emitent")));
    showAfresh(w);
}

void TfrmClientFacturiInterne_pg::detaliiFactura() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    BusyCursor busy;
    try {
        auto& w = form<TfrmDetaliiTransport>();
        // The window takes its key as three texts and parses the date back in beforeLoad. The
        // format must be the same in both places, or the load is refused as an invalid date.
        w.data_doc = k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"));
        w.tip_doc = k.tipDoc;
        w.nr_doc = k.nrDoc;
        showOrReload(w);
    } catch (const std::exception& e) {
        // The reading happens inside showOrReload, so this covers a refused date text as well as a
        // failed query.
        dialogs().message(QString::fromUtf8(e.what()), MessageKind::Error);
    }
}

void TfrmClientFacturiInterne_pg::adaosComercial() {
    if (!hasDocument()) return;
    // the markup is that of the lots the invoice took out of stock
    if (header().isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Document neoperat in stoc"));
        return;
    }
    const DocumentKey k = key();
    auto& w = form<TfrmAdaosFactCI>();
    // No document type is passed: the window's query is fixed on client invoices.
    w.setDocument(k.dataDoc, k.nrDoc);
    showOrReload(w);
}

void TfrmClientFacturiInterne_pg::diferentePoliticaPret() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmDiferentePoliticaPret>();
    // The query compares all three parts of the key, so the type is passed here, unlike for the
    // markup.
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    showOrReload(w);
}

// ----------------------------------------------------------------- side commands of the editor

void TfrmClientFacturiInterne_pg::addSideCommands(DocEditorSpec& s) {
    // The cast is unchecked, so these commands may only be put in the spec of an editor of this
    // class. The other lambdas hold a copy of this one, because they run long after this function
    // has returned.
    auto fci = [](TDocEditorWindow& w) -> TfrmClientFacturiInterne_pg& {
        return static_cast<TfrmClientFacturiInterne_pg&>(w);
    };
    auto isSet = [](const TDocEditorWindow& w, const char* f) { return !w.header().isNull(QString::fromLatin1(f)); };
    // the offer: the refusals of the whole discharge (an invoice of delivery
    // notes), the period, then the invoice's state
    s.stock.offerCaption = QStringLiteral("Scad Stoc cu Oferta");
    // A copy taken now. The direct refusals must already be in the spec when this function runs;
    // those added later would not apply to the offer.
    s.stock.offerRefusals = s.stock.directRefusals;
    s.stock.offerRefusals += QList<DocRefusal>{
        {[](const TDocEditorWindow& w) {
             const OperatorProfile& p = w.profile();
             const QDate d = w.header().asDate(QStringLiteral("data_doc"));
             // The accounting limit is strict, while the other two also refuse the day itself.
             // With a limit on the 31st, an invoice of the 31st passes the first test and is
             // refused by the others. A limit that is not set is skipped.
             return (p.gDataCOContabilitate.isValid() && d < p.gDataCOContabilitate) ||
                    (p.gDataBlocareClienti.isValid() && d <= p.gDataBlocareClienti) ||
                    (p.gDataPragDoc.isValid() && d <= p.gDataPragDoc);
         },
         QStringLiteral("Data document anterioara perioadei contabile!")},
        {[isSet](const TDocEditorWindow& w) {
             // The discharge date alone does not refuse: an invoice discharged in part has the
             // date but not the flag, and its remainder can still be taken out through the offer.
             return isSet(w, "data_stoc") && w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc"));
         },
         QStringLiteral("Document operat total in stoc")},
        {[isSet](const TDocEditorWindow& w) { return isSet(w, "data_anulare"); },
         QStringLiteral("Document anulat, nu se opereaza in stoc")},
        {[](const TDocEditorWindow& w) {
             return w.header().asString(QStringLiteral("magazie_sursa")).trimmed().isEmpty();
         },
         QStringLiteral("Magazie necompletata, nu se opereaza in stoc")}};
    s.stock.offer = [fci](TDocEditorWindow& w) { fci(w).scadStocCuOferta(); };

    s.commands += QList<DocCommand>{
        {QStringLiteral("QZ"), true,
         [fci](TDocEditorWindow& w) {
             // The menu lives on the stack, which works because exec returns only when the menu
             // has closed. Each action copies its caption, as the list is gone after the loop, and
             // runs guarded, since an exception must not escape into Qt's event handling.
             QMenu m(&w);
             for (const QString& item : qzCaptions())
                 m.addAction(item, &w, [&w, fci, item] { runGuarded([&w, fci, item] { fci(w).qzMenu(item); }); });
             m.exec(w.mapToGlobal(w.rect().center()));
         }},
        {QStringLiteral("Incepe"), false,
         [](TDocEditorWindow& w) {
             // The start is recorded once; a second press keeps the first date.
             if (!w.hasDocument() || !w.header().isNull(QStringLiteral("data_incepe_scanare"))) return;
             // The header is put in edit only when it is not already there, and it stays in edit:
             // the date is written to the row but not saved by this command.
             if (!w.header().isEditing()) w.header().edit();
             w.header().setValue(QStringLiteral("data_incepe_scanare"), QDate::currentDate());
         }},
        DocumentSideWindow::command(QStringLiteral("Verif cu Terminale Mobile"), win::TfrmVerifStocTerminaleMobile),
        CreditInformationWindow::command(QStringLiteral("Limita Creditare")),
    };
    s.menu += QList<DocCommand>{
        {QStringLiteral("Emitere Documente pentru TVA"), true,
         [fci](TDocEditorWindow& w) { fci(w).documenteTva(true); }},
        {QStringLiteral("Anulare Documente TVA"), true, [fci](TDocEditorWindow& w) { fci(w).documenteTva(false); }},
        {QStringLiteral("Garantii (Garantii blocate in cont)"), true,
         [fci](TDocEditorWindow& w) { fci(w).garantii(); }},
        {QStringLiteral("Detalii factura"), true, [fci](TDocEditorWindow& w) { fci(w).detaliiFactura(); }},
        {QStringLiteral("Verificare diferente politica de pret"), true,
         [fci](TDocEditorWindow& w) { fci(w).diferentePoliticaPret(); }},
        {QStringLiteral("Adaos comercial"), true, [fci](TDocEditorWindow& w) { fci(w).adaosComercial(); }},
        {QStringLiteral("Help"), true,
         [](TDocEditorWindow&) { dialogs().message(QStringLiteral("Functie in curs de elaborare...")); }},
        // "Alte Functiuni"
        {QStringLiteral("Subcontractare"), true, [fci](TDocEditorWindow& w) { fci(w).subcontractare(); }},
        {QStringLiteral("Listare NIR"), true, [fci](TDocEditorWindow& w) { fci(w).listareNir(); }},
    };
}

void TfrmClientFacturiInterne_pg::scadenteMultiple() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& w = form<TfrmScadenta>();
    w.setDocument(k.dataDoc, k.tipDoc, k.nrDoc);
    // Shown again instead of reloaded, as with the guarantees and the subcontractors.
    showAfresh(w);
}

} // namespace qir
