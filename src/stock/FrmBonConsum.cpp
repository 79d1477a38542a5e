/*
 * Describes and runs the editor of "BC" documents, together with its copy dialog, its search
 * window and two small windows on commission members and associated products. bcSpec() builds a
 * declarative description (fields, pickers, refusals, commands, hooks) that the TfrmBonConsum
 * constructor hands to its base, so most behaviour lives in lambdas that get the editor back as an
 * argument. The printing datasets are created once in the constructor, and the print methods bind
 * the current document key, reopen them and pass them on through printData(). Work done by other
 * windows or services goes on the stored document, which is why pending edits are saved before
 * some of them and header and lines are re-read after them.
 */
#include "stock/FrmBonConsum.h"
#include "app/services/LocalReport.h"
#include "stock/StockDocEditor.h"
#include "core/Session.h"
#include "app/families/DocPickSources.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/WindowRegistry.h"
#include "app/door/WindowContracts.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "stock/FrmBonConsumContare.h"
#include "stock/FrmImportDocPozBC.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/NewNumberDialog.h"
#include "stock/StockService.h"
#include "stock/StockWindows.h"
#include "stock/VoucherService.h"
#include "stock/nir/ReceiptService.h"
#include "app/services/AppService.h"
#include "core/DocumentKeyParams.h"
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {

using stockdoc::CloseAtEnd;
using stockdoc::isSet;
using stockdoc::reopen;

const QString kOperatTotal = QStringLiteral("Document operat total in stoc");
const QString kAnulat = QStringLiteral("Document anulat, nu se opereaza in stoc");
const QString kFaraMagazie = QStringLiteral("Magazie necompletata, nu se opereaza in stoc");
// Shared by the deletion of a single line and of all lines: once data_stoc is set, the stock
// operation has to be cancelled before lines may go.
const QString kStergere = QStringLiteral("Anulati operarea Bonului si apoi lansati functia de stergere!");

// A side window of the document (or of its current line), shown modally.
void openSideWindow(KeyOf<DocumentSideWindow> window, const DocumentLineRef& ref) {
    // The same key yields both the contract and the window. The reference is set first, so the
    // window already has its document line when the modal loop starts.
    contractOf<DocumentSideWindow>(window).openOn(ref);
    windowOf(window).showModal();
}

// The cast is unchecked. It holds because bcSpec() is used only by the TfrmBonConsum constructor,
// so the windows its lambdas receive are of that class; do not reuse these lambdas in the
// description of another editor.
TfrmBonConsum& bc(TDocEditorWindow& w) { return static_cast<TfrmBonConsum&>(w); }

// The vouchers from a date (the editor's list and its search's).
const QString kBcListSql =
    QStringLiteral("select * from doc where data_doc >= :pDataS and tip_doc='BC'  order by data_doc, tip_doc, nr_doc");
// The constant registered here is also the one given to s.headerSql, so the catalogued text and
// the text the editor uses stay the same.
QIR_SQL_STATEMENT("stock", "frmBonConsum/header", kBcListSql)

// A window over its own rows of the voucher: the editor's pending edits saved
// first (the window opens the stored voucher, on the editor's current line),
// the voucher and its lines re-read after it closes.
void showOnVoucher(TDocEditorWindow& w, TBonConsumSatellite& s) {
    if (!w.hasDocument()) return;
    if (w.hasPendingEdits()) w.saveHeader(); // the pending line, then the header
    // Read after the save, so it is the number of the line as it now stands. 0 means there is no
    // current line, and it also switches off the repositioning below.
    const int scv = w.lines().isActive() && !w.lines().isEmpty() ? w.lines().asInt(QStringLiteral("scv")) : 0;
    std::exception_ptr failure;
    // The exception is held back rather than left to fly, because the other window may have stored
    // something before it failed. The header and lines are re-read in either case, and then the
    // error goes on to the caller.
    try {
        s.showOn(w.key(), scv);
    } catch (...) {
        failure = std::current_exception();
    }
    w.refreshHeader();
    if (w.lines().isActive()) {
        w.lines().refresh();
        // The refresh may leave the cursor on another row, so the line is found again by its
        // number rather than by its position, which may have changed.
        if (scv > 0) w.lines().locate(QStringLiteral("scv"), scv); // the operator's line again
    }
    if (failure) std::rethrow_exception(failure);
}

// A window of the voucher's given the voucher and one of its header's fields,
// modally or not; nothing without a stored voucher.
template <class W>
void openOnVoucher(TDocEditorWindow& w, void (W::*set)(const DocumentKey&, const QString&), const char* field,
                   bool modal) {
    if (!w.hasDocument()) return;
    // W is deduced from the member pointer: &TfrmVerificareReturBC::setVoucher asks form<>() for
    // that window. C++ gives the pointer to an inherited member the type of the base class, so a
    // setter has to be declared in the window class itself for the deduction to hit the right
    // window.
    W& f = form<W>();
    (f.*set)(w.key(), w.header().asString(QString::fromLatin1(field)));
    // The setter has already run at this point. With modal false the call returns at once and the
    // operator can go on working in the editor while the window is open.
    if (modal)
        f.showModal();
    else
        f.showForm();
}

// Called while the base class of the editor is still being constructed, so nothing here may touch
// a window or a connection directly. Whatever depends on the current document sits in a lambda
// that runs later, with the window as its argument.
DocEditorSpec bcSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmBonConsum");
    s.caption = QStringLiteral("  Bon de Consum");
    s.linesCaption = QStringLiteral("  Pozitii Bon de Consum");
    s.tipDoc = QStringLiteral("BC");
    s.helpPage = QStringLiteral("frmStocBC.htm");
    s.role = ConnectionRole::ConQIR;
    s.mode = DocHeaderMode::ListFromDate;
    // The list starts at the date in :pDataS, which is included, and is ordered by date and then
    // number.
    s.headerSql = kBcListSql;
    s.workPointLimited = true;
    s.headerFields = {{"data_doc", "*Data", false, false, true},
                      {"nr_doc", "*Numar"},
                      {"tip_doc", "Tip", true},
                      {"magazie_sursa", "*Mag"},
                      {"eu_punct_lucru", "*PL"},
                      {"com_int", "*Comanda"},
                      {"loc", "*Loc"},
                      {"nr_obiect", "*Obiect chelt"},
                      {"activitate", "*Activitate", true},
                      {"partener", "*Benef."},
                      {"jurnal", "*Jurnal", true},
                      {"bsi", "*SerieP"},
                      {"emitent", "*Emitent", true},
                      {"operator", "*Operator", true},
                      {"cine_preda", "Cine preda"},
                      {"cine_primeste", "Cine primeste"},
                      {"data_stoc", "OperareStoc", true},
                      {"data_anulare", "Anulare", true},
                      {"data_listare", "Listare", true},
                      {"data_sf", "Inchidere ", false, false, true},
                      {"data_expediere", "DataLansare"},
                      {"data_crono", "DataCrono", true},
                      {"da_nu_scazut_total_stoc", "ScazutTotalDinStoc", true},
                      {"da_nu_emis_calculator", "PeCalculator", true},
                      {"da_nu_contare", "DaNuContare"},
                      {"data_incepe_scanare", "dataIncep"},
                      {"data_sf_scanare", "dataSf"},
                      {"tip_doc_baza", "*Creat din", true},
                      {"nr_doc_baza", "", true},
                      {"obs_txt", "*Obs", false, true}};
    // com_int, loc and nr_obiect exist on the line as well as on the header. A line may therefore
    // be charged to another order than its document; printLaunchList, for one, takes the line's
    // com_int first and the header's only when the line has none.
    s.lineColumns = {{"scv", "scv", 5},
                     {"articol", "articol", 30},
                     {"um", "um", 5},
                     {"cant", "cant", 10},
                     {"pret", "pret", 10},
                     {"conts", "conts", 7},
                     {"lot", "lot", 10},
                     {"conta", "Cont analitic", 8},
                     {"com_int", "com_int", 12},
                     {"loc", "loc", 12},
                     {"nr_obiect", "obiect", 10},
                     {"gr_chelt_ven_postc", "gr_chelt_ven_postc", 12},
                     {"detaliu_articol", "detaliu_articol", 15},
                     {"data_doc_initial", "data_doc_initial", 10, true},
                     {"tip_doc_initial", "tip_doc_initial", 7, true},
                     {"nr_doc_initial", "nr_doc_initial", 10, true},
                     {"scv_initial", "scv_initial", 5, true},
                     {"detaliu_text", "detaliu_text", 20},
                     {"data_expirare", "data_expirare", 10}};
    // Only constant defaults fit here. da_nu_emis_calculator needs a query on the connection, so
    // the newHeader hook set in the constructor supplies it.
    s.newHeader = {
        {"moneda", Value(QStringLiteral("Lei"))}, {"da_nu_nevoi_firma", Value(false)}, {"da_nu_contare", Value(true)}};
    s.lockState = true;
    s.closeText = CloseText::ApasatiCommit;
    s.closeWatch = DocWatch::LinesAndHeader; // a pending line holds the window too

    using C = CopyWhen;
    DocPicker pl = stockdoc::workPointPicker();
    DocPicker benef = headerPicker("partener", win::TfrmPartener, {{"partener", "partener"}});
    DocPicker bsi = headerPicker("bsi", win::TfrmBSI, {{"bsi", "bsi"}});
    // the stock row picker of the line: lots of the voucher's warehouses
    DocPicker lot;
    // headerPicker and linePicker are not used here because the request carries more than a window
    // key. The picker is attached to the line's scv field.
    lot.part = DocPart::Lines;
    lot.field = QStringLiteral("scv");
    // Evaluated at the moment of picking, so a warehouse changed in the header just before is the
    // one that limits the stock rows offered.
    lot.request = [](TDocEditorWindow& w) {
        return PickRequest{win::TfrmStoc_curent_map,
                           {.magazie = w.header().asString(QStringLiteral("magazie_sursa")),
                            .magazieDest = w.header().asString(QStringLiteral("magazie_dest")),
                            .lang = w.profile().gLangParam}};
    };
    // Each pair reads from source to target: conts_chelt of the stock row goes into conts of the
    // line. The expiry date has a condition: a lot without one leaves the date already on the line
    // in place instead of blanking it.
    lot.copy = {{"articol", "articol"},   {"um", "um"},
                {"conts_chelt", "conts"}, {"conta_chelt", "conta"},
                {"pret", "pret"},         {"gr_chelt_ven_postc", "gr_chelt_ven_postc"},
                {"lot", "lot"},           {"data_expirare", "data_expirare", C::SourceNotEmpty}};
    // Each pair is guarded by SourceNotEmpty, so an article with gaps in its record does not erase
    // what the line holds. With a line at um "kg" and an article that has a price but no um, the
    // price is replaced and "kg" stays.
    DocPicker art = linePicker("articol", win::TfrmArticol,
                               {{"articol", "articol", C::SourceNotEmpty},
                                {"um", "um", C::SourceNotEmpty},
                                {"pret_intrare_lei", "pret", C::SourceNotEmpty},
                                {"conts_chelt", "conts", C::SourceNotEmpty},
                                {"conta_chelt", "conta", C::SourceNotEmpty},
                                {"gr_chelt_ven_postc", "gr_chelt_ven_postc", C::SourceNotEmpty}});
    // The guards on nr_obiect work the other way round from the article's: picking an object fills
    // com_int and loc only where the target is still empty. A header already on order A keeps A
    // even if the object belongs to order B, while a header with no order takes B. Picking com_int
    // itself carries no such guard on loc.
    s.pickers = {
        headerPicker("magazie_sursa", win::TfrmMagazie,
                     {{"magazie", "magazie_sursa"}, {"jurnal", "jurnal"}, {"gestionar", "cine_preda"}}),
        bsi,
        headerPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        headerPicker(
            "nr_obiect", win::TfrmObiect_urm_chelt,
            {{"nr_obiect", "nr_obiect"}, {"com_int", "com_int", C::TargetEmpty}, {"loc", "loc", C::TargetEmpty}}),
        headerPicker("jurnal", win::TfrmJurnal, {{"jurnal", "jurnal"}}),
        headerPicker("activitate", win::TfrmActivitate, {{"activitate", "activitate"}}),
        benef,
        pl,
        headerPicker("cine_preda", win::TfrmEmitent, {{"emitent", "cine_preda"}}),
        headerPicker("cine_primeste", win::TfrmEmitent, {{"emitent", "cine_primeste"}}),
        lot,
        art,
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
        linePicker("conts", win::TfrmConta,
                   {{"conts", "conts"}, {"conta", "conta"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc"}}),
        linePicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        linePicker(
            "nr_obiect", win::TfrmObiect_urm_chelt,
            {{"nr_obiect", "nr_obiect"}, {"com_int", "com_int", C::TargetEmpty}, {"loc", "loc", C::TargetEmpty}}),
    };

    s.stock.directCaption = QStringLiteral("Operare Stoc");
    s.stock.offerCaption = QStringLiteral("Operare Stoc cu Oferta");
    s.stock.cancelCaption = QStringLiteral("Anulare Operare Stoc");
    // Both conditions are needed. A document with data_stoc set but da_nu_scazut_total_stoc false
    // was discharged only in part, and the offer stays open to it for the remainder.
    s.stock.offerRefusals = {{[](const TDocEditorWindow& w) {
                                  return isSet(w, "data_stoc") &&
                                         w.header().asBool(QStringLiteral("da_nu_scazut_total_stoc"));
                              },
                              kOperatTotal},
                             {[](const TDocEditorWindow& w) { return isSet(w, "data_anulare"); }, kAnulat},
                             {[](const TDocEditorWindow& w) {
                                  // Trimmed, so a warehouse made only of spaces counts as not
                                  // filled in.
                                  return w.header().asString(QStringLiteral("magazie_sursa")).trimmed().isEmpty();
                              },
                              kFaraMagazie}};
    // the cancellation checks the operation's date against the accounting threshold
    s.stock.cancelRefusals = {{[](const TDocEditorWindow& w) { return !isSet(w, "data_stoc"); },
                               QStringLiteral("Operatiune refuzata! Bonul nu este operat)")},
                              {[](const TDocEditorWindow& w) {
                                   // An invalid threshold means no threshold, and nothing is
                                   // refused on its account. The threshold day itself is closed:
                                   // with a threshold of 31.01.2024, an operation of 31.01.2024
                                   // 18:00 is refused and one of 01.02.2024 00:10 passes. The time
                                   // is dropped before the comparison, so the hour never decides.
                                   const QDate prag = w.profile().gDataPragDoc;
                                   return prag.isValid() &&
                                          w.header().asDateTime(QStringLiteral("data_stoc")).date() <= prag;
                               },
                               QStringLiteral("Operatiune refuzata! Data operarii anterioara perioadei contabile")}};
    s.stock.offer = [](TDocEditorWindow& w) {
        const Dataset& h = w.header();
        // The callback holds a QPointer rather than the reference: it may be called after the
        // editor has been destroyed, when the pointer has become null and the refresh is skipped.
        // The key and both warehouses are read now, before the offer window starts to work.
        form<TfrmOfertaStocFIFO>().offerDocument(
            {w.key(), h.asString(QStringLiteral("magazie_sursa")), h.asString(QStringLiteral("magazie_dest"))}, false,
            QStringLiteral("frmBonConsum"), [e = QPointer<TDocEditorWindow>(&w)] {
                if (e) e->refreshHeader();
            });
    };
    // One rule serves both kinds of deletion, so removing one line and removing all of them cannot
    // drift apart.
    const DocRefusal operated{[](const TDocEditorWindow& w) { return isSet(w, "data_stoc"); }, kStergere};
    s.deleteLinesCaption = QStringLiteral("Stergere Pozitii Bon");
    s.deleteLinesRefusals = {operated};
    s.lineDeleteRefusals = {operated};
    // the kind's menu and commands
    s.commands = {
        {QStringLiteral("Oferta Stoc"), false,
         [](TDocEditorWindow& w) { openOnVoucher(w, &TfrmOfertaStoc::setDocument, "magazie_sursa", true); }},
        {QStringLiteral("Print"), true, [](TDocEditorWindow& w) { bc(w).printUnoperated(); }},
        {QStringLiteral("Listare Bon Operat "), true, [](TDocEditorWindow& w) { bc(w).printOperated(); }},
        {QStringLiteral(" BC (WebService) "), false, [](TDocEditorWindow& w) { bc(w).printWebService(); }},
        {QStringLiteral("Cautare"), true, [](TDocEditorWindow&) { form<TfrmBonConsum_Cauta>().showForm(); }},
        {QStringLiteral("Comisia de Receptie"), false,
         [](TDocEditorWindow& w) {
             // Without a document there is nothing to save, and without pending edits a save would
             // be needless.
             if (w.hasDocument() && w.hasPendingEdits()) w.saveHeader(); // the members go on the stored voucher
             form<TfrmComisieReceptieBC>().showOn(w.key());
         }},
        {QStringLiteral("Scanari"), false, stockdoc::showScans},
        {QStringLiteral("Propunere Contare"), false,
         [](TDocEditorWindow& w) { showOnVoucher(w, form<TfrmPropunere_ContareBC>()); }},
        {QStringLiteral("Postcalcul"), false, [](TDocEditorWindow& w) { showOnVoucher(w, form<TfrmPostcalcul_BC>()); }},
        {QStringLiteral("Incepe"), false, stockdoc::startScanning},
    };
    s.menu = {
        {QStringLiteral("Verificare retur posibil"), true,
         [](TDocEditorWindow& w) { openOnVoucher(w, &TfrmVerificareReturBC::setVoucher, "com_int", false); }},
        {QStringLiteral("Copiere Bon"), false, [](TDocEditorWindow& w) { bc(w).copyVoucher(); }},
        {QStringLiteral("Stergere Pozitii Bon"), true, [](TDocEditorWindow& w) { w.deleteAllLines(); }},
        {QStringLiteral("SeriiProduse"), false,
         [](TDocEditorWindow& w) {
             // The side window is opened on one line, identified by the document key plus scv and
             // articol, so an empty line set has nothing to offer it.
             if (!w.hasDocument() || w.lines().isEmpty()) return;
             const DocumentKey k = w.key();
             openSideWindow(win::TfrmSeriiProduse,
                            {k.dataDoc, k.tipDoc, k.nrDoc, w.lines().asInt(QStringLiteral("scv")),
                             w.lines().asString(QStringLiteral("articol"))});
         }},
        {QStringLiteral("Actualizare preturi pe NP"), false,
         [](TDocEditorWindow& w) {
             if (!w.hasDocument()) return;
             // The service's answer is a text for the operator. The same update also runs by
             // itself after a successful direct discharge, from the afterDirect hook.
             dialogs().message(bc(w).updateNpPrices());
         }},
        {QStringLiteral("Import din Excel Bon"), false, [](TDocEditorWindow& w) { bc(w).importLines(); }},
        {QStringLiteral("Produse asociate"), false,
         [](TDocEditorWindow& w) {
             // The order is taken from the header alone; orders set on single lines do not count
             // here. Blanks count as no order.
             if (w.header().asString(QStringLiteral("com_int")).trimmed().isEmpty()) {
                 dialogs().message(QStringLiteral("Nu ati asociat com_int pe bonul de consum"));
                 return;
             }
             form<TfrmProduseAsociate>().showForOrder(w.header().asString(QStringLiteral("com_int")));
         }},
    };

    s.hooks.beforeHeaderPost = [](TDocEditorWindow&, Dataset& h) {
        // data_doc is part of the document key, so it cannot stay null in a stored header. A date
        // the operator has typed is left alone.
        if (h.isNull(QStringLiteral("data_doc"))) h.setValue(QStringLiteral("data_doc"), QDate::currentDate());
    };
    return s;
}

} // namespace

// " BC (WebService) ": the report service's templates of the kind; its print
// waits for a pending line as for the header
TfrmBonConsum::TfrmBonConsum(QWidget* parent)
    : TStockDocEditor(bcSpec(), {QStringLiteral(" BC (WebService) "), true, &TfrmBonConsum::reportRunner()}, parent) {
    // Left joins keep the header row when the document has no order or warehouse; those columns
    // are then null. This set and the next ones are only prepared here: printUnoperated and
    // printOperated bind the key and reopen them for each printing.
    m_docListare = printSet("dsDoc_listare", QStringLiteral(R"(
select d.*, c.den_comanda, m.gestionar
  from doc d
  left join com_int c on c.com_int = d.com_int
  left join magazie m on m.magazie = d.magazie_sursa
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)"));
    // The inner join on articol means that a line whose article has no record there is left out of
    // the print. den_comanda follows the line's own com_int, with no fall back on the header's.
    m_pozListare = printSet("dsDoc_poz_listare", QStringLiteral(R"(
select p.*, a.cod_art, c.den_comanda
  from doc_poz p
  join articol a on a.articol = p.articol
  left join com_int c on c.com_int = p.com_int
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
 order by p.scv)"));
    // Gives one row per line and stock entry it was taken from: p is the line, s the quantity
    // taken, dp the entry line and d the entry's document, so magazie_sursa here is the entry's. A
    // line of 10 taken as 6 at price 2 and 4 at price 3 gives two rows, with cant_nir 6 and 4 and
    // valoare_stoc 12 and 12. cant is 10 on both, so summing it would count the line twice. Lines
    // with nothing taken from stock do not appear. A missing nr_timbre_pe_serie counts as 1.
    m_pozListarePret = printSet("dsDoc_poz_listare_pret", QStringLiteral(R"(
select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.um, p.cant, p.cant as cant_castelvorina,
       s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i, s.cant as cant_nir, s.cant as cant_nir_castelvorina,
       o_stoc_lot_pret(dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv) as pret_nir, dp.lot, d.magazie_sursa, p.conts as conts_db, p.conta as conta_db,
       dp.conts as conts_cr, dp.conta as conta_cr, a.cod_art,
       coalesce(a.nr_timbre_pe_serie, 1) as nr_timbre_pe_serie,
       (coalesce(a.nr_timbre_pe_serie, 1) * s.cant)::integer as nr_bucati,
       r.pret_amanunt, coalesce(s.cant * r.pret_amanunt, 0) as valoare_amanunt,
       s.cant * o_stoc_lot_pret(dp.data_doc, dp.tip_doc, dp.nr_doc, dp.scv) as valoare_stoc, p.detaliu_articol, dp.detaliu_articol as detaliu_nir
  from doc_poz p
  join doc_poz_stoc s on s.data_doc_e = p.data_doc and s.tip_doc_e = p.tip_doc and s.nr_doc_e = p.nr_doc
                     and s.scv_e = p.scv
  join doc_poz dp on dp.data_doc = s.data_doc_i and dp.tip_doc = s.tip_doc_i and dp.nr_doc = s.nr_doc_i
                 and dp.scv = s.scv_i
  join doc d on d.data_doc = dp.data_doc and d.tip_doc = dp.tip_doc and d.nr_doc = dp.nr_doc
  left join articol a on a.articol = p.articol
  -- the retail price of the voucher's stamp year, the article's when the year has none
  cross join lateral (select o_pret_amanunt_filatelic(p.articol, p.data_doc) as pret_amanunt) r
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
 order by p.scv, s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i)"));
    m_eu = printSet("dseu", QStringLiteral("select * from eu"));
    m_magazie = printSet("dsMagazie", QStringLiteral("select magazie, den_magazie from magazie where magazie = :magazie"));

    DocHooks& h = hooks();
    // Runs for each new header instead of being a constant in bcSpec(), because the answer comes
    // from the connection, which exists only once the window does.
    h.newHeader = [](TDocEditorWindow& w, Dataset& d) {
        d.setValue(QStringLiteral("da_nu_emis_calculator"), VoucherService(w.conn()).issuedOnComputer());
    };
    // "Operare Stoc" stamps the listing date even when the discharge failed
    // then, after a discharge, the prices of the handover notes its lines came from
    h.afterDirect = [this](TDocEditorWindow&, bool ok) {
        stampListing(QDate::currentDate());
        // Evaluated left to right: after a failed discharge neither the check for handover lines
        // nor the price update touches the database. The message shown is the one updateNpPrices
        // returns.
        if (ok && StockService(&conn()).hasLinesFromHandoverNote(key())) dialogs().message(updateNpPrices());
    };
}

// ----------------------------------------------------------------- printing

void TfrmBonConsum::importLines() {
    if (!hasDocument()) return;
    // The import fills only an empty document, so imported rows are never mixed with lines typed
    // by hand.
    if (!lines().isEmpty()) {
        dialogs().message(QStringLiteral("Pentru import, BC nu trebuie sa aiba deja pozitii!"));
        return;
    }
    auto& imp = form<TfrmImportDocPoz_NP_BC_din_excel>();
    if (imp.showModal() != QDialog::Accepted) return;
    // The key is taken after the dialog is accepted. The inner block that follows limits the busy
    // cursor to the import and its message; the re-read comes after it.
    const DocumentKey k = key();
    {
        BusyCursor busy;
        try {
            // on the session holding the staged rows
            if (VoucherService(*imp.connection()).importStagedLines(profile().gEmitent, k))
                dialogs().message(QStringLiteral("Import realizat!"));
        } catch (const DbError& e) {
            // Database errors end here, so the header and lines are still re-read below and the
            // grid shows what is really stored. Other exceptions pass through to the caller. When
            // importStagedLines returns false, no message is shown from here.
            dialogs().message(QStringLiteral("Import nerealizat!") + e.message(), MessageKind::Error);
        }
    }
    refreshHeader();
    lines().refresh();
}

// Works only from its arguments, with no open document, and returns false when the launch has no
// lines, in which case no report is started.
bool TfrmBonConsum::printLaunchList(Connection* conn, const QDateTime& launch, QWidget* parent) {
    BusyCursor busy;
    // The filter on doc makes its left join behave as an inner one. The order is resolved per row:
    // a line with com_int A under a header with B prints A, and a line with none prints B. The
    // joined com_int record uses the same expression, so den_comanda and cant_lans match the order
    // printed.
    Dataset ds(conn, QStringLiteral(R"(
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, coalesce(doc_poz.com_int, doc.com_int) as com_int,
       doc_poz.articol, doc_poz.um, doc_poz.cant, com_int.den_comanda, com_int.cant_lans
  from doc_poz
  left join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
  left join com_int on coalesce(doc_poz.com_int, doc.com_int) = com_int.com_int
 where doc.data_expediere = :pdata_lansare and doc.tip_doc = 'BC'
 order by doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv)"));
    ds.setObjectName(QStringLiteral("dsListareBorderouBC"));
    // Compared by equality with the full date and time, so the caller has to pass the exact value
    // stored in data_expediere; the day alone finds only launches stamped at midnight.
    ds.setParam(QStringLiteral("pdata_lansare"), Value(launch));
    ds.open();
    if (ds.isEmpty()) {
        dialogs().message(QStringLiteral("Nu au fost emise bonuri pentru aceasta lansare"));
        return false;
    }
    report::ReportData data;
    data.bind(QStringLiteral("RvDSCListareBorderouBC"), &ds).param(QStringLiteral("pdata_lansare"), Value(launch));
    // The dataset is a local bound by address, so the report must be done with it when this call
    // returns. Do not make this printing asynchronous without giving the dataset a longer life.
    runLocalReport(QStringLiteral("Rv_ListareBorderouBC"), QStringLiteral("BorderouBC"), data,
                   TfrmBonConsum::reportRunner(), parent);
    return true;
}

QString TfrmBonConsum::updateNpPrices() {
    // the production-note prices follow what the voucher's lines that came
    // from a production note took from stock
    return StockService(&conn()).updateNpPrices(key());
}

// Binds datasets by pointer and opens none of them; each print method opens what its template
// needs beforehand. The unoperated print, for example, leaves the priced lines closed although
// they are bound here too.
report::ReportData TfrmBonConsum::printData() {
    report::ReportData d;
    d.bind(QStringLiteral("RvDSCDoc"), &header())
        .bind(QStringLiteral("RvDSCDoc_poz"), &lines())
        .bind(QStringLiteral("RvBCDsDoc_listare"), m_docListare)
        .bind(QStringLiteral("RvBCDsDoc_poz_listare"), m_pozListare)
        .bind(QStringLiteral("RvDsDoc_poz_listare_pret"), m_pozListarePret)
        .bind(QStringLiteral("RDSCEu"), m_eu)
        .bind(QStringLiteral("RvDSCMagazie"), m_magazie);
    return d;
}

// Fixes the report set, so callers pass only the template name. The base class is named explicitly
// because this method hides the base one of the same name.
void TfrmBonConsum::runReport(const QString& name, const report::ReportData& data) {
    TStockDocEditor::runReport(QStringLiteral("Rv_Bon_Consum"), name, data);
}

void TfrmBonConsum::printUnoperated() {
    if (!hasDocument()) return;
    BusyCursor busy;
    // Declared before the sets are opened, so they are closed on each way out, including an
    // exception from the report. m_eu and m_magazie are not in the list: the first is reused while
    // open, the second is reopened for the current warehouse on each run.
    const CloseAtEnd closeAtEnd({m_pozListare, m_docListare});
    // Only a null data_listare is filled, so a reprint keeps the earlier date. The time comes from
    // the server, not from the workstation clock.
    if (header().isNull(QStringLiteral("data_listare"))) stampListing(VoucherService(conn()).serverTime());
    const DocumentKey k = key();
    bindDocumentKey(*m_docListare, k);
    bindDocumentKey(*m_pozListare, k);
    reopen(*m_docListare);
    reopen(*m_pozListare);
    if (!m_eu->isActive()) m_eu->open();
    m_magazie->setParam(QStringLiteral("magazie"), header().value(QStringLiteral("magazie_sursa")));
    reopen(*m_magazie);
    runReport(QStringLiteral("BonConsumNeoperat"), printData());
}

bool TfrmBonConsum::printDocumentLocal(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    // Makes the given document the current one of this editor, so the caller changes what the
    // editor shows.
    if (!openDocument(DocumentKey{dataDoc, tipDoc, nrDoc})) return false;
    // Naming the template skips the choice of form, so no selection dialog comes up. The true
    // below says that the document was opened; if it is not operated, printOperated has shown its
    // message and printed nothing.
    printOperated(QStringLiteral("BonOperat"));
    return true;
}

void TfrmBonConsum::printOperated(const QString& forced) {
    if (!hasDocument()) return;
    // The priced lines are joined to the stock movements, which exist only after the operation, so
    // an unoperated document would print without lines.
    if (header().isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("Bon neoperat in stoc!"));
        return;
    }
    BusyCursor busy;
    // Runs at the end of the method, whichever way it is left. It may run while an exception is
    // already on its way, and a second one escaping from clean-up would end the program, hence the
    // catch of everything.
    const CloseAtEnd closeAtEnd({m_pozListarePret, m_docListare, m_eu, m_magazie}, [this] {
        // the first printing is remembered, also after a failure
        try {
            if (hasDocument() && header().isNull(QStringLiteral("data_listare")))
                stampListing(VoucherService(conn()).serverTime());
        } catch (...) {
        }
    });
    const DocumentKey k = key();
    reopen(*m_eu);
    bindDocumentKey(*m_docListare, k);
    reopen(*m_docListare);
    // A period of one day, the document's date at both ends. It is written before the priced lines
    // are queried; keep that order.
    AppService::writeQueryPeriod(conn(), k.dataDoc, k.dataDoc);
    bindDocumentKey(*m_pozListarePret, k);
    reopen(*m_pozListarePret);
    m_magazie->setParam(QStringLiteral("magazie"), header().value(QStringLiteral("magazie_sursa")));
    reopen(*m_magazie);
    if (!forced.isEmpty()) {
        runReport(forced, printData());
        return;
    }
    // one template of the kind: "BonOperat"; otherwise the operator chooses
    const AlegereTipizat t = TfrmAlegeTipizat::alege(QStringLiteral("BC"), false, true);
    // Three outcomes: exactly one template gives "BonOperat" with no regard to a choice; with
    // several, the chosen one's raport is used; with no choice the name stays empty and nothing is
    // printed.
    QString report;
    if (t.randuri == 1)
        report = QStringLiteral("BonOperat");
    else if (t.ales)
        report = t.ales->raport;
    if (!report.isEmpty()) runReport(report, printData());
}

// ----------------------------------------------------------------- copy

void TfrmBonConsum::copyVoucher() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    auto& d = form<TfrmCopiereDoc>();
    // Only stores the values; the date and number are worked out in FormShow, so this has to come
    // before showModal.
    d.propose(conn(), QStringLiteral("BC"), h.asString(QStringLiteral("emitent")),
              h.value(QStringLiteral("magazie_sursa")), QDate::currentDate());
    if (d.showModal() != QDialog::Accepted) return;
    const QDate data = d.dataDoc->date();
    const QString nr = d.nrDoc->text().trimmed();
    // The dialog is already closed here, so after this error the operator starts the copy again.
    if (nr.isEmpty()) throw UserError(QStringLiteral("Completati numarul documentului!"));
    BusyCursor busy;
    // The source key is taken before the copy is opened, since openDocument below changes what
    // key() returns.
    const DocumentKey src = key();
    // a voucher without an operator is copied under the operator making the copy
    const Value oper = h.asString(QStringLiteral("operator")).trimmed().isEmpty() ? Value(profile().gEmitent)
                                                                                  : h.value(QStringLiteral("operator"));
    // The service returns the number under which the copy was stored. It is this number, not the
    // typed one, that opens the copy below, so the editor lands on the right document even if the
    // two differ.
    const QString nrCopy = VoucherService(conn()).copy(
        {src, data, nr, h.value(QStringLiteral("emitent")), oper,
         h.value(QStringLiteral("eu_punct_lucru")), h.value(QStringLiteral("magazie_sursa")),
         h.value(QStringLiteral("com_int")), h.value(QStringLiteral("loc")), h.value(QStringLiteral("jurnal"))});
    openDocument({data, QStringLiteral("BC"), nrCopy});
}

// The two input widgets are members that copyVoucher reads after the dialog is accepted; the
// dialog itself stores nothing in the database.
TfrmCopiereDoc::TfrmCopiereDoc() : Form(QStringLiteral("frmCopiereDoc")) {
    setWindowTitle(QStringLiteral("Copiere document"));
    setTranslated(false); // a header dialog keeps its own captions
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    dataDoc = new QDateEdit(this);
    dataDoc->setObjectName(QStringLiteral("dtpDataDoc"));
    dataDoc->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dataDoc->setCalendarPopup(true);
    // A starting value that stands only when no proposal is made in FormShow.
    nrDoc = new QLineEdit(QStringLiteral("1"), this);
    nrDoc->setObjectName(QStringLiteral("edNrDoc"));
    nrDoc->setMaxLength(15);
    g->addWidget(new QLabel(QStringLiteral("Data Doc"), this), 0, 0);
    g->addWidget(dataDoc, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Numar Doc"), this), 1, 0);
    g->addWidget(nrDoc, 1, 1);
    root->addLayout(g);
    addOkRow(this, root);
}

void TfrmCopiereDoc::propose(Connection& c, const QString& tipDoc, const QString& emitent, const Value& magazie,
                             const QDate& data) {
    // Keeps the address of the connection, not a copy, so the connection has to outlive the next
    // showing of the dialog.
    m_c = &c;
    m_tipDoc = tipDoc;
    m_emitent = emitent;
    m_magazie = magazie;
    m_data = data;
}

void TfrmCopiereDoc::FormShow() {
    Form::FormShow();
    // Without an earlier propose() there is no connection to ask for a number, and the dialog
    // opens with the values its fields already hold.
    if (!m_c) return;
    proposeDateAndNumber(dataDoc, nrDoc, *m_c, m_tipDoc, m_emitent, m_magazie, m_data);
}

// ----------------------------------------------------------------- search

static DocSearchSpec bcSearchSpec() {
    DocSearchSpec s;
    s.name = QStringLiteral("frmBonConsum_Cauta");
    // A function instead of a reference, so the editor is looked up when the search needs it and
    // not when this description is built.
    s.editor = []() -> TDocEditorWindow& { return form<TfrmBonConsum>(); };
    s.gridName = QStringLiteral("BonConsum");
    for (const char* f : {"eu_punct_lucru", "data_doc", "nr_doc", "data_stoc", "magazie_sursa", "obs_txt", "com_int",
                          "data_export", "data_import", "tip_doc"})
        s.columns.append({QString::fromLatin1(f)});
    // Each of the filter fields is also among the columns above; keep it so when changing either
    // list.
    s.filterFields = {QStringLiteral("nr_doc"), QStringLiteral("data_doc"), QStringLiteral("magazie_sursa")};
    s.layoutKey = QStringLiteral("BonConsum");
    s.okButton = true;
    return s;
}

TfrmBonConsum_Cauta::TfrmBonConsum_Cauta() : TDocSearchWindow(bcSearchSpec()) {
    setWindowTitle(QStringLiteral("Cautare Bonuri de Consum"));
}

// ----------------------------------------------------------------- commission and associated products

TfrmComisieReceptieBC::TfrmComisieReceptieBC()
    : TDocCommissionWindow(QStringLiteral("frmComisieReceptieBC"), false) {
    setCloseText(CloseText::ApasatiCommit);
}

TfrmProduseAsociate::TfrmProduseAsociate() : Form(QStringLiteral("frmProduseAsociate")) {
    setWindowTitle(QStringLiteral("Produse asociate"));
    // The lines of the "Cmd_C" documents that carry the order. scv is numbered within a document,
    // so for an order spread over two of them the rows interleave: 1, 1, 2, 2. distinct does not
    // merge them, because the document key is among the columns.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select distinct scv, articol, um, cant, detaliu_articol as obs, data_doc, tip_doc, nr_doc
  from doc_poz
 where tip_doc = 'Cmd_C' and com_int = :pComInt
 order by scv)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsComInt"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridProduseAsociate"));
    grid->setDataset(m_ds, true);
    grid->setReadOnly(true);
    grid->setFilterRowVisible(true);
    // Only movement and refresh buttons, in keeping with the read-only grid: the window shows the
    // order's products and changes nothing.
    grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavRefresh);
    root->addWidget(grid);
}

int TfrmProduseAsociate::showForOrder(const QString& comInt) {
    // The set is closed before its parameter changes and is opened again by FormShow, once
    // showModal displays the window. Rows of the previous order can therefore not stay on screen.
    m_ds->close();
    m_ds->setParam(QStringLiteral("pComInt"), Value(comInt));
    return showModal();
}

// Relies on pComInt having been set, so the window should be opened through showForOrder and not
// shown directly.
void TfrmProduseAsociate::FormShow() { m_ds->open(); }
// Releases the rows on closing; the next opening queries again and sees changes made in the
// meantime.
void TfrmProduseAsociate::FormClose() { m_ds->close(); }

QIR_REGISTER_WINDOW(TfrmBonConsum)
QIR_REGISTER_WINDOW(TfrmBonConsum_Cauta)
QIR_REGISTER_WINDOW(TfrmCopiereDoc)
QIR_REGISTER_WINDOW(TfrmComisieReceptieBC)
QIR_REGISTER_WINDOW(TfrmProduseAsociate)

} // namespace qir
