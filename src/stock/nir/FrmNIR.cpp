/*
 * Runs the editor of receipt notes (NIR) with its search, source pickers, generation and copy
 * dialogs and posting view. nirSpec describes header, columns, pickers, refusals and commands as
 * data, and the TfrmNIR constructor adds the datasets that follow the header or the current line.
 * Generating and copying a receipt go through ReceiptService, after which the editor re-reads the
 * note. Sources are linked in doc_creare before generateLines can use them, and cancelGeneration
 * removes the lines before those links. Printing opens its own query sets beside the live header
 * and lines and closes them at the end.
 */
#include "stock/nir/FrmNIR.h"
#include "stock/StockGrid.h"
#include "stock/StockDocEditor.h"
#include "core/Session.h"
#include "stock/nir/FrmNIRRetur.h"
#include "stock/nir/FrmNIRScaderiUlterioare.h"
#include "stock/nir/FrmNIRScanari.h"
#include "app/families/DocPickSources.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/door/Pick.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/report/ReportPreview.h"
#include "stock/FrmEmitBT.h"
#include "stock/FrmOfertaStocFIFO.h"
#include "stock/NewNumberDialog.h"
#include "stock/SerialNo.h"
#include "stock/nir/Labels.h"
#include "stock/nir/ReceiptService.h"
#include "app/services/AppService.h"
#include "core/DocumentKeyParams.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {

const QString kTipNir = QStringLiteral("NIR");
const QString kGuard = QStringLiteral("Tastati Commit sau RollBack");

using stockdoc::CloseAtEnd;
using stockdoc::isSet;
using stockdoc::reopen;

// Brings a dataset up to date whatever its state. The details are closed by FormClose and may not
// have been opened yet, so the callers can't count on either state.
void refreshOrOpen(Dataset& ds) {
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

// Pairs the document key columns with themselves, because the detail queries name their parameters
// like the header's columns.
QHash<QString, QString> headerKey() {
    return {{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
            {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
            {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")}};
}

// The header key plus scv, which singles out one line of the note. A dataset given this key has
// lines() as its master, and its query needs a :scv parameter too.
QHash<QString, QString> lineKey() {
    QHash<QString, QString> k = headerKey();
    k.insert(QStringLiteral("scv"), QStringLiteral("scv"));
    return k;
}

// The cast is unchecked. It holds because nirSpec is handed to the TfrmNIR constructor alone, so
// the window its commands receive is a TfrmNIR.
TfrmNIR& nir(TDocEditorWindow& w) { return static_cast<TfrmNIR&>(w); }

// Declared ahead of its definition because the constructor's scroll handler already needs it.
SerialLine serialLineOf(TfrmNIR& w);

// The commands that the editor's guard covers run only over saved rows.
DocCommand guarded(const char* caption, std::function<void(TfrmNIR&)> f) {
    // f is copied into the callback, since the command is kept in the spec and runs long after
    // this function has returned.
    return {QString::fromUtf8(caption), true, [f](TDocEditorWindow& w) { f(nir(w)); }};
}
// For commands that may start over unsaved rows. Some deal with a pending header themselves:
// operatedWithLines and copyReceipt save it first.
DocCommand unguarded(const char* caption, std::function<void(TfrmNIR&)> f) {
    return {QString::fromUtf8(caption), false, [f](TDocEditorWindow& w) { f(nir(w)); }};
}

// The receipts from a date (the editor's list and its search's): every
// note but the markup ones.
const QString kNirListSql =
    QStringLiteral("select * from doc where data_doc >= :pDataS and tip_doc = 'NIR' and (tip_doc_fel is null or "
                   "tip_doc_fel <> 'Adaos Comercial') order by data_doc, tip_doc, nr_doc");
QIR_SQL_STATEMENT("stock", "frmNIR/header", kNirListSql)

DocEditorSpec nirSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmNIR");
    s.caption = QStringLiteral("NIR");
    s.linesCaption = QStringLiteral("Pozitii NIR");
    s.tipDoc = kTipNir;
    s.helpPage = QStringLiteral("frmStocNIR.htm");
    s.role = ConnectionRole::ConQIR;
    s.mode = DocHeaderMode::ListFromDate;
    // The null test in this query is needed: in SQL a null tip_doc_fel compared with <> gives
    // null, not true, and ordinary receipts without a kind would drop out of the list.
    s.headerSql = kNirListSql;
    s.workPointLimited = true; // an operator bound to a work point sees its receipts only
    s.headerFields = {{"data_doc", "*Data"},
                      {"nr_doc", "*Numar"},
                      {"tip_doc", "Tip", true},
                      {"partener", "*Furn"},
                      {"magazie_sursa", "*Mag"},
                      {"tip_doc_fel", "Fel", true},
                      {"emitent", "*Emitent"},
                      {"operator", "*Operator"},
                      {"eu_punct_lucru", "PunctLucru"},
                      {"moneda", "Moneda"},
                      {"curs", "Curs"},
                      {"cod_obs", "CodObs"},
                      {"data_doc_baza", "InBaza"},
                      {"tip_doc_baza", "", true},
                      {"nr_doc_baza", ""},
                      {"jurnal", "Jurnal", true},
                      {"conts_doc", "ContTranfer"},
                      {"conta_doc", "ContTransfer"},
                      {"transport_nr", "Week"},
                      {"cod_bare_doc", "CodBare", true},
                      {"val_mon_marfa", "ValoareNIR", true},
                      {"data_listare", "Listare"},
                      {"data_stoc", "OperareStoc", true},
                      {"data_anulare", "Anulare"},
                      {"da_nu_nevoi_firma", "NevoiFirma"},
                      {"da_nu_contare", "DaNuContare"},
                      {"data_crono", "DataCrono", true},
                      {"data_incepe_scanare", "dataIncep"},
                      {"data_sf_scanare", "dataSf"},
                      {"obs_txt", "*Observ.", false, true}};
    // Several captions differ from the field behind them: adaos is shown as pret_livrare, pret_mon
    // as pret_amanunt, inf_aq as certificat, nr_pachete as nr_colete. Code that reads or sets a
    // line has to use the field name on the left.
    s.lineColumns = {{"scv", "scv", 4},
                     {"articol", "articol", 30},
                     {"um", "um", 5},
                     {"cant", "cant", 10},
                     {"pret", "pret", 10},
                     {"conts", "conts", 7},
                     {"conta", "conta", 8},
                     {"lot", "lot", 10},
                     {"data_expirare", "data_expirare", 10},
                     {"adaos", "pret_livrare", 10},
                     {"pret_mon", "pret_amanunt", 10},
                     {"proc_tva", "proc_tva", 6},
                     {"inf_aq", "certificat", 12},
                     {"detaliu_articol", "detaliu_articol", 15},
                     {"data_doc_initial", "data_doc_initial", 10, true},
                     {"proc_discont_emitent", "rabat", 6},
                     {"tip_doc_initial", "tip_doc_initial", 7, true},
                     {"nr_doc_initial", "nr_doc_initial", 10, true},
                     {"scv_initial", "scv_initial", 5, true},
                     {"nr_pachete", "nr_colete", 6},
                     {"locatie_magazie", "loc_colet", 10},
                     {"com_int", "com_int", 12},
                     {"magazie", "magazie", 6},
                     {"detaliu_text", "detaliu_text", 20}};
    s.newHeader = {
        {"moneda", Value(QStringLiteral("Lei"))}, {"da_nu_nevoi_firma", Value(false)}, {"da_nu_contare", Value(true)}};
    s.lockState = true;
    s.closeText = CloseText::ApasatiCommit;
    s.closeWatch = DocWatch::HeaderOnly;
    s.guardText = kGuard;

    using C = CopyWhen;
    DocPicker furn = headerPicker("partener", win::TfrmPartener, {{"partener", "partener"}});
    DocPicker pl = stockdoc::workPointPicker();
    // An article pick also fills price, VAT rate, unit and accounts; the price comes from
    // pret_intrare_lei and the accounts from conts_cump and conta_cump. articleCode copies the
    // same six values for a typed code, so the two lists have to change together.
    DocPicker art = linePicker("articol", win::TfrmArticol,
                               {{"articol", "articol", C::SourceNotEmpty},
                                {"pret_intrare_lei", "pret", C::SourceNotEmpty},
                                {"proc_tva", "proc_tva", C::SourceNotEmpty},
                                {"um", "um", C::SourceNotEmpty},
                                {"conts_cump", "conts", C::SourceNotEmpty},
                                {"conta_cump", "conta", C::SourceNotEmpty}});
    DocPicker locatie =
        linePicker("locatie_magazie", win::TfrmLocatie_magazie, {{"locatie_magazie", "locatie_magazie"}});
    // Some picks set more than the field they start from: the header's warehouse brings its
    // journal along, and either of the two transfer-account buttons fills both conts_doc and
    // conta_doc, which keeps the pair matched. The warehouse picked on a line sets the line's
    // magazie alone.
    s.pickers = {
        furn,
        headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}, {"jurnal", "jurnal"}}),
        headerPicker("jurnal", win::TfrmJurnal, {{"jurnal", "jurnal"}}),
        headerPicker("conts_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}),
        headerPicker("conta_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}),
        headerPicker("cod_obs", win::TfrmObs, {{"cod_obs", "cod_obs"}}),
        pl,
        art,
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
        linePicker("conts", win::TfrmConta, {{"conts", "conts"}, {"conta", "conta"}}),
        linePicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}),
        linePicker("detaliu_articol", win::TfrmDetaliu_articol, {{"detaliu_articol", "detaliu_articol"}}),
        locatie,
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}}),
        linePicker("magazie", win::TfrmMagazie, {{"magazie", "magazie"}}),
    };

    // stock: the database refuses what it must (consumed lots, closed periods,
    // a receipt reserved by a client order); the window checks what it can see
    s.stock.directCaption = QStringLiteral(" Operare Stoc");
    s.stock.offerCaption = QStringLiteral(" Operare Stoc cu Oferta");
    s.stock.cancelCaption = QStringLiteral(" Anulare Operare Stoc");
    // This check concerns generated notes: it needs an open doc_creare set with rows and a note
    // with lines. If the current line then has no row in nir_poz_doc_sursa_poz, the note is
    // refused. Notes typed by hand have no doc_creare rows and pass.
    s.stock.directRefusals = {{[](const TDocEditorWindow& w) {
                                   // generated from sources, but the current line has no source share
                                   const auto& n = static_cast<const TfrmNIR&>(w);
                                   const Dataset& cr = n.dsDoc_creare();
                                   if (!cr.isActive() || cr.isEmpty() || n.lines().isEmpty()) return false;
                                   // A note whose current source link is of kind RepServ passes
                                   // even without source shares on its line.
                                   if (cr.asString(QStringLiteral("tip_doc_sursa")) == QLatin1String("RepServ"))
                                       return false;
                                   const Dataset& sp = n.dsNIR_poz_doc_sursa_poz();
                                   // Just an open and empty set counts as a missing share. A
                                   // closed one says nothing about the line, so it doesn't lead to
                                   // a refusal.
                                   return sp.isActive() && sp.isEmpty();
                               },
                               QStringLiteral("NIR generat incorect! Reluati generarea !")}};
    s.stock.offerRefusals = {{[](const TDocEditorWindow& w) { return isSet(w, "data_anulare"); },
                              QStringLiteral("Document anulat, nu se opereaza in stoc")},
                             {[](const TDocEditorWindow& w) {
                                  // Trimmed first, so a warehouse made of blanks counts as
                                  // missing. offerWithNegativeLines later passes this field on as
                                  // the source warehouse.
                                  return w.header().asString(QStringLiteral("magazie_sursa")).trimmed().isEmpty();
                              },
                              QStringLiteral("Magazie necompletata, nu se opereaza in stoc")},
                             {[](const TDocEditorWindow& w) { return isSet(w, "data_stoc"); },
                              QStringLiteral("Document operat total in stoc")}};
    s.stock.cancelRefusals = {
        {[](const TDocEditorWindow& w) {
             // The reservation behind such a note was made from the client order, so it is undone
             // there and not by cancelling the stock operation here.
             return w.header().asString(QStringLiteral("tip_doc_baza")) == QLatin1String("Cmd_C");
         },
         QStringLiteral("Document creat prin rezervare stoc! Folositi anularea rezervarii din Comanda Client!")}};
    // The offer takes the note's own route, which raises an error unless at least one line has a
    // quantity below zero.
    s.stock.offer = [](TDocEditorWindow& w) { nir(w).offerWithNegativeLines(); };

    // The refusal is kept in the spec so that deleteAllReceiptLines and cancelGeneration can both
    // test it through docSpec(). A condition added to deleteLinesRefusals therefore applies to
    // both commands.
    const DocRefusal operated{[](const TDocEditorWindow& w) { return isSet(w, "data_stoc"); },
                              QStringLiteral("Anulati operarea NIR-ului si apoi lansati functia de stergere!")};
    s.deleteLinesCaption = QStringLiteral(" Stergere pozitii NIR");
    s.deleteLinesRefusals = {operated};

    s.commands = {
        guarded(" Cautare", [](TfrmNIR&) { form<TfrmNir_Cauta>().showForm(); }),
        guarded(" Asociere documente", [](TfrmNIR& w) { w.associateDocument(); }),
        unguarded(" Generare pozitii NIR", [](TfrmNIR& w) { w.generateLines(); }),
        // the same generation under its procedure's caption, kept hidden
        unguarded(" Generare pozitii NIR (proc)", [](TfrmNIR& w) { w.generateLines(); }),
        unguarded(" Stergere pozitii NIR", [](TfrmNIR& w) { w.deleteAllReceiptLines(); }),
        guarded(" Listare iesiri", [](TfrmNIR& w) { w.printExits(); }),
        unguarded(" Comisia de Receptie",
                  [](TfrmNIR& w) {
                      if (!w.hasDocument()) return;
                      if (w.header().isEditing()) w.saveHeader(); // the members go on the stored receipt
                      form<TfrmComisiaReceptie>().showOn(w.key());
                  }),
        unguarded(" Contare",
                  [](TfrmNIR& w) {
                      if (w.hasDocument()) form<TfrmContareNIR>().showOn(w.key(), &w.header());
                  }),
        guarded("Print", [](TfrmNIR& w) { w.printLocal(); }),
        unguarded(" NIR (WebService) ", [](TfrmNIR& w) { w.printWebService(); }),
        unguarded(" Validare PAD",
                  [](TfrmNIR& w) {
                      if (w.hasDocument()) form<TfrmValidareScaner_PAD>().showOn(w.key());
                  }),
        // the group "Scanare"
        {QStringLiteral("Incepe"), false, stockdoc::startScanning},
        {QStringLiteral("Scanari"), false, stockdoc::showScans},
        unguarded("Oferta Stoc Minus",
                  [](TfrmNIR& w) {
                      if (!w.hasDocument()) return;
                      auto& m = form<TfrmStocMinus>();
                      m.setReceipt(w.key(), w.header().asString(QStringLiteral("magazie_sursa")));
                      m.showModal();
                  }),
    };
    s.menuCaption = QStringLiteral(" Menu");
    s.menu = {
        guarded("Retail", [](TfrmNIR& w) { w.showLabels(win::TfrmNIRListareCod_bare, true); }),
        unguarded("Verificare retur posibil",
                  [](TfrmNIR& w) {
                      if (!w.hasDocument()) return;
                      auto& r = form<TfrmVerificariReturNir>();
                      r.setReceipt(w.key(), w.header().asString(QStringLiteral("partener")));
                      r.showForm();
                  }),
        unguarded("Generare Bon de Consum", [](TfrmNIR& w) { w.generateConsumptionVoucher(); }),
        unguarded("Generare Bon de Transfer", [](TfrmNIR& w) { w.generateTransferNotes(); }),
        unguarded("Generare Bon de Transfer in alta magazie", [](TfrmNIR& w) { w.generateTransferNote(); }),
        guarded("Transformare NIR in UM,cant si denumiri corespondente", [](TfrmNIR& w) { w.transformUnits(); }),
        guarded("Actualizare Pret Livrare in Nomenclator", [](TfrmNIR& w) { w.updateDeliveryPrices(); }),
        unguarded("Copiere NIR", [](TfrmNIR& w) { w.copyReceipt(false); }),
        unguarded("Copiere NIR Rosu", [](TfrmNIR& w) { w.copyReceipt(true); }),
        unguarded("Asociere Serial No – Import Excel", [](TfrmNIR& w) { w.serialImport(); }),
        unguarded("Asociere Serial No - Generare", [](TfrmNIR& w) { w.serialNumbers(); }),
        unguarded("NIR DocUlterioare",
                  [](TfrmNIR& w) {
                      if (w.hasDocument()) form<TfrmNIR_ScaderiUlterioare>().showOn(w.key());
                  }),
        unguarded("Listare etichete ZEBRA ", [](TfrmNIR& w) { w.showLabels(win::TfrmNirListEticheteCBare, false); }),
        unguarded("Listare coduri bare ZEBRA", [](TfrmNIR& w) { w.showLabels(win::TfrmNirListCoduriBare, false); }),
        unguarded("Scriptic Faptic",
                  [](TfrmNIR& w) {
                      if (!w.hasDocument()) return;
                      // Tested before the window is opened, because the comparison gets the bar
                      // code alone and not the document key; without a code there is nothing to
                      // look up.
                      if (w.header().isNull(QStringLiteral("cod_bare_doc")))
                          throw UserError(QStringLiteral("Documentul nu are cod bare"));
                      form<TfrmDocScripticFaptic>().showOnBarcode(
                          w.header().value(QStringLiteral("cod_bare_doc")).asDecimal().normalized().toString());
                  }),
        unguarded("Receptie Depozit Externalizat",
                  [](TfrmNIR& w) {
                      if (w.hasDocument()) form<TfrmReceptieDepozitExternalizat>().showOn(w.key());
                  }),
        guarded("Generare NIR dintr-un document sursa", [](TfrmNIR& w) { w.generateFromOneSource(); }),
        unguarded("Anulare generare NIR", [](TfrmNIR& w) { w.cancelGeneration(); }),
    };
    return s;
}

} // namespace

// Adds what a receipt has beyond the common editor: detail and print datasets, the line events
// behind the cost rescale, the article-code box, the date picker and four read-only grids. The
// base constructor gets the spec first, so header(), lines() and the command buttons exist when
// this body runs.
TfrmNIR::TfrmNIR(QWidget* parent)
    : TStockDocEditor(nirSpec(), {QStringLiteral(" NIR (WebService) "), false, &TfrmNIR::reportRunner()}, parent) {
    // The button is found by an object name that contains its caption. If the caption in nirSpec
    // changes, this name has to change with it, or the duplicate command becomes visible.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("cmd_Generare pozitii NIR (proc)"))) b->hide();
    Connection* c = header().connection();
    // Creates a dataset owned by the window whose query parameters come from the master columns
    // listed in key. Nothing is opened here; reopenDetails does that when the form is shown.
    auto detail = [&](const char* name, const QString& sql, Dataset* master, const QHash<QString, QString>& key) {
        auto* ds = new Dataset(c, sql, this);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setMaster(master, key, true); // follows the note and its current line
        return ds;
    };
    m_creare = detail("dsDoc_creare",
                      QStringLiteral("select * from doc_creare where data_doc = :data_doc and tip_doc = :tip_doc "
                                     "and nr_doc = :nr_doc order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa"),
                      &header(), headerKey());
    // The table and key used to write rows back, as associateDocument posts new links through this
    // dataset. The key joins receipt and source, so one receipt can hold a row for each of its
    // source documents.
    m_creare->setUpdateTable(QStringLiteral("doc_creare"),
                             {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                              QStringLiteral("data_doc_sursa"), QStringLiteral("tip_doc_sursa"),
                              QStringLiteral("nr_doc_sursa")});
    // A new link gets the receipt's half of its key here, so associateDocument sets just the
    // source columns. Without a current receipt the insert is abandoned quietly, since the link
    // would belong to no note.
    m_creare->onNewRecord += [this](Dataset& d) {
        if (!hasDocument()) throw AbortSilently();
        const DocumentKey k = key();
        d.setValue(QStringLiteral("data_doc"), k.dataDoc);
        d.setValue(QStringLiteral("tip_doc"), k.tipDoc);
        d.setValue(QStringLiteral("nr_doc"), k.nrDoc);
    };
    // Shared by the three line-level queries below; its four parameters are the names listed in
    // lineKey.
    const QString lineWhere =
        QStringLiteral(" where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc and scv = :scv");
    m_sursaPoz = detail("dsNIR_poz_doc_sursa_poz",
                        QStringLiteral("select * from nir_poz_doc_sursa_poz") + lineWhere +
                            QStringLiteral(" order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa, scv_sursa"),
                        &lines(), lineKey());
    m_alteChelt = detail("dsNIR_poz_alte_chelt",
                         QStringLiteral("select * from nir_poz_alte_chelt") + lineWhere +
                             QStringLiteral(" order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa"),
                         &lines(), lineKey());
    m_impTaxa =
        detail("dsNIR_poz_imp_taxa",
               QStringLiteral("select * from nir_poz_imp_taxa") + lineWhere + QStringLiteral(" order by imp_taxa"),
               &lines(), lineKey());
    // The left join keeps the document's own row when it has no dvi_chelt rows: the weight flag is
    // still there and the cost columns are null. With several taxes the document columns repeat on
    // each row.
    m_dvi = detail("dsDVI_chelt", QStringLiteral(R"(
select d.data_doc, d.tip_doc, d.nr_doc, c.val_baza_impozitare_dvi, d.da_nu_repartiz_transp_greutate, c.imp_taxa, c.valoare
  from doc d
  left join dvi_chelt c on (c.data_doc, c.tip_doc, c.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc
 order by c.imp_taxa)"),
                   &header(), headerKey());

    // printing
    m_pozList = printSet("dsDoc_poz_list", QStringLiteral(R"(
select p.*, a.cod_art, a.cod_bare, a.nr_timbre_pe_serie,
       (coalesce(p.cant, 0) * coalesce(p.pret, 0))::numeric(18,2) as valoare,
       (coalesce(p.cant, 0) * coalesce(p.pret_mon, a.pret_amanunt, 0))::numeric(18,2) as valoare_vanzare,
       (coalesce(p.cant, 0) * coalesce(r.pret_amanunt, 0))::numeric(18,2) as valoare_cu_tva,
       (coalesce(p.cant, 0) * coalesce(p.pret, 0) * coalesce(p.proc_tva, 0) / 100)::numeric(18,2) as valoare_tva,
       coalesce(p.pret_mon, a.pret_amanunt) as pret_vanzare, r.pret_amanunt,
       p.cant * coalesce(a.nr_timbre_pe_serie, 1) as nr_bucati, p.cant as cant_fara_zecimale,
       concat_ws(' ', 'Lot:' || p.lot, 'DataExpirare:' || to_char(p.data_expirare, 'DD.MM.YYYY'),
                 'Buletin analiza:' || p.inf_aq) as inf_sorintexa
  from doc_poz p
  left join articol a on a.articol = p.articol
  -- the retail price of the note's stamp year, the article's when the year has none
  cross join lateral (select o_pret_amanunt_filatelic(p.articol, p.data_doc) as pret_amanunt) r
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
 order by p.scv)"));
    m_obs = printSet("dsObs", AppService::sqlPrintRemark());
    // At most three members are printed, in scv order. The warehouse keeper is filled in on the
    // row with scv 1 and is null on the others, so it appears once.
    m_comisie = printSet("dsComisiaReceptie", QStringLiteral(R"(
select c.data_doc, c.tip_doc, c.nr_doc, c.scv, c.nume_persoana,
       case when c.scv = 1 then m.gestionar end as gestionar
  from doc_comisie_receptie c
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (c.data_doc, c.tip_doc, c.nr_doc)
  left join magazie m on m.magazie = d.magazie_sursa
 where c.data_doc = :data_doc and c.tip_doc = :tip_doc and c.nr_doc = :nr_doc
 order by c.scv limit 3)"));
    // The same first three members joined into one text. The limit sits in the inner query because
    // string_agg returns a single row, and a limit outside it would let the whole commission
    // through.
    m_comisieText = printSet("dsComisiaText", QStringLiteral(R"(
select string_agg(c.nume_persoana, ', ' order by c.scv) as membri
  from (select * from doc_comisie_receptie
         where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv limit 3) c)"));
    m_denMag = printSet("dsDen_Mag", QStringLiteral("select den_magazie from magazie where magazie = :magazie"));
    m_eu = printSet("dsEu", QStringLiteral("select * from eu"));
    // In doc_poz_stoc the _i columns name the document that brought the stock in and the _e
    // columns the one that took it out. The query starts from this receipt as entry and shows the
    // exit documents with partner and article. Rows in which the receipt is its own exit are left
    // out.
    m_pozStoc = printSet("dsDoc_poz_stoc", QStringLiteral(R"(
select s.*, d.partener, p.articol, p.um
  from doc_poz_stoc s
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e)
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc, p.scv) = (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
 where s.data_doc_i = :pdata_nir and s.tip_doc_i = 'NIR' and s.nr_doc_i = :pnr_nir
   and (s.data_doc_e, s.tip_doc_e, s.nr_doc_e) <> (s.data_doc_i, s.tip_doc_i, s.nr_doc_i)
 order by s.scv_i, s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)"));
    m_adaos = printSet("dsview_nir_adaos_comercial", QStringLiteral("select * from view_nir_adaos_comercial where data_doc = :data_doc "
                                         "and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv"));

    // the rescale of the cost shares: the quantity before the edit, and the
    // database's rescale after the save
    lines().onNewRecord += [this](Dataset&) { m_cantVeche = Value(); };
    // Keeps the quantity as it was before the edit, for rescaleAfterPost to compare with. A new
    // line sets it to null instead, which means there is nothing to rescale from. Edits begun
    // while a rescale is running don't overwrite it.
    lines().beforeEdit += [this](Dataset& l) {
        if (!m_rescaling) m_cantVeche = l.value(QStringLiteral("cant"));
    };
    lines().afterPost += [this](Dataset&) { rescaleAfterPost(); };

    // the widgets of a receipt: the article-code box, the cost shares of the
    // current line and the associated documents below the lines
    auto* codBox = new QHBoxLayout;
    codBox->addWidget(new QLabel(QStringLiteral("Cod articol"), this));
    m_codArt = new QLineEdit(this);
    m_codArt->setObjectName(QStringLiteral("edCod_art"));
    codBox->addWidget(m_codArt, 1);
    // the date picker: its date becomes the note's date
    m_datePicker = new QDateEdit(this);
    m_datePicker->setObjectName(QStringLiteral("dtpData"));
    m_datePicker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datePicker->setCalendarPopup(true);
    codBox->addWidget(m_datePicker);
    // A picked date puts the header into edit if needed but doesn't save it, so the change waits
    // for the header's own save. data_doc is part of the document key. With a closed header, or an
    // empty list and no new note being entered, the pick has no effect.
    connect(m_datePicker, &QDateEdit::userDateChanged, this, [this](const QDate& d) {
        runGuarded([this, d] {
            if (!header().isActive()) return;
            if (!header().isEditing()) {
                if (header().isEmpty()) return;
                header().edit();
            }
            header().setValue(QStringLiteral("data_doc"), d);
        });
    });
    // Inserted before the last item the column has at this moment: with 4 items the row goes in at
    // index 3 and the last one moves to 4. The detail grids are added later, at the very end.
    mainColumn()->insertLayout(mainColumn()->count() - 1, codBox);
    connect(m_codArt, &QLineEdit::editingFinished, this, [this] {
        const QString code = m_codArt->text();
        runGuarded([this, code] { articleCode(code); });
    });
    connect(m_codArt, &QLineEdit::returnPressed, this, [this] { linesGrid().setFocus(); });

    auto* details = new QHBoxLayout;
    // Makes one captioned grid under the lines for a detail dataset. The grids are read-only and
    // have movement buttons alone, because cost shares and links are changed by the commands and
    // the database.
    auto addList = [&](const QString& caption, Dataset* ds, const QStringList& cols, const char* object) {
        auto* box = new QGroupBox(caption, this);
        auto* v = new QVBoxLayout(box);
        auto* g = new grid::GridWidget(box);
        g->setObjectName(QString::fromLatin1(object));
        // With false the columns are the ones added below from cols; the windows that pass true
        // add none themselves.
        g->setDataset(ds, false);
        for (const QString& f : cols) {
            grid::GridColumn& col = g->grid().addColumn(f, f);
            if (f == QLatin1String("valoare") || f == QLatin1String("val_mon"))
                col.displayFormat = QStringLiteral("##,###.##");
        }
        // The columns went straight into the grid model, so the view is told about them here,
        // once, after the last one.
        emit g->grid().columnsChanged();
        g->setReadOnly(true);
        g->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
        v->addWidget(g);
        details->addWidget(box);
    };
    addList(QStringLiteral("Valoare marfa"), m_sursaPoz,
            {"scv", "data_doc_sursa", "tip_doc_sursa", "nr_doc_sursa", "scv_sursa", "valoare", "val_mon"},
            "gridSursaPoz");
    addList(QStringLiteral("Valoare Servicii  in marfa"), m_alteChelt,
            {"scv", "data_doc_sursa", "tip_doc_sursa", "nr_doc_sursa", "valoare", "val_mon"}, "gridAlteChelt");
    addList(QStringLiteral("Taxe si comisioane vamale in marfa"), m_impTaxa, {"scv", "imp_taxa", "valoare"},
            "gridImpTaxa");
    addList(QStringLiteral("Documente Asociate"), m_creare, {"data_doc_sursa", "tip_doc_sursa", "nr_doc_sursa"},
            "gridDoc_creare");
    mainColumn()->addLayout(details);

    // the serial numbers' window follows the current line
    lines().afterScroll += [this](Dataset&) {
        // existingForm is used so that scrolling doesn't create the serial-number window. While a
        // line is being edited, serialLineOf gives an unset line, and the window receives that.
        if (auto* s = existingForm<TfrmSerial_Nr>(); s && s->isVisible()) s->setLine(serialLineOf(*this));
    };
}

// Needed when the form opens and after a generation or deletion, since the database changes these
// rows without going through the datasets.
void TfrmNIR::reopenDetails() {
    for (Dataset* d : {m_creare, m_sursaPoz, m_alteChelt, m_impTaxa, m_dvi}) refreshOrOpen(*d);
}

// The guard is asked before anything is re-read; if it refuses, header, lines and details stay as
// they are on screen.
void TfrmNIR::rereadDocument() {
    if (!hasDocument() || !guard()) return;
    refreshHeader();
    lines().refresh();
    reopenDetails();
}

// The base class runs first because the details take their keys from the header and from the
// current line.
void TfrmNIR::FormShow() {
    TStockDocEditor::FormShow(); // the report-service templates too
    reopenDetails();
    const QSignalBlocker quiet(m_datePicker); // setting it is not the operator's change
    m_datePicker->setDate(QDate::currentDate());
}

void TfrmNIR::FormClose() {
    // Closes the search window if there is one; existingForm avoids creating it just to close it.
    if (auto* c = existingForm<TfrmNir_Cauta>()) c->close();
    for (Dataset* d : {m_creare, m_sursaPoz, m_alteChelt, m_impTaxa, m_dvi}) d->close();
    TDocEditorWindow::FormClose();
}

// ----------------------------------------------------------------- lines

void TfrmNIR::rescaleAfterPost() {
    // A save caused by the rescale itself must not start another one.
    if (m_rescaling) return;
    const Value veche = m_cantVeche;
    const Value noua = lines().value(QStringLiteral("cant"));
    // The saved quantity becomes the next starting point, so a second save of the same line is
    // compared with this one and not with the first.
    m_cantVeche = noua;
    // A change from 10 to 12 goes on to the rescale. A new line, an old quantity of 0, a cleared
    // quantity, or 10 saved again as 10 stops here: there is no change, or no ratio by which
    // shares could be scaled.
    if (veche.isNull() || veche.asDecimal().isZero() || noua.isNull() || veche.asDecimal() == noua.asDecimal()) return;
    m_rescaling = true;
    // Resets the flag on every way out: the normal end, the return after a DbError and any other
    // exception. If it stayed set, later quantity changes would no longer be rescaled.
    struct Clear {
        bool& f;
        ~Clear() { f = false; }
    } clearAtEnd{m_rescaling};
    try {
        ReceiptService(conn()).rescaleLine({lines().value(QStringLiteral("data_doc")).asDate(),
                                            lines().asString(QStringLiteral("tip_doc")),
                                            lines().asString(QStringLiteral("nr_doc"))},
                                           lines().value(QStringLiteral("scv")), veche, noua);
    } catch (const DbError&) {
        dialogs().message(QStringLiteral("nu s-a putut modifica detaliul si pretul!"), MessageKind::Error);
        return;
    }
    // The database changes the line's price along with its shares, so the lines are re-read as
    // well as the three share sets.
    lines().refresh();
    for (Dataset* d : {m_sursaPoz, m_alteChelt, m_impTaxa}) refreshOrOpen(*d);
}

// Fills a line from a typed article code: the code is trimmed, looked up, and the article's values
// are copied to the line. The line is left in edit, so quantity and the rest can be completed
// before it is saved.
void TfrmNIR::articleCode(const QString& code) {
    const QString cod = code.trimmed();
    if (cod.isEmpty()) return;
    BusyCursor busy;
    const std::optional<ReceiptService::ArticleByCode> a = ReceiptService(conn()).articleByCode(cod);
    // A line already being edited is reused and its article replaced; otherwise a new one is
    // started, after the look-up has succeeded without an error.
    if (!lines().isEditing()) newLine();
    if (!a) return; // an unknown code leaves the new line for the operator
    try {
        // The pointers refer to the values inside a, which lives until the method ends. Null
        // values are skipped, so an article without a VAT rate, for instance, leaves the line's
        // proc_tva as it was.
        const QList<QPair<QString, const Value*>> copy = {{"articol", &a->articol},  {"pret", &a->pretIntrareLei},
                                                          {"proc_tva", &a->procTva}, {"um", &a->um},
                                                          {"conts", &a->contsCump},  {"conta", &a->contaCump}};
        for (const auto& [to, v] : copy)
            if (!v->isNull()) lines().setValue(to, *v);
    } catch (const std::exception&) {
        // A value the line doesn't accept drops the pending line as a whole, so no half-filled
        // line stays behind.
        lines().cancel();
        dialogs().message(QStringLiteral("Cod incorect!"));
    }
}

// Removes the lines through the editor and then the source links through the service. Unlike
// cancelGeneration it doesn't ask for links, so it also serves notes typed by hand. An operated
// note is refused.
void TfrmNIR::deleteAllReceiptLines() {
    if (!guard() || !hasDocument()) return;
    if (refused(docSpec().deleteLinesRefusals)) return;
    BusyCursor busy;
    // the cost shares go with their lines; the associations after them
    deleteAllLines();
    ReceiptService(conn()).deleteSources(key());
    reopenDetails();
}

// ----------------------------------------------------------------- sources

void TfrmNIR::associateDocument() {
    if (!hasDocument()) return;
    // Links are accepted while the note has no lines. The lines are generated from the links, so a
    // source added afterwards would have no part in them.
    if (!lines().isEmpty()) {
        dialogs().message(QStringLiteral("Aveti deja pozitii pe NIR !"));
        return;
    }
    const std::optional<DocumentKey> src =
        form<TfrmAsociere_Doc>().chooseFor(key().dataDoc, header().value(QStringLiteral("partener")));
    // Empty when the dialog was cancelled or no document was listed.
    if (!src) return;
    if (!m_creare->isActive()) m_creare->open();
    // The append runs the onNewRecord handler, which fills in the receipt's key; the source key
    // follows here.
    m_creare->append();
    m_creare->setValue(QStringLiteral("data_doc_sursa"), src->dataDoc);
    m_creare->setValue(QStringLiteral("tip_doc_sursa"), src->tipDoc);
    m_creare->setValue(QStringLiteral("nr_doc_sursa"), src->nrDoc);
    try {
        m_creare->post();
    } catch (const DbError& e) {
        // Drops the row that couldn't be saved, so the dataset leaves its edit state and the grid
        // shows stored links again.
        m_creare->cancel();
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// Builds the note's lines from the documents linked in doc_creare. The service answers whether it
// did; on false nothing is re-read. A database error is shown as it came, followed by a message
// that no lines were generated, and the method ends there.
void TfrmNIR::generateLines() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    bool ok = false;
    {
        BusyCursor busy;
        try {
            ok = ReceiptService(conn()).generateFromSources(k, profile().gEmitent);
        } catch (const DbError& e) {
            dialogs().message(e.message(), MessageKind::Error);
            dialogs().message(QStringLiteral("Nu s-au generat pozitii NIR din doc_creare!"));
            return;
        }
    }
    if (ok) {
        // The header is re-read along with the lines and their details, because the generation
        // takes place in the database, outside these datasets.
        refreshHeader();
        lines().refresh();
        reopenDetails();
    }
}

// The short way to a generated note: one source is picked, and a single service call does the
// generation. The note must have neither links nor lines; existing links have to be removed with
// cancelGeneration first. A database error is not caught here and goes to the caller.
void TfrmNIR::generateFromOneSource() {
    if (!hasDocument()) return;
    if (!m_creare->isActive()) m_creare->open();
    if (!m_creare->isEmpty()) {
        dialogs().message(QStringLiteral("Anulati Generarea NIR-ului"));
        return;
    }
    if (!lines().isEmpty()) {
        dialogs().message(QStringLiteral("Documentul are deja pozitii !!! "));
        return;
    }
    // The dialog gets the note's partner, by which it limits the list for invoices and delivery
    // notes.
    const std::optional<DocumentKey> src =
        form<TfrmDoc_sursaS>().chooseFor(header().asString(QStringLiteral("partener")));
    if (!src) return;
    const DocumentKey k = key();
    {
        BusyCursor busy;
        ReceiptService(conn()).generateFromOneSource(k, *src);
    }
    refreshHeader();
    lines().refresh();
    reopenDetails();
}

// Undoes a generation. It needs rows in doc_creare, so a note whose lines were typed by hand is
// left untouched, and it is refused once the note is operated in stock.
void TfrmNIR::cancelGeneration() {
    if (!guard() || !hasDocument()) return;
    if (!m_creare->isActive()) m_creare->open();
    if (m_creare->isEmpty()) {
        dialogs().message(QStringLiteral("Pozitiile acestui NIR nu au fost create prin generare"));
        return;
    }
    if (refused(docSpec().deleteLinesRefusals)) return;
    // the lines (and their cost shares) first: the links go when nothing of their sources is left
    ReceiptService svc(conn());
    // These deletions run in the database and bypass the open datasets, which is why links, lines
    // and details are re-read afterwards.
    svc.deleteLines(key());
    svc.deleteSources(key());
    m_creare->refresh();
    lines().refresh();
    reopenDetails();
}

// ----------------------------------------------------------------- serial numbers and labels

namespace {
// Describes the current line for the serial-number windows. Without a document, without lines or
// during an edit it returns an unset SerialLine, which serialNumbers and serialImport test with
// isSet. The edit case matters because an unsaved line may not have its final key or quantity.
SerialLine serialLineOf(TfrmNIR& w) {
    SerialLine l;
    if (!w.hasDocument() || w.lines().isEmpty() || w.lines().isEditing()) return l;
    const DocumentKey k = w.key();
    const Dataset& p = w.lines();
    l.dataDoc = k.dataDoc;
    l.tipDoc = k.tipDoc;
    l.nrDoc = k.nrDoc;
    l.scv = p.asInt(QStringLiteral("scv"));
    l.articol = p.asString(QStringLiteral("articol"));
    l.um = p.asString(QStringLiteral("um"));
    // A line without a quantity is passed on as 0, so the receiving window gets a number in either
    // case.
    l.cant = p.isNull(QStringLiteral("cant")) ? Decimal(0) : p.asDecimal(QStringLiteral("cant"));
    return l;
}
} // namespace

// Opens the serial-number window on the current line. From then on the lines' afterScroll handler
// moves it along with the grid for as long as it is visible.
void TfrmNIR::serialNumbers() {
    const SerialLine l = serialLineOf(*this);
    if (!l.isSet()) return;
    BusyCursor busy;
    auto& s = form<TfrmSerial_Nr>();
    s.setLine(l);
    s.showForm();
}

// This window gets its line once, here; the scroll handler doesn't update it, so moving through
// the grid leaves the import on the line it was opened for.
void TfrmNIR::serialImport() {
    const SerialLine l = serialLineOf(*this);
    if (!l.isSet()) return;
    auto& s = form<TfrmImportSerialNr>();
    s.setLine(l);
    s.showForm();
}

// Opens one of the label windows for the current note. The key decides which window, and the
// window's base class decides how it is given the receipt.
void TfrmNIR::showLabels(AnyWindowKey list, bool modal) {
    if (!hasDocument()) return;
    const QString workPoint = header().asString(QStringLiteral("eu_punct_lucru"));
    Form& target = windowOf(list);
    // The Zebra lists take receipt and work point in one call that also shows them, so modal has
    // no effect on them. The other label lists are set first and then shown in the way asked for.
    if (auto* zebra = dynamic_cast<TNirZebraList*>(&target)) {
        zebra->showOn(key(), workPoint);
        return;
    }
    auto* w = dynamic_cast<TNirLabelList*>(&target);
    // A window of neither base class is ignored.
    if (!w) return;
    w->setReceipt(key(), workPoint);
    if (modal)
        w->showModal();
    else
        w->showForm();
}

// ----------------------------------------------------------------- stock and generated documents

void TfrmNIR::offerWithNegativeLines() {
    Dataset& l = lines();
    // Stops on the first line with a quantity below zero and leaves it as the current line. With
    // quantities 5, -2, 3 it stops on the second; with 5, 3 it runs to the end and the error below
    // is raised. Lines without a quantity are passed over.
    for (l.first(); !l.eof() && !l.isEmpty(); l.next())
        if (!l.isNull(QStringLiteral("cant")) && l.asDecimal(QStringLiteral("cant")).sign() < 0) break;
    if (l.isEmpty() || l.eof()) {
        throw UserError(QStringLiteral(
            "Operarea in stoc cu oferta se aplica numai in cazul NIR-urilor cu cel putin o cantitate negativa"));
    }
    const DocumentKey k = key();
    // The offer window calls back when it is done, and the QPointer covers the case that the
    // editor has been destroyed by then. The refresh brings in the header as the stock operation
    // left it.
    form<TfrmOfertaStocFIFO>().offerDocument(
        {k, header().asString(QStringLiteral("magazie_sursa")), header().asString(QStringLiteral("magazie_dest"))},
        false, docSpec().name, [w = QPointer<TfrmNIR>(this)] {
            if (w) w->refreshHeader();
        });
}

namespace {
// Saves a pending header and checks that the note is operated and has lines.
bool operatedWithLines(TfrmNIR& w) {
    // The header is saved before it is tested, so that the key and data_stoc read below belong to
    // the stored note. All three generators of vouchers and transfers start here.
    if (w.header().isEditing()) w.saveHeader();
    if (!w.hasDocument()) return false;
    if (w.header().isNull(QStringLiteral("data_stoc"))) {
        dialogs().message(QStringLiteral("NIR-ul neoperat in stoc!"));
        return false;
    }
    if (w.lines().isEmpty()) {
        dialogs().message(QStringLiteral("NIR-ul nu are pozitii!"));
        return false;
    }
    return true;
}

// The number proposed for a new document. The dialogs show it in an editable box, and the number
// finally used is read back from there.
QString nextNumber(Connection& c, const QString& tip, const QString& emitent, const Value& mag, const QDate& d) {
    return ReceiptService(c).nextNumber(tip, emitent, mag, d);
}
} // namespace

// Issues a consumption voucher from an operated note. The dialog starts with a proposed BC number
// and empty order and place; the warehouse and work point are taken from the receipt and can't be
// changed there. Errors from the service leave the method before the success message.
void TfrmNIR::generateConsumptionVoucher() {
    if (!operatedWithLines(*this)) return;
    const DocumentKey k = key();
    const Value mag = header().value(QStringLiteral("magazie_sursa"));
    auto& d = form<TfrmEmitBCNIR>();
    d.nrDoc->setText(nextNumber(conn(), QStringLiteral("BC"), profile().gEmitent, mag, k.dataDoc));
    // Emptied on each run, so an order or place typed for one receipt isn't carried over to the
    // next.
    d.comInt->clear();
    d.loc->clear();
    if (d.showModal() != QDialog::Accepted) return;
    // Trims a box and turns blank text into null, so an order left empty is stored as missing and
    // not as an empty text.
    auto text = [](QLineEdit* e) { return e->text().trimmed().isEmpty() ? Value() : Value(e->text().trimmed()); };
    BusyCursor busy;
    ReceiptService(conn()).generateConsumptionVoucher({{k.dataDoc, kTipNir, k.nrDoc},
                                                       text(d.nrDoc),
                                                       mag,
                                                       text(d.comInt),
                                                       text(d.loc),
                                                       header().value(QStringLiteral("eu_punct_lucru")),
                                                       profile().gEmitent});
    dialogs().message(QStringLiteral("Bonul de Consum s-a generat si operat in stoc "));
}

void TfrmNIR::generateTransferNotes() {
    if (!operatedWithLines(*this)) return;
    // Staged through the PgConn role, the one TfrmEmitBtMag uses to read temp_NIR_BT. With another
    // connection here the dialog might not see the staged rows.
    ReceiptService(*roleConnection(ConnectionRole::PgConn)).stageTransferNotes(key());
    form<TfrmEmitBtMag>().showModal();
}

// Issues one transfer note to a warehouse chosen in the dialog. prepare hands over the receipt,
// its warehouse, work point and issuer; the document is created by generate, after the dialog was
// accepted, so cancelling leaves the database unchanged.
void TfrmNIR::generateTransferNote() {
    if (!operatedWithLines(*this)) return;
    auto& d = form<TfrmEmitBT>();
    d.prepare(conn(), key(), header().value(QStringLiteral("magazie_sursa")),
              header().value(QStringLiteral("eu_punct_lucru")), profile().gEmitent);
    if (d.showModal() != QDialog::Accepted) return;
    const QString nr = d.generate();
    dialogs().message(QStringLiteral("Bonul de Transfer %1 s-a generat si operat in stoc").arg(nr));
}

// Copies the note under a new number and date; red is passed to the service to ask for the red
// copy. The proposed number is worked out for the original's date, and the dialog lets the
// operator change both.
void TfrmNIR::copyReceipt(bool red) {
    if (header().isEditing()) saveHeader();
    if (!hasDocument()) return;
    if (lines().isEmpty()) {
        dialogs().message(QStringLiteral("NIR-ul nu are pozitii!"));
        return;
    }
    const DocumentKey k = key();
    auto& d = form<TfrmCopiereNIR>();
    d.nrDoc->setText(
        nextNumber(conn(), kTipNir, profile().gEmitent, header().value(QStringLiteral("magazie_sursa")), k.dataDoc));
    d.dataDoc->setDate(k.dataDoc);
    if (d.showModal() != QDialog::Accepted) return;
    const QString nr = d.nrDoc->text().trimmed();
    const QDate data = d.dataDoc->date();
    // An error is held back until the list has been re-read and positioned, then passed on
    // unchanged. Throwing at once would skip that step.
    std::exception_ptr failure;
    {
        BusyCursor busy;
        try {
            ReceiptService(conn()).copyReceipt({data, kTipNir, nr}, {k.dataDoc, kTipNir, k.nrDoc}, profile().gEmitent,
                                               header().value(QStringLiteral("eu_punct_lucru")), red);
            dialogs().message(QStringLiteral("S-a copiat NIR-ul ") + nr);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // the list re-read and on the copy, also when the copy failed
    refreshHeader();
    // The copy is looked up by the number and date from the dialog, not by the original's key.
    openDocument({data, kTipNir, nr});
    if (failure) std::rethrow_exception(failure);
}

// Converts the lines to their corresponding units, quantities and names. It is allowed while the
// note is not operated in stock, the reverse of updateDeliveryPrices, because operated quantities
// are already in the stock records.
void TfrmNIR::transformUnits() {
    if (!hasDocument()) return;
    if (!header().isNull(QStringLiteral("data_stoc"))) {
        headerPanel()->setFocus();
        dialogs().message(QStringLiteral("Anulati operarea in stoc"));
        return;
    }
    BusyCursor busy;
    ReceiptService(conn()).transformUnits(key());
    lines().refresh();
}

void TfrmNIR::updateDeliveryPrices() {
    if (!hasDocument()) return;
    // The prices reach the article list just from a note that has been operated; data_stoc is the
    // sign of that.
    if (header().isNull(QStringLiteral("data_stoc"))) {
        headerPanel()->setFocus();
        dialogs().message(QStringLiteral("Operati in stoc NIR-ul"));
        return;
    }
    {
        BusyCursor busy;
        ReceiptService(conn()).updateDeliveryPrices(key());
    }
    dialogs().message(QStringLiteral("S-au actualizat preturile de vinzare in nomenclator"));
}

// ----------------------------------------------------------------- printing


void TfrmNIR::ensureCommission() {
    // Makes sure the note has a reception commission before it is printed. Members already stored
    // are kept; when there are none, the latest commission of the same warehouse is copied to this
    // note, so a print can add rows to the database.
    if (!hasDocument()) return;
    const DocumentKey k = key();
    bindDocumentKey(*m_comisie, k);
    reopen(*m_comisie);
    if (!m_comisie->isEmpty()) return;
    // the members of the latest commission of the same warehouse
    ReceiptService(conn()).copyLatestCommission(k, header().value(QStringLiteral("magazie_sursa")));
    // Opened again because the copy was made in the database after the first, empty read.
    reopen(*m_comisie);
}

// Prints a given receipt with the NirNormal template, without asking for one. The result is false
// when the receipt can't be opened; the listing date is stamped as in an ordinary print.
bool TfrmNIR::printDocumentLocal(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc) {
    if (!openDocument(DocumentKey{dataDoc, tipDoc, nrDoc})) return false;
    printLocal(QStringLiteral("NirNormal"));
    return true;
}

bool TfrmNIR::printLinkedReceipt(const DocumentKey& receipt, const QDate& period) {
    // the receipt as saved now (its kind chooses the report), and still the
    // current one after the re-read
    if (!openDocument(receipt)) return false;
    refreshHeader();
    if (!openDocument(receipt)) return false;
    // No template is forced and the listing date isn't stamped; the caller's period is passed on
    // for the markup report.
    printReport({}, false, period);
    return true;
}

// The ordinary print: it stamps the listing date and gives no period, so a markup report covers
// the note's own date.
void TfrmNIR::printLocal(const QString& forced) { printReport(forced, true, {}); }

// Collects the data of a receipt report and picks the template. A forced name wins; otherwise a
// note without tip_doc_fel gets one of the NIR templates, and a note with any kind gets the markup
// report. The common sets are opened first, and each branch opens just the line set it needs.
void TfrmNIR::printReport(const QString& forced, bool stamp, const QDate& period) {
    if (!hasDocument()) return;
    BusyCursor busy;
    // Declared before the sets are opened, so they are closed on an error too. m_creare is left
    // out on purpose: it also feeds the grid of associated documents and has to stay open.
    const CloseAtEnd closeAtEnd({m_obs, m_pozList, m_comisie, m_comisieText, m_denMag, m_adaos});
    // Stamped while data_listare is still null, so a reprint keeps the date of the first listing.
    // It comes before the sets are read, so the report shows the stamped header.
    if (stamp && hasDocument() && header().isNull(QStringLiteral("data_listare"))) stampListing(QDate::currentDate());
    const DocumentKey k = key();
    reopen(*m_eu);
    refreshOrOpen(*m_creare);
    m_obs->setParam(QStringLiteral("cod_obs"), header().value(QStringLiteral("cod_obs")));
    m_obs->setParam(QStringLiteral("tip_doc"), kTipNir);
    reopen(*m_obs);
    // Leaves m_comisie open for this note; it has to run before the member text is read, because
    // it may have just added the members.
    ensureCommission();
    bindDocumentKey(*m_comisieText, k);
    reopen(*m_comisieText);
    m_denMag->setParam(QStringLiteral("magazie"), header().value(QStringLiteral("magazie_sursa")));
    reopen(*m_denMag);
    report::ReportData data;
    // The header and RvDSCDoc_poz are the editor's live datasets, while RvDSCDoc_poz_list is the
    // separate query with computed amounts. The names are those the report templates look for, so
    // they can't be changed here alone.
    data.bind(QStringLiteral("RvDSCDoc"), &header())
        .bind(QStringLiteral("RvDSCDoc_poz"), &lines())
        .bind(QStringLiteral("RvDSCDoc_poz_list"), m_pozList)
        .bind(QStringLiteral("RvDSCdoc_creare"), m_creare)
        .bind(QStringLiteral("RvDSCObs"), m_obs)
        .bind(QStringLiteral("RvDSCComisiaReceptie"), m_comisie)
        .bind(QStringLiteral("RvDSCComisiaText"), m_comisieText)
        .bind(QStringLiteral("RvDScEu"), m_eu)
        .bind(QStringLiteral("RvDSCview_nir_adaos_comercial"), m_adaos)
        .param(QStringLiteral("Pden_mag"),
               m_denMag->isEmpty() ? Value() : m_denMag->value(QStringLiteral("den_magazie")));
    if (!forced.isEmpty()) {
        bindDocumentKey(*m_pozList, k);
        reopen(*m_pozList);
        runReport(QStringLiteral("RvNir"), forced, data);
    } else if (header().isNull(QStringLiteral("tip_doc_fel"))) {
        bindDocumentKey(*m_pozList, k);
        reopen(*m_pozList);
        // the kind's templates: none -> "NirNormal", one -> that one, more -> the operator's choice
        const AlegereTipizat t = TfrmAlegeTipizat::alege(kTipNir, false, false);
        QString name;
        if (t.randuri == 0)
            name = QStringLiteral("NirNormal");
        else if (t.ales)
            name = t.ales->raport;
        // The name stays empty when several templates exist and the operator chose none; then
        // nothing is printed.
        if (!name.isEmpty()) runReport(QStringLiteral("RvNir"), name, data);
    } else {
        bindDocumentKey(*m_adaos, k);
        // Without a valid period the note's date serves as both ends, a range of one day. The
        // period is written to the database before the view is opened, so that the view is read
        // with it in place.
        const QDate p = period.isValid() ? period : k.dataDoc;
        AppService::writeQueryPeriod(conn(), p, p);
        reopen(*m_adaos);
        runReport(QStringLiteral("RvNir"), QStringLiteral("NirAdaosComercial"), data);
    }
}

// Lists the documents that took stock from this receipt. The note isn't stamped as listed, and
// with no exits a message replaces the empty report.
void TfrmNIR::printExits() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    reopen(*m_eu);
    m_pozStoc->setParam(QStringLiteral("pdata_nir"), k.dataDoc);
    m_pozStoc->setParam(QStringLiteral("pnr_nir"), k.nrDoc);
    reopen(*m_pozStoc);
    const CloseAtEnd closeAtEnd({m_pozStoc});
    if (m_pozStoc->isEmpty()) {
        dialogs().message(QStringLiteral("Nu sunt iesiri asociate acestui nir!"));
        return;
    }
    report::ReportData data;
    data.bind(QStringLiteral("RVdsDoc_poz_stoc"), m_pozStoc)
        .bind(QStringLiteral("RvDScEu"), m_eu)
        .bind(QStringLiteral("RvDSCDoc"), &header());
    runReport(QStringLiteral("RvIesiri"), QStringLiteral("Iesiri_Nir"), data);
}

// ----------------------------------------------------------------- search

static DocSearchSpec nirSearchSpec() {
    DocSearchSpec s;
    s.name = QStringLiteral("frmNir_Cauta");
    // A function and not a reference, so the editor is looked up when the search needs it and not
    // while the specification is being built.
    s.editor = []() -> TDocEditorWindow& { return form<TfrmNIR>(); };
    s.gridName = QStringLiteral("gridNir");
    s.hiddenColumns = {QStringLiteral("data_anulare")};
    s.filterFields = {QStringLiteral("nr_doc"), QStringLiteral("data_doc"), QStringLiteral("partener"),
                      QStringLiteral("magazie_sursa"), QString()};
    s.readOnShow = false; // no current note until the first search
    s.exportOpen = true;
    s.exportImportStyles = true;
    return s;
}

TfrmNir_Cauta::TfrmNir_Cauta() : TDocSearchWindow(nirSearchSpec()) { setWindowTitle(QStringLiteral("Cautare NIR")); }

// ----------------------------------------------------------------- association

TfrmAsociere_Doc::TfrmAsociere_Doc() : Form(QStringLiteral("frmAsociere_Doc")) {
    setWindowTitle(QStringLiteral("Asociere document"));
    // Documents of kind 'In Curs' are listed whatever their date, the others within the month set
    // by cauta. Documents without a partner pass the partner condition too, so they appear even
    // when the list is limited to one supplier.
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, partener from doc
 where (tip_doc_fel = 'In Curs' or data_doc between :data_incep and :data_sf)
   and tip_doc in (:tip_doc_asoc1, :tip_doc_asoc2)
   and (partener like :partener or partener is null)
 order by data_doc desc)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsAsociere_Doc"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Cautare documente "), this);
    auto* bl = new QVBoxLayout(box);
    m_kinds = new QButtonGroup(this);
    const QStringList items = {QStringLiteral("Facturi Interne - Furnizorul NIR-ului"),
                               QStringLiteral("Facturi Interne - Toti Furnizorii"), QStringLiteral("DVI"),
                               QStringLiteral("Avize Furnizori"), QStringLiteral("Bonuri de transfer/Avize Clienti")};
    // The button's id is its position in items, and cauta uses that id as index into its own
    // table. The order of the captions and of that table must stay the same.
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        m_kinds->addButton(r, i);
        bl->addWidget(r);
    }
    auto* bCauta = new QPushButton(QStringLiteral("Cauta"), box);
    bCauta->setObjectName(QStringLiteral("btnCauta"));
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    bl->addWidget(bCauta);
    root->addWidget(box);
    auto* g = new grid::GridWidget(this);
    g->setObjectName(QStringLiteral("gridDocumente"));
    g->setDataset(m_ds, true);
    g->setReadOnly(true);
    root->addWidget(g, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
}

// An index without a button has no effect, as the group then returns null.
void TfrmAsociere_Doc::setKind(int index) {
    if (auto* b = m_kinds->button(index)) b->setChecked(true);
}

// Remembers the receipt's date and partner for cauta and runs the dialog. The result is empty on
// cancel, and also on Ok when no search was made or it found nothing, so the caller has a single
// case to test.
std::optional<DocumentKey> TfrmAsociere_Doc::chooseFor(const QDate& dataDoc, const Value& partener) {
    m_dataDoc = dataDoc;
    m_partener = partener;
    if (showModal() != QDialog::Accepted || !m_ds->isActive() || m_ds->isEmpty()) return std::nullopt;
    return DocumentKey{m_ds->value(QStringLiteral("data_doc")).asDate(), m_ds->asString(QStringLiteral("tip_doc")),
                       m_ds->asString(QStringLiteral("nr_doc"))};
}

void TfrmAsociere_Doc::cauta() {
    BusyCursor busy;
    // The search covers the whole month of the receipt, or the current month if it has no valid
    // date. For 10 April it runs from 1 April to 30 April: the first plus one month is 1 May, less
    // one day is 30 April, which works for months of any length.
    const QDate d = m_dataDoc.isValid() ? m_dataDoc : QDate::currentDate();
    m_ds->setParam(QStringLiteral("data_incep"), QDate(d.year(), d.month(), 1));
    m_ds->setParam(QStringLiteral("data_sf"), QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1));
    struct Kind {
        const char *t1, *t2;
        bool ownPartner;
    };
    // The query takes two document kinds, so a single kind is given twice; choice 4 asks for BT
    // and AVZ_C together. Choice 0 limits the list to the note's partner, and the others send %,
    // which matches any partner name.
    static const Kind kinds[] = {{"FactFI", "FactFI", true},
                                 {"FactFI", "FactFI", false},
                                 {"DVI", "DVI", false},
                                 {"AVZ_F", "AVZ_F", false},
                                 {"BT", "AVZ_C", false}};
    // -1 when no button is checked, which the range test below filters out.
    const int i = m_kinds->checkedId();
    if (i >= 0 && i < 5) { // with no item chosen the previous values stay
        m_ds->setParam(QStringLiteral("tip_doc_asoc1"), QString::fromLatin1(kinds[i].t1));
        m_ds->setParam(QStringLiteral("tip_doc_asoc2"), QString::fromLatin1(kinds[i].t2));
        m_ds->setParam(QStringLiteral("partener"), kinds[i].ownPartner ? m_partener : Value(QStringLiteral("%")));
    }
    refreshOrOpen(*m_ds);
}

// ----------------------------------------------------------------- small dialogs

TfrmDoc_sursaS::TfrmDoc_sursaS() : Form(QStringLiteral("frmDoc_sursaS")) {
    setWindowTitle(QStringLiteral("Asociere Documente pentru Generare NIR"));
    // A null partner switches the partner condition off. The cast gives the parameter a type,
    // which PostgreSQL can't work out from a bare null test.
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, partener
  from doc
 where tip_doc = :tip_doc and (cast(:partener as text) is null or partener = :partener)
 order by data_doc desc, nr_doc desc)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsDoc"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Invoices and supplier delivery notes are searched by the receipt's partner; transfers and
    // customs declarations are listed for all partners.
    const struct {
        const char* caption;
        const char* tip;
        bool byPartner;
    } kinds[] = {
        {"Facturi", "FactFI", true}, {"Avize", "AVZ_F", true}, {"Transfer", "BT", false}, {"DVI", "DVI", false}};
    for (const auto& k : kinds) {
        auto* b = new QPushButton(QString::fromLatin1(k.caption), this);
        b->setAutoDefault(false);
        const QString tip = QString::fromLatin1(k.tip);
        const bool byPartner = k.byPartner;
        // tip and byPartner are copied into the handler, since the loop variables are gone when
        // the button is pressed. m_partener is read at the click, so it is the partner of the
        // latest chooseFor.
        connect(b, &QPushButton::clicked, this, [this, tip, byPartner] {
            runGuarded([this, tip, byPartner] { listKind(tip, byPartner ? m_partener : QString()); });
        });
        bar->addWidget(b);
    }
    bar->addStretch();
    root->addLayout(bar);
    auto* g = fieldGrid(this, m_ds, "gridDoc_sursaS", {"data_doc", "tip_doc", "nr_doc", "partener"});
    g->setReadOnly(true);
    root->addWidget(g, 1);
    addOkRow(this, root, QStringLiteral("Ok"));
}

// The list starts closed, so rows found for an earlier receipt aren't on offer. Pressing Ok before
// one of the kind buttons then gives no document, because chooseFor tests isActive.
void TfrmDoc_sursaS::FormShow() { m_ds->close(); }

std::optional<DocumentKey> TfrmDoc_sursaS::chooseFor(const QString& partener) {
    m_partener = partener;
    if (showModal() != QDialog::Accepted || !m_ds->isActive() || m_ds->isEmpty()) return std::nullopt;
    return DocumentKey{m_ds->value(QStringLiteral("data_doc")).asDate(), m_ds->asString(QStringLiteral("tip_doc")),
                       m_ds->asString(QStringLiteral("nr_doc"))};
}

// Closed before the parameters change and opened again with the new ones, so each button gives a
// fresh list. An empty partner becomes null and lifts the partner condition in the query.
void TfrmDoc_sursaS::listKind(const QString& tipDoc, const QString& partener) {
    BusyCursor busy;
    m_ds->close();
    m_ds->setParam(QStringLiteral("tip_doc"), tipDoc);
    m_ds->setParam(QStringLiteral("partener"), partener.isEmpty() ? Value() : Value(partener));
    m_ds->open();
}

TfrmEmitBCNIR::TfrmEmitBCNIR() : Form(QStringLiteral("frmEmitBCNIR")) {
    setWindowTitle(QStringLiteral("Emitere bon de consum din NIR"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    nrDoc = new QLineEdit(this);
    comInt = new QLineEdit(this);
    loc = new QLineEdit(this);
    g->addWidget(new QLabel(QStringLiteral("Numar BC"), this), 0, 0);
    g->addWidget(nrDoc, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Comanda"), this), 1, 0);
    g->addWidget(comInt, 1, 1);
    // Picking an order fills in its place as well; the button beside the place box changes the
    // place alone.
    g->addWidget(pickButton(this, win::TfrmCom_int, {{"com_int", comInt}, {"loc", loc}}), 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Loc"), this), 2, 0);
    g->addWidget(loc, 2, 1);
    g->addWidget(pickButton(this, win::TfrmLoc, {{"loc", loc}}), 2, 2);
    root->addLayout(g);
    addOkRow(this, root, QStringLiteral("Ok"));
}

// A plain input form: copyReceipt fills in the proposed number and date before showing it and
// reads both back after Ok.
TfrmCopiereNIR::TfrmCopiereNIR() : Form(QStringLiteral("frmCopiereNIR")) {
    setWindowTitle(QStringLiteral("Copiere NIR"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    nrDoc = new QLineEdit(this);
    dataDoc = new QDateEdit(this);
    dataDoc->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dataDoc->setCalendarPopup(true);
    g->addWidget(new QLabel(QStringLiteral("Numar NIR"), this), 0, 0);
    g->addWidget(nrDoc, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data NIR"), this), 1, 0);
    g->addWidget(dataDoc, 1, 1);
    root->addLayout(g);
    addOkRow(this, root, QStringLiteral("Ok"));
}

TfrmEmitBtMag::TfrmEmitBtMag() : Form(QStringLiteral("frmEmitBtMag")) {
    setWindowTitle(QStringLiteral("Emitere bon de transfer intre magazii"));
    // Reads the rows that stageTransferNotes prepared, on the same connection role. The _bt
    // columns hold the transfer issued for a warehouse, so the grid shows which ones are done.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn),
                       QStringLiteral("select data_doc, tip_doc, nr_doc, magazie, data_doc_bt, tip_doc_bt, nr_doc_bt, "
                                      "magazie_dest_bt from temp_NIR_BT order by magazie"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsNirBt"));
    auto* root = new QVBoxLayout(this);
    auto* g = new grid::GridWidget(this);
    g->setObjectName(QStringLiteral("gridNirBt"));
    g->setDataset(m_ds, true);
    g->setReadOnly(true);
    root->addWidget(g, 1);
    auto* b = new QPushButton(QStringLiteral("Emite Bon de Transfer pentru magazia selectata"), this);
    b->setObjectName(QStringLiteral("btnEmiteBT"));
    b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { emite(); }); });
    root->addWidget(b);
}

// The staged rows are new for each receipt, so the set is opened afresh whenever the window is
// shown.
void TfrmEmitBtMag::FormShow() { reopen(*m_ds); }

// Issues the transfer for the warehouse of the selected row. The window stays open afterwards,
// also after an error, so the other warehouses can be done one after another.
void TfrmEmitBtMag::emite() {
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    const QString mag = m_ds->asString(QStringLiteral("magazie"));
    bool ok = false;
    try {
        // Uses the dataset's own connection, so the service works on the rows that the grid shows.
        ok = ReceiptService(*m_ds->connection())
                 .generateTransferNote(m_ds->value(QStringLiteral("magazie")), profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    if (!ok) return;
    dialogs().message(QStringLiteral("S-a generat Bon de Transfer pentru magazie ") + mag);
    // the issued transfer shown on its warehouse's row
    ReceiptService(*m_ds->connection()).markIssuedTransferNotes();
    m_ds->refresh();
}

TfrmComisiaReceptie::TfrmComisiaReceptie() : TDocCommissionWindow(QStringLiteral("frmComisiaReceptie"), true) {}

TfrmContareNIR::TfrmContareNIR() : Form(QStringLiteral("frmContareNIR")) {
    setWindowTitle(QStringLiteral("Contare NIR"));
    // Sums the view's positions by accounts, explanation, partner and work point. Two positions of
    // 100 and 50 with the same values in those columns appear as one row of 150.00.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select data_doc, nr_doc, conts_db, conta_db, conts_cr, conta_cr, sum(val_poz_lei)::numeric(18,2) as valoare_lei,
       explicatie, partener, eu_punct_lucru
  from view_contab_nir
 where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc
 group by data_doc, nr_doc, conts_db, conta_db, conts_cr, conta_cr, explicatie, partener, eu_punct_lucru
 order by conts_cr, conts_db)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsNota"));
    auto* root = new QVBoxLayout(this);
    // the note's posting fields, bound to the editor's header (the editor saves them)
    m_head = new QFrame(this);
    auto* g = new QGridLayout(m_head);
    g->setContentsMargins(0, 0, 0, 0);
    m_contare = new QCheckBox(QStringLiteral("DaNuContare"), m_head);
    m_contare->setObjectName(QStringLiteral("cxDBCheckBox_DaNuContare"));
    g->addWidget(m_contare, 0, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Jurnal"), m_head), 1, 0);
    m_jurnal = new QLineEdit(m_head);
    m_jurnal->setObjectName(QStringLiteral("cxDBButtonEdit_Jurnal"));
    g->addWidget(m_jurnal, 1, 1);
    m_jurnalPick = new QPushButton(QStringLiteral("..."), m_head);
    m_jurnalPick->setObjectName(QStringLiteral("btn_Jurnal"));
    g->addWidget(m_jurnalPick, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("dataCrono"), m_head), 2, 0);
    m_dataCrono = new QLineEdit(m_head);
    m_dataCrono->setObjectName(QStringLiteral("cxDBDateEdit_DataCrono"));
    g->addWidget(m_dataCrono, 2, 1);
    m_repartizare = new QCheckBox(QStringLiteral("DaNuRepartizareTransportDupaGreutate"), m_head);
    m_repartizare->setObjectName(QStringLiteral("cxDBCheckBox_DaNuRepartizareTransport"));
    g->addWidget(m_repartizare, 3, 0, 1, 3);
    root->addWidget(m_head);
    connect(m_jurnalPick, &QPushButton::clicked, this, [this] { runGuarded([this] { pickJurnal(); }); });
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridNota"));
    grid->setDataset(m_ds, true);
    grid->setReadOnly(true);
    root->addWidget(grid);
}

// Shows the postings of a receipt and lets its posting fields be edited through the editor's
// header dataset. The dataset stays the editor's property; this window keeps a pointer to it and
// owns the binder alone.
void TfrmContareNIR::showOn(const DocumentKey& key, Dataset* header) {
    m_key = key;
    // The fields are bound again just when another dataset is given; for the same editor on
    // another receipt the refresh below is enough. The old binder goes first, so the widgets
    // aren't tied to two datasets.
    if (header != m_header) {
        delete m_binder;
        m_binder = nullptr;
        m_header = header;
        if (header) {
            m_binder = new FieldBinder(header, this);
            m_binder->bind(m_contare, QStringLiteral("da_nu_contare"));
            m_binder->bind(m_jurnal, QStringLiteral("jurnal"));
            m_binder->bind(m_dataCrono, QStringLiteral("data_crono"));
            m_binder->bind(m_repartizare, QStringLiteral("da_nu_repartiz_transp_greutate"));
        }
    }
    if (m_binder) m_binder->refresh();
    // Without a header the postings can still be read, but there is nothing to bind the fields to,
    // so they are disabled.
    m_head->setEnabled(header != nullptr);
    if (isVisible()) FormShow(); // already open: it moves to this receipt
    showForm();
}

void TfrmContareNIR::pickJurnal() {
    // An empty header is accepted while it is being edited: that is a new note, not saved yet.
    if (!m_header || !m_header->isActive() || (m_header->isEmpty() && !m_header->isEditing())) return;
    const auto row = pick({win::TfrmJurnal});
    if (!row) return;
    // The journal goes into the header as a pending change and is stored when the editor saves it;
    // a cancelled pick returns earlier and leaves the header untouched.
    if (!m_header->isEditing()) m_header->edit();
    m_header->setValue(QStringLiteral("jurnal"), row->value(QStringLiteral("jurnal")));
}

// Closes first, so that nothing of the previous receipt stays in the grid. An invalid date means
// that no receipt has been set, and the postings then stay closed.
void TfrmContareNIR::FormShow() {
    m_ds->close();
    if (!m_key.dataDoc.isValid()) return;
    bindDocumentKey(*m_ds, m_key);
    m_ds->open();
}

void TfrmContareNIR::FormClose() { m_ds->close(); }

QIR_REGISTER_WINDOW(TfrmNIR)
QIR_REGISTER_WINDOW(TfrmNir_Cauta)
QIR_REGISTER_WINDOW(TfrmAsociere_Doc)
QIR_REGISTER_WINDOW(TfrmDoc_sursaS)
QIR_REGISTER_WINDOW(TfrmEmitBCNIR)
QIR_REGISTER_WINDOW(TfrmCopiereNIR)
QIR_REGISTER_WINDOW(TfrmEmitBtMag)
QIR_REGISTER_WINDOW(TfrmComisiaReceptie)
QIR_REGISTER_WINDOW(TfrmContareNIR)

} // namespace qir
