/*
 * Runs the editor of client invoices of kind FactCE in foreign currency, and their search window.
 * fceSpec describes the editor as data: the header list, line columns, pickers, commands and menu.
 * Its callbacks receive the window and reach the invoice's own methods through fce. The
 * constructor adds the hooks that run for a new header and before a header is saved, the label of
 * computed values and the list of print templates. Picks feed the header or the current line and
 * then derive rates, accounts and prices. The search shares the editor's connection and kListSql,
 * so both work out the rest to collect in the same way.
 */
#include "invoices/FrmClientFacturiExterne.h"
#include "core/Today.h"
#include "core/Session.h"
#include "app/families/DocPickSources.h"
#include "app/families/DocRules.h"
#include "app/families/FromDateBar.h"
#include "app/door/NotAvailable.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include "invoices/ExportInvoiceLei.h"
#include "invoices/FacturaDetalii.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientiContare.h"
#include "invoices/FrmContareListe.h"
#include "invoices/FrmGarInCont.h"
#include "invoices/InvoiceAccounts.h"
#include "invoices/InvoiceRules.h"
#include "invoices/InvoicePrintService.h"
#include "invoices/InvoiceService.h"
#include "invoices/dialogs/FrmLucrari.h"
#include "invoices/dialogs/FrmMonedaCurs.h"
#include "invoices/InvoiceHeaderSteps.h"
#include "app/services/MailUtilities.h"
#include "app/windows/FrmProcedures.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QDialog>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {

// The document kind written into new headers and passed on for templates, partner defaults,
// accounts and the mailed PDF. kListSql spells the same kind out as a literal, so the two have to
// change together.
const QString kTip = QStringLiteral("FactCE");
// Handed to docrules::takeCurrency by afterCurrencyPick as the text for a currency that has no
// rate at the invoice's date.
const QString kFaraCurs = QStringLiteral("Completati cursul monedei facturii la data facturii !");

// The cast is unchecked. It holds because the callbacks using it belong to the spec that the
// TfrmClientFacturiExterne constructor hands to its base; reusing that spec for another window
// class would break it.
TfrmClientFacturiExterne& fce(TDocEditorWindow& w) { return static_cast<TfrmClientFacturiExterne&>(w); }
// A text of blanks alone becomes a null value; any other text is passed on untrimmed, so "  "
// gives null while " M1" stays " M1". Used for the operator's default warehouse, which may not be
// set.
Value orNull(const QString& s) { return s.trimmed().isEmpty() ? Value() : Value(s); }

// The invoices from a date with what remains to collect (the editor's list
// and its search's).
const QString kListSql = QStringLiteral(R"(
select doc.*,
       case when doc.data_anulare is not null then 0 -- nothing is owed on a cancelled invoice
            else coalesce(doc.val_mon, 0) - coalesce(doc.val_mon_inc, 0) - coalesce(doc.val_mon_inc_previz, 0)
                 - coalesce(doc.val_mon_dimin_negru, 0) + coalesce(doc.val_mon_dimin_rosu, 0) end as rest_de_incasat
  from doc
 where doc.data_doc >= :pDataS and  doc.tip_doc='FactCE'
 order by doc.data_doc, doc.tip_doc, doc.nr_doc)");
QIR_SQL_STATEMENT("invoices", "frmClientFacturiExterne/header", kListSql)

DocEditorSpec fceSpec() {
    // The spec is built before the window's own members exist, since the constructor passes it to
    // the base class. That is why no callback here captures a window: each one gets it as an
    // argument when it runs.
    DocEditorSpec s;
    s.name = QStringLiteral("frmClientFacturiExterne");
    s.caption = QStringLiteral("  Factura Client Externa");
    s.linesCaption = QStringLiteral("  Pozitii Factura");
    s.tipDoc = kTip;
    s.helpPage = QStringLiteral("frmClientFactCE.htm");
    s.role = ConnectionRole::ConQIR;
    // The header statement starts from a date (:pDataS), so an invoice dated earlier is not in the
    // list. openOnKey therefore reopens the list from the wanted invoice's own date before it
    // looks for it.
    s.mode = DocHeaderMode::ListFromDate;
    s.headerSql = kListSql;
    // The names must match columns returned by kListSql. rest_de_incasat is the one that the
    // select computes, so it has no column in doc to be written to.
    s.headerFields = {{"data_doc", "*Data", false, false, true},
                      {"tip_doc", "Tip", true},
                      {"nr_doc", "*Numar"},
                      {"tip_doc_fel", "Fel"},
                      {"partener", "*Partener"},
                      {"emitent", "Emitent", true},
                      {"operator", "Operator", true},
                      {"da_nu_emis_calculator", "PeCalculator"},
                      {"data_emitere", "DataEmitere"},
                      {"data_listare", "DataListare"},
                      {"data_anulare", "DataAnulare"},
                      {"data_crono", "Creat", true},
                      {"data_stoc", "DataStoc"},
                      {"data_expediere", "DataLivrare"},
                      {"data_scadenta", "DataScadenta"},
                      {"proc_penaliz_intirziere", "%Penalizare"},
                      {"magazie_sursa", "*Magazia"},
                      {"comisionar", "Comisionar"},
                      {"gr_doc", "Crit.Gr.Factura"},
                      {"notificator", "Notificator"},
                      {"destinatar", "Destinatar"},
                      {"termeni_livrare", "TermeniLivrare"},
                      {"conditii_plata", "ConditiiPlata"},
                      {"loc_incarcare", "LocIncarcare"},
                      {"loc_destinatie", "LocDestinatie"},
                      {"val_transport", "ValTransport"},
                      {"val_asigurare", "ValAsigurare"},
                      {"transport_nr", "TransportNr"},
                      {"moneda", "*Moneda"},
                      {"curs", "*Curs"},
                      {"banca_eu", "Banca"},
                      {"cont_banca_eu", "Cont"},
                      {"banca", "Banca client"},
                      {"cont_banca", "Cont client"},
                      {"data_doc_baza", "Contr/Cmd"},
                      {"tip_doc_baza", "", true},
                      {"nr_doc_baza", ""},
                      {"da_nu_jurnal_tva", "Inclus in Jurnal"},
                      {"col_jurnal_v", "Coloana"},
                      {"da_nu_nontransfer", "NonTransfer"},
                      {"da_nu_ue", "UE"},
                      {"cod_cci_platitor_tva", "Cod cci plTVA"},
                      {"da_nu_contare", "DaNuContare"},
                      {"da_nu_dvi", "DVI"},
                      {"com_int", "ComInt"},
                      {"loc", "Loc"},
                      {"conts_doc", "Cont client"},
                      {"conta_doc", ""},
                      {"conts_doc_tva", "Cont TVA"},
                      {"conta_doc_tva", ""},
                      {"conts_gar", "Cont garantie"},
                      {"conta_gar", ""},
                      {"conts_gar_tva", "Cont TVA gar."},
                      {"conta_gar_tva", ""},
                      {"conts_gar_coresp", "Cont gar. coresp."},
                      {"jurnal", "Jurnal"},
                      {"val_mon", "Valoare", true},
                      {"val_mon_tva", "TVA", true},
                      {"val_mon_gar", "Garantie", true},
                      {"val_mon_inc", "Incasat", true},
                      {"val_mon_inc_previz", "IncasatPreviz", true},
                      {"val_mon_pl", "Platit", true},
                      {"val_mon_dimin_negru", "DiminNegru", true},
                      {"val_mon_dimin_rosu", "DiminRosu", true},
                      {"rest_de_incasat", "RestDeIncasat", true},
                      {"obs_txt", "Observatii", false, true}};
    s.lineColumns = {{"scv", "scv", 5},
                     {"articol", "articol", 26},
                     {"detaliu_articol", "detaliu_articol", 14},
                     {"um", "um", 5},
                     {"cant", "cant", 9},
                     {"pret", "pret", 10},
                     {"proc_tva", "%tva", 5},
                     {"conts_venit", "conts_venit", 7},
                     {"conta_venit", "conta_venit", 10},
                     {"conts", "conts", 7},
                     {"conta", "conta", 10},
                     {"tip_tratare_tva", "tip_tratare_tva", 8},
                     {"data_doc_initial", "data_doc_initial", 10},
                     {"tip_doc_initial", "tip_doc_initial", 7},
                     {"nr_doc_initial", "nr_doc_initial", 10},
                     {"scv_initial", "scv_initial", 5},
                     {"nr_pachete", "NrCutii", 6},
                     {"greutate_bruta", "GrBruta", 8},
                     {"greutate_neta", "GrNeta", 8},
                     {"gr_chelt_ven_postc", "gr_chelt_ven_postc", 10},
                     {"acciza_id", "acciza_id", 6},
                     {"com_int", "com_int", 10}};
    // Only the fixed values are here. Those that depend on the operator, the day or the database,
    // such as the number, are set by newHeaderDefaults through the newHeader hook.
    s.newHeader = {{"tip_doc_fel", Value(QStringLiteral("Extern"))},
                   {"da_nu_contare", Value(true)},
                   {"da_nu_jurnal_tva", Value(true)},
                   {"da_nu_emis_calculator", Value(false)},
                   {"da_nu_dvi", Value(true)}};
    // A new line starts at 0% VAT, and neither the article nor the stock pick copies proc_tva.
    // Another rate comes from typing, from the VAT picker or from the origin line chosen for the
    // *_initial fields.
    s.newLine = {{"proc_tva", Value(Decimal(0))}};
    s.closeText = CloseText::TastatiComit;
    s.closeWatch = DocWatch::HeaderOnly;
    s.refreshHeaderAfterLine = true; // the totals the database keeps

    using C = CopyWhen;
    // The partner must be in the header before the after step runs, because afterPartnerPick reads
    // it from there and ignores the picked row.
    DocPicker partner = headerPicker("partener", win::TfrmPartener, {{"partener", "partener", C::SourceNotEmpty}});
    partner.after = [](TDocEditorWindow& w, const PickedRow& src) { fce(w).afterPartnerPick(src); };
    // The copy list is empty on purpose: the currency is written by afterCurrencyPick together
    // with its rate, so a new currency never sits beside the rate of the former one.
    DocPicker moneda = headerPicker("moneda", win::TfrmMoneda, {});
    moneda.after = [](TDocEditorWindow& w, const PickedRow& src) {
        fce(w).afterCurrencyPick(src.value(QStringLiteral("moneda")).asString());
    };
    // a cancelled list still takes the rate of the invoice's currency when
    // it has none (a rate it has, typed or not, stays)
    moneda.afterCancel = [](TDocEditorWindow& w) {
        // With neither a document nor a header in edit there is nothing to complete. A new invoice
        // not yet saved passes, as its header is in edit.
        if (!w.hasDocument() && !w.header().isEditing()) return;
        const Dataset& h = w.header();
        // Leaves only when the currency is not lei and its rate is present. EUR with a rate stays
        // untouched, EUR without one goes on to be given a rate, and lei always goes on, to be set
        // at 1.
        if (!docrules::isLei(h.value(QStringLiteral("moneda"))) &&
            !docrules::missingRate(h.value(QStringLiteral("moneda")), h.value(QStringLiteral("curs"))))
            return;
        // The header may be merely displayed when the list is cancelled, so it is put in edit
        // before the rate is written. The operator then has to save or roll back that change.
        if (!w.header().isEditing()) w.header().edit();
        fce(w).afterCurrencyPick(w.header().asString(QStringLiteral("moneda")));
    };
    // The internal order replaces the one on the invoice, but its place (loc) fills only an empty
    // field, so a place already chosen is kept.
    DocPicker comInt =
        headerPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc", C::TargetEmpty}});
    s.pickers = {
        partner,
        moneda,
        comInt,
        headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}}),
        partnerRowsPicker("cont_banca", win::TfrmPartener_Banca, {{"banca", "banca"}, {"cont_banca", "cont_banca"}}),
        headerPicker("cont_banca_eu", win::TfrmEu_Banca, {{"banca", "banca_eu"}, {"cont_banca", "cont_banca_eu"}}),
        commissionAgentPicker("comisionar", {{"emitent", "comisionar"}}),
        headerPicker("gr_doc", win::TfrmGrDoc, {{"gr_doc", "gr_doc"}}),
        headerPicker("destinatar", win::TfrmPartener, {{"partener", "destinatar"}}),
        partnerRowsPicker("nr_doc_baza", win::TfrmComanda_Contract,
                     {{"data_doc", "data_doc_baza"}, {"tip_doc", "tip_doc_baza"}, {"nr_doc", "nr_doc_baza"}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
    };
    // the line's article: the article's own values in currency, then the partner's price
    DocPicker art = linePicker("articol", win::TfrmArticol,
                               {{"articol", "articol", C::SourceNotEmpty},
                                {"detaliu_articol", "detaliu_articol", C::SourceNotEmpty},
                                {"greutate_bruta", "greutate_bruta", C::SourceNotEmpty},
                                {"greutate_neta", "greutate_neta", C::SourceNotEmpty},
                                {"pret_vanz_mon", "pret", C::SourceNotEmpty},
                                {"tip_tratare_tva", "tip_tratare_tva", C::SourceNotEmpty},
                                {"um", "um", C::SourceNotEmpty},
                                {"gr_chelt_ven_postc", "gr_chelt_ven_postc", C::SourceNotEmpty},
                                {"conts_venit", "conts_venit", C::SourceNotEmpty},
                                {"conta_venit", "conta_venit", C::SourceNotEmpty},
                                {"conts_chelt", "conts", C::SourceNotEmpty},
                                {"conta_chelt", "conta", C::SourceNotEmpty}});
    // Runs after the article's own selling price has been copied into pret and overrides it when
    // the partner has a price. With an article price of 10 and a partner price of 9 the line gets
    // 9; with no partner price it stays at 10.
    art.after = [](TDocEditorWindow& w, const PickedRow&) { fce(w).partnerPrice(); };
    // the stock of the invoice's warehouse
    DocPicker stock;
    // The stock list hangs on the line number column (scv), because articol already has its own
    // picker from the article list.
    stock.part = DocPart::Lines;
    stock.field = QStringLiteral("scv");
    stock.request = [](TDocEditorWindow& w) {
        return PickRequest{
            win::TfrmStoc_curent_map,
            {.magazie = w.header().asString(QStringLiteral("magazie_sursa")), .lang = w.profile().gLangParam}};
    };
    // No price is among the copied fields, unlike in the article pick. The line's price changes
    // only if partnerPrice finds one for the partner; otherwise it keeps the value it had.
    stock.copy = {{"articol", "articol"},
                  {"um", "um"},
                  {"conts_chelt", "conts"},
                  {"conta_chelt", "conta"},
                  {"conts_venit", "conts_venit"},
                  {"conta_venit", "conta_venit"},
                  {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}};
    stock.after = [](TDocEditorWindow& w, const PickedRow&) { fce(w).partnerPrice(); };
    // the line's origin: an advance or guarantee line of another of the partner's invoices (with its VAT rate and
    // treatment)
    auto advanceLine = [](const char* field) {
        // One picker is built per origin column, so the list opens from the date, the kind or the
        // number alike. Whichever is used, the same copy list fills the whole key, which keeps its
        // parts from pointing at different documents.
        DocPicker p;
        p.part = DocPart::Lines;
        p.field = QString::fromLatin1(field);
        p.request = [](TDocEditorWindow& w) {
            return PickRequest{win::TfrmDoc_poz_din_avans,
                               {.partener = w.header().value(QStringLiteral("partener")),
                                .moneda = w.header().asString(QStringLiteral("moneda")),
                                .document = w.key()}};
        };
        // The copy list is shared with the general source-line window, so both windows fill an
        // invoice line in the same way.
        p.copy = TfrmDoc_poz_din_initial::lineCopy();
        return p;
    };
    // Picking either half of an account (conts or conta) fills both halves and the expense/revenue
    // group, so the pair always comes from one row of the chart. The revenue pair works the same
    // way with its own target fields.
    s.pickers += QList<DocPicker>{
        stock,
        art,
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
        linePicker("acciza_id", win::TfrmAcciza, {{"acciza_id", "acciza_id"}}),
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}}),
        linePicker("conts", win::TfrmConta,
                   {{"conts", "conts"}, {"conta", "conta"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("conta", win::TfrmConta,
                   {{"conts", "conts"}, {"conta", "conta"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("conts_venit", win::TfrmConta,
                   {{"conts", "conts_venit"}, {"conta", "conta_venit"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("conta_venit", win::TfrmConta,
                   {{"conts", "conts_venit"}, {"conta", "conta_venit"}, {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        linePicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}),
        linePicker("tip_tratare_tva", win::TfrmTip_tratare_tva, {{"tip_tratare_tva", "tip_tratare_tva"}}),
        linePicker("gr_chelt_ven_postc", win::TfrmGr_Chelt_Ven_Postc, {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        advanceLine("data_doc_initial"),
        advanceLine("tip_doc_initial"),
        advanceLine("nr_doc_initial"),
    };

    s.commands = {
        {QStringLiteral("Duplicare pozitie"), false, [](TDocEditorWindow& w) { fce(w).duplicateLine(); }},
        {QStringLiteral(" Cautare"), true,
         [](TDocEditorWindow&) {
             // A null result means there is no search window to show, and the command then ends.
             if (Form* f = windowOrNotAvailable(win::TfrmClientFacturiExterne_Cauta, QStringLiteral("Cautare")))
                 f->showForm();
         }},
        DocumentSideWindow::command(QStringLiteral(" Incasari"), win::TfrmDoc_fin_show),
        {QStringLiteral(" Generare Lei"), true, [](TDocEditorWindow& w) { exportlei::generate(w); }},
        {QStringLiteral(" FactLeiCoresp"), true, [](TDocEditorWindow& w) { exportlei::show(w); }},
        // the regularisation of the rest, by the collections' window; the totals re-read after it
        {QStringLiteral(" ReglariIncasari"), true,
         [](TDocEditorWindow& w) {
             if (!w.hasDocument()) return;
             const DocumentKey k = w.key();
             contractOf<InvoiceCollectionWindow>(win::TfrmFactIncasare_Reg_Ext)
                 .collectInvoice({k.dataDoc, k.tipDoc, k.nrDoc, 0, {}}, [&w] { w.refreshHeader(); });
         }},
    };
    // the invoice and its materials consumption printed on the workstation
    s.commands.append(
        {QStringLiteral(" Consum Materiale"), true, [](TDocEditorWindow& w) { fce(w).consumMateriale(); }});
    // printing and e-mail through the report service, each with its own checks
    s.commands.append({QStringLiteral("Print"), false, [](TDocEditorWindow& w) { fce(w).printService(); }});
    s.commands.append({QStringLiteral("Mail"), false, [](TDocEditorWindow& w) { fce(w).mail(); }});
    invoices::addExportPostingCommand(s);
    s.menuCaption = QStringLiteral(" Menu");
    s.menu = {
        {QStringLiteral("Operare in Stoc"), true,
         [](TDocEditorWindow&) {
             // This entry changes no stock. It only tells the operator that stock is taken out, or
             // put back, on the corresponding invoice in lei.
             dialogs().message(QStringLiteral("Scaderea/Anulareaa din Stoc se face la Factura Corespondenta in Lei "));
         }},
        // the lines generated from the partner's documents, and taken back
        {QStringLiteral("din Comenzi"), true,
         [](TDocEditorWindow& w) { fce(w).generareDinDocBaza(QStringLiteral("Cmd_C")); }},
        {QStringLiteral("din Contracte"), true,
         [](TDocEditorWindow& w) { fce(w).generareDinDocBaza(QStringLiteral("Contr_C")); }},
        {QStringLiteral("din Facturi de Intocmit"), true,
         [](TDocEditorWindow& w) { fce(w).generareDinSurse(QStringLiteral("FactINT")); }},
        {QStringLiteral("din Avize Clienti"), true,
         [](TDocEditorWindow& w) { fce(w).generareDinSurse(QStringLiteral("AVZ_C")); }},
        {QStringLiteral("Anulare Generare Factura din FactINT/AVZ_C"), true,
         [](TDocEditorWindow& w) { fce(w).anulareGenerare(); }},
        DocumentSideWindow::command(QStringLiteral("Provenienta"), win::TfrmDoc_creare),
        {QStringLiteral("Copiere factura"), true, [](TDocEditorWindow& w) { fce(w).copiereFactura(); }},
        {QStringLiteral("Diminueaza"), true, [](TDocEditorWindow& w) { fce(w).diminueaza(); }},
        // post-calculation: the current line's detail
        {QStringLiteral("PostcalculNivel3"), true,
         [](TDocEditorWindow& w) {
             // The detail belongs to one line, identified by the document key and its scv, so an
             // invoice without lines opens nothing.
             if (!w.hasDocument() || w.lines().isEmpty()) return;
             form<TfrmDoc_poz_det_postc>().openOn(w.key(), w.lines().asInt(QStringLiteral("scv")));
         }},
        {QStringLiteral("&Help"), true,
         [](TDocEditorWindow&) { dialogs().message(QStringLiteral("Functie in curs de elaborare...")); }},
    };
    // Menu groups are looked up by caption. These texts must stay identical to the captions of the
    // entries above, or an entry falls outside its group.
    for (const char* c : {"din Comenzi", "din Contracte", "din Facturi de Intocmit", "din Avize Clienti"})
        s.menuGroups.insert(QString::fromLatin1(c), QStringLiteral("Generare Factura Externa"));
    // " GarantiiFactura": the guarantee due dates (the header read again first) and the guarantees kept in account
    s.menu.append({QStringLiteral("Scadente Garantii"), false, [](TDocEditorWindow& w) {
                       if (!w.hasDocument()) return;
                       // The guarantee total handed over below is one that the database keeps, so
                       // the header is read again before the key and val_mon_gar are taken from
                       // it.
                       w.refreshHeader();
                       const DocumentKey k = w.key();
                       auto& g = form<TfrmGarantie>();
                       g.setDocument(k.dataDoc, k.tipDoc, k.nrDoc, w.header().value(QStringLiteral("val_mon_gar")));
                       // The window may still be on screen for another invoice. It is hidden first
                       // so that showForm performs a real showing for the document just set.
                       if (g.isVisible()) g.hide();
                       g.showForm();
                   }});
    invoices::addGuaranteeInAccountEntry(s);
    // Same rule as for the generation entries: the keys are captions, and "Garantii in Cont" has
    // to match the entry added by addGuaranteeInAccountEntry.
    for (const char* c : {"Scadente Garantii", "Garantii in Cont"})
        s.menuGroups.insert(QString::fromLatin1(c), QStringLiteral(" GarantiiFactura"));
    // the invoice's extra postings and its uncertain-client accounts, beside the editor
    s.menu.append(DocumentSideWindow::modelessCommand(QStringLiteral("Alte Contari"), win::TfrmDoc_contare));
    s.menu.append({QStringLiteral("Client Incert"), false, [](TDocEditorWindow& w) {
                       if (!w.hasDocument()) return;
                       form<TfrmDoc_cl_incert>().openOn(w.key());
                   }});
    // " Postcalcul/C-zi" > "Lucrari/Comenzi": the works window on this invoice, without waiting
    s.menu.append({QStringLiteral("Lucrari/Comenzi"), true, [](TDocEditorWindow& w) {
                       form<TfrmLucrari>().openOn(w.header(), TfrmLucrari::Opener::ExportInvoice);
                   }});
    return s;
}

} // namespace

QIR_REGISTER_WINDOW(TfrmClientFacturiExterne)
QIR_REGISTER_WINDOW(TfrmClientFacturiExterne_Cauta)

ExportInvoiceValues calculValoriFactCE(const ExportInvoiceTotals& t) {
    // Pure arithmetic on the totals, with no rounding. Example: invoice 1000, collected 300,
    // expected 100, paid back 50, reduced by red documents 200 and as a red document 20. This
    // gives valDimin 180, valIncpl 250, valRest 570 and restDeIncasat 420.
    ExportInvoiceValues v;
    v.valDimin = t.valMonDiminNegru - t.valMonDiminRosu;
    v.valIncpl = t.valMonInc - t.valMonPl;
    // Equals valMon - valIncpl - valDimin, so the three figures shown in the label always add up
    // to the invoice total. Expected collections are left out here.
    v.valRest = t.valMon - t.valMonInc + t.valMonPl - t.valMonDiminNegru + t.valMonDiminRosu;
    // Follows the rest_de_incasat formula of kListSql: expected collections count as collected and
    // payments are ignored. The statement also returns 0 for a cancelled invoice, a case this
    // function cannot see, so a change of the formula belongs in both places.
    v.restDeIncasat = t.valMon - t.valMonInc - t.valMonIncPreviz - t.valMonDiminNegru + t.valMonDiminRosu;
    return v;
}

// The base class builds the editor from the spec; the body then adds what a spec cannot hold. The
// lambdas capture this window and are tied to its own datasets and widgets.
TfrmClientFacturiExterne::TfrmClientFacturiExterne(QWidget* parent) : TDocEditorWindow(fceSpec(), parent) {
    DocHooks& h = hooks();
    h.newHeader = [this](TDocEditorWindow&, Dataset& d) { newHeaderDefaults(d); };
    h.beforeHeaderPost = [this](TDocEditorWindow&, Dataset& d) { beforeSave(d); };
    // a saved line whose article gives no revenue account: the operator is told (the line stays)
    lines().afterPost += [this](Dataset& l) { invoices::warnMissingRevenueAccount(conn(), l); };
    m_values = new QLabel(this);
    m_values->setObjectName(QStringLiteral("lblValori"));
    mainColumn()->addWidget(m_values);
    // Two signals are needed: currentChanged covers moving to another invoice, and fieldChanged
    // covers edits of the invoice shown, so the label follows values before they are saved.
    connect(&header(), &Dataset::currentChanged, this, [this] { showValues(); });
    connect(&header(), &Dataset::fieldChanged, this, [this](const QString&) { showValues(); });
    // the report service's templates of the invoice's currency, filled as the list opens
    auto* g = new QGroupBox(QStringLiteral(" FactCE (JavaWebService) "), this);
    g->setObjectName(QStringLiteral("cxGroupBox_Print"));
    m_templates = new QComboBox(g);
    m_templates->setObjectName(QStringLiteral("cxComboBox1"));
    (new QVBoxLayout(g))->addWidget(m_templates);
    // Index count - 1 places the group just before the column's last item, which stays last. With
    // 5 items the group goes in at index 4; the print image added below then goes in at 5, after
    // the group and still before the last item.
    commandColumn()->insertWidget(commandColumn()->count() - 1, g);
    // the print image: the invoice printed on the workstation
    auto* image = new QToolButton(this);
    image->setObjectName(QStringLiteral("ImagePrint"));
    image->setToolTip(QStringLiteral("Print"));
    image->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    connect(image, &QToolButton::clicked, this, [this] { runGuarded([this] { printLocal(); }); });
    commandColumn()->insertWidget(commandColumn()->count() - 1, image);
    header().afterOpen += [this](Dataset&) { fillTemplates(); };
    // and again when the invoice shown is in another currency
    connect(&header(), &Dataset::currentChanged, this, [this] {
        // The list is refilled only when the currency group changes. Refilling on each row would
        // clear the combo and put the operator's chosen template back to the first one.
        if (templatesCurrency() != m_templatesCurrency) fillTemplates();
    });
}

// There are only two groups, so EUR and USD share "valuta". With no document the answer is "lei".
// The comparison is with the exact text "Lei", so any other spelling counts as foreign currency.
QString TfrmClientFacturiExterne::templatesCurrency() const {
    return hasDocument() && header().asString(QStringLiteral("moneda")) != QLatin1String("Lei")
               ? QStringLiteral("valuta")
               : QStringLiteral("lei");
}

// The group is remembered along with the fill, because the currentChanged handler compares against
// it to decide whether the list is still right.
void TfrmClientFacturiExterne::fillTemplates() {
    m_templates->clear();
    m_templatesCurrency = templatesCurrency();
    ensureFrmProcedures(session()).umpleComboBoxTipizate(m_templates, kTip, true,
                                                         m_templatesCurrency == QLatin1String("valuta"));
    // Choosing the first template lets printing and mail work without a further choice. If the
    // list is empty, currentText stays empty, and printService and mail both stop with a message.
    if (m_templates->count() > 0) m_templates->setCurrentIndex(0);
}

void TfrmClientFacturiExterne::printService() {
    if (!hasDocument()) return;
    BusyCursor busy;
    // The report service is given only the document's key and no values from the screen, so
    // pending edits would be missing from the print. The operator has to save or roll back first.
    if (hasPendingEdits()) {
        dialogs().message(QStringLiteral("Tastati Comit sau RollBack.."));
        return;
    }
    const QString tpl = m_templates->currentText();
    if (tpl.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
        return;
    }
    const DocumentKey k = key();
    QString err;
    // Whatever is thrown becomes a text in err, so an exception cannot skip the header refresh
    // below. The message is shown last, once the list is up to date.
    try {
        err = ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, true, tpl, tpl,
                                                          QStringLiteral("Open"), 1);
    } catch (...) {
        err = currentExceptionText(std::current_exception());
    }
    // the listing mark the service set, also after an error
    refreshHeader();
    if (!err.isEmpty()) dialogs().message(err, MessageKind::Error);
}

// False means that nothing was sent: the invoice was not ready, there was no template, no mail log
// was opened, or the sending itself reported failure. A PDF that could not be made is thrown as a
// UserError instead.
bool TfrmClientFacturiExterne::mail() {
    if (!invoices::readyToMail(*this)) return false;
    Dataset& h = header();
    const QString tpl = m_templates->currentText();
    if (tpl.isEmpty()) {
        dialogs().message(QStringLiteral("Nu aveti nici un tipizat pentru raport!"));
        return false;
    }
    invoices::InvoicePrintService print(conn());
    const QString adresa = print.partnerMailAddress(h.value(QStringLiteral("partener"))).trimmed();
    TfrmMesajeTransmitereEmail* log = invoices::openMailLog(adresa);
    // Without the log window there is nowhere to show progress and the send cannot go on, so the
    // mail ends before any PDF is made.
    if (!log) return false;
    BusyCursor busy;
    const DocumentKey k = key();
    // the PDF only saved, the invoice not marked as listed
    const QString err =
        ensureFrmProcedures(session()).printDocNume(k.dataDoc, k.tipDoc, k.nrDoc, false, tpl, kTip, QString(), 0);
    if (!err.isEmpty()) throw UserError(err);
    // Gives "FactCE.pdf". The name rests on kTip, which is also passed to printDocNume above, and
    // the file is looked for in tempFolder; changing one of these alone would leave the mail
    // without its attachment.
    const QString file = kTip + QStringLiteral(".pdf");
    log->addLine(QStringLiteral("Se transmite documentul ") + file);
    QString body = print.mailBodyText();
    // Used only when no mail text is configured: a plain sentence naming the attached file.
    if (body.isEmpty()) body = QStringLiteral("Factura se gaseste in fisierul atasat - ") + file;
    return invoices::sendInvoiceMail(*this, *log, adresa, QStringLiteral("Trimitere factura email"), body,
                                     QDir(TfrmProcedures::tempFolder()).filePath(file));
}

// The base class shows the editor first, as the label is computed from the header's current row.
void TfrmClientFacturiExterne::FormShow() {
    TDocEditorWindow::FormShow();
    showValues();
}

// Moves the editor to one given invoice; copiereFactura ends here to show the copy. With edits
// pending the list is not reopened, since that would replace the rows being edited, and
// openDocument alone deals with the request.
void TfrmClientFacturiExterne::openOnKey(const DocumentKey& key) {
    BusyCursor busy;
    // the list from the invoice's date, positioned on it
    if (!hasPendingEdits()) openFrom(key.dataDoc);
    openDocument(key);
    showValues();
}

// Without a document every figure comes from an empty result, so the label still has something to
// show.
ExportInvoiceValues TfrmClientFacturiExterne::values() const {
    if (!hasDocument()) return {};
    const Dataset& h = header();
    auto d = [&h](const char* f) { return h.value(QString::fromLatin1(f)).asDecimal(); };
    // The totals are filled by position: total, collected, expected, paid, reduced by red, reduced
    // as red. Reordering the fields of ExportInvoiceTotals would silently swap figures here.
    return calculValoriFactCE({d("val_mon"), d("val_mon_inc"), d("val_mon_inc_previz"), d("val_mon_pl"),
                               d("val_mon_dimin_negru"), d("val_mon_dimin_rosu")});
}

void TfrmClientFacturiExterne::showValues() {
    // Does nothing until the constructor has created the label, so an earlier call is harmless.
    if (!m_values) return;
    const ExportInvoiceValues v = values();
    // Rounding to 2 decimals is for display only; values() keeps full precision. The first arg
    // call fills %1 to %3 in one go and the second fills %4.
    m_values->setText(
        QStringLiteral("Diminuari: %1   Incasari/Plati: %2   Rest: %3   Zile scadenta: %4")
            .arg(v.valDimin.rounded(2).toString(), v.valIncpl.rounded(2).toString(), v.valRest.rounded(2).toString())
            .arg(dueDays()));
}

int TfrmClientFacturiExterne::dueDays() const {
    // An empty list normally gives 0 days, but a first invoice being added is in edit while the
    // list is still empty, and its dates must count.
    if (!header().isActive() || (header().isEmpty() && !header().isEditing())) return 0;
    return invoices::dueDays(header().asDate(QStringLiteral("data_doc")),
                             header().asDate(QStringLiteral("data_scadenta")));
}

void TfrmClientFacturiExterne::setDueDays(int days) {
    invoices::setDueDays(header(), days);
}

// Only warns; the due date typed is kept. A due date equal to the invoice date passes: for an
// invoice of 10 May, 9 May brings the message and 10 May does not.
void TfrmClientFacturiExterne::dueDateLeft() {
    const QDate doc = header().asDate(QStringLiteral("data_doc")),
                sc = header().asDate(QStringLiteral("data_scadenta"));
    if (doc.isValid() && sc.isValid() && doc > sc)
        dialogs().message(QStringLiteral("Data Scadentei trebuie sa fie ulterioara Datei Facturii"));
    showValues();
}

void TfrmClientFacturiExterne::newHeaderDefaults(Dataset& d) {
    const OperatorProfile& p = profile();
    // The day is taken once, so the invoice's date and the number requested for it belong to the
    // same day even around midnight.
    const QDate today = QDate::currentDate();
    d.setValue(QStringLiteral("tip_doc"), kTip);
    invoices::datedToday(d, today);
    d.setValue(QStringLiteral("emitent"), p.gEmitent);
    d.setValue(QStringLiteral("operator"), p.gEmitent);
    d.setValue(QStringLiteral("data_crono"), QDateTime::currentDateTime());
    d.setValue(QStringLiteral("magazie_sursa"), orNull(p.gMagazieSursaDefault));
    // always numbered by the database, whatever the operator's numbering setting
    d.setValue(QStringLiteral("nr_doc"), invoices::InvoiceService(conn()).nextExportInvoiceNumber(
                                             p.gEmitent, orNull(p.gMagazieSursaDefault), today));
}

// Last changes to the header before it is stored. The currency step comes first because the
// account step at the end compares the customer account with the invoice's currency.
void TfrmClientFacturiExterne::beforeSave(Dataset& h) {
    invoices::InvoiceService::currencyAtSave(h);
    // An invoice not issued on the computer counts as listed at midnight of its own date. This is
    // written at each save, so it follows a changed data_doc, whereas data_emitere below is filled
    // only while it is null.
    if (!h.asBool(QStringLiteral("da_nu_emis_calculator")))
        h.setValue(QStringLiteral("data_listare"), QDateTime(h.asDate(QStringLiteral("data_doc")), QTime(0, 0)));
    if (h.isNull(QStringLiteral("data_emitere")))
        h.setValue(QStringLiteral("data_emitere"), h.value(QStringLiteral("data_doc")));
    // the accounts: derived again when none is set or the customer account is in another currency
    invoices::defaultAccounts(conn(), h, kTip,
                              {QStringLiteral("conts_doc"), QStringLiteral("conts_doc_tva"),
                               QStringLiteral("conts_gar"), QStringLiteral("conts_gar_coresp")});
}

void TfrmClientFacturiExterne::afterPartnerPick(const PickedRow&) {
    Dataset& h = header();
    // the partner's transport, agent and term where it has them, and its
    // receivable account (else the company's) in the invoice's currency,
    // replacing the former partner's, as the database's generations write them
    const QHash<QString, Value> d = invoices::InvoiceService(conn()).partnerHeaderDefaults(
        h.value(QStringLiteral("partener")), kTip, h.asDate(QStringLiteral("data_doc")),
        h.value(QStringLiteral("moneda")));
    // Read before anything is copied, so the test below compares the partner's default currency
    // with the one the invoice had when the partner was picked.
    const QString moneda = h.asString(QStringLiteral("moneda"));
    invoices::copyPartnerDefaults(h, d, {"transport_nr", "comisionar", "data_scadenta"});
    // The accounts are tied to a currency. An invoice in EUR takes them only if the defaults are
    // for EUR; with defaults in another currency it keeps its own. An invoice with no currency yet
    // takes them as they are.
    if (moneda.isEmpty() || d.value(QStringLiteral("moneda")).asString() == moneda)
        invoices::copyPartnerDefaults(h, d, {}, {"conts_doc", "conta_doc"});
}

// Shared by the currency pick and by a cancelled list. It is the only step of the picker that
// changes moneda and curs, which keeps the two in agreement.
void TfrmClientFacturiExterne::afterCurrencyPick(const QString& moneda) {
    // "Lei" at 1; a currency without a rate at the invoice's date: the rates
    // window asks for it, and without that the invoice keeps its currency and rate
    const Value curs = docrules::isLei(Value(moneda))
                           ? Value(Decimal(1))
                           : invoices::rateOrAsk(conn(), moneda, header().value(QStringLiteral("data_doc")));
    docrules::takeCurrency(header(), moneda, curs, kFaraCurs);
}

void TfrmClientFacturiExterne::partnerPrice() {
    Dataset& l = lines();
    const Value pret = invoices::InvoiceService(conn()).partnerArticlePrice(header().value(QStringLiteral("partener")),
                                                                            l.value(QStringLiteral("articol")),
                                                                            header().value(QStringLiteral("moneda")));
    // Null means that no price is known for this partner, article and currency. The line is then
    // left alone and is not even put in edit.
    if (pret.isNull()) return;
    if (!l.isEditing()) l.edit();
    l.setValue(QStringLiteral("pret"), pret);
}

void TfrmClientFacturiExterne::duplicateLine() {
    Dataset& l = lines();
    if (!hasDocument() || !l.isActive() || l.isEmpty()) return;
    // Saves the line being edited first, so the source row is stored before a second one is added.
    if (l.isEditing()) l.post();
    // The values are collected before append, because append makes the new row current and l.value
    // would then read the empty line.
    QList<QPair<QString, Value>> values;
    for (const QString& f : l.fieldNames()) {
        // Read-only fields cannot be written to the new row, so they are left out of the copy.
        if (l.fieldDef(l.fieldIndex(f)).readOnly) continue;
        values.append({f, l.value(f)});
    }
    l.append();
    for (const auto& [f, v] : values) l.setValue(f, v); // scv included: the operator changes it before saving
}

// ----------------------------------------------------------------- copy, storno

void TfrmClientFacturiExterne::copiereFactura() {
    if (!hasDocument()) return;
    const DocumentKey source = key();
    const OperatorProfile& p = profile();
    // what a new invoice would get, kept when the dialog gives no date or number
    QDate data = QDate::currentDate();
    // An empty number means that none was chosen; it is the sign, further down, to ask the
    // database for the next one.
    QString nr;
    auto& cop = form<TfrmClientFactCopE>();
    cop.propose(source.dataDoc, source.nrDoc);
    if (cop.showModal() == QDialog::Accepted) {
        const auto [d, n] = cop.target();
        // Date and number are taken together or not at all. A date with no number brings the
        // message, and the copy then goes on with today's date and the next free number.
        if (d.isValid() && !n.isEmpty()) {
            data = d;
            nr = n;
        } else {
            dialogs().message(QStringLiteral("Data/Numar Factura necompletat"));
        }
    }
    try {
        invoices::InvoiceService svc(conn());
        if (nr.isEmpty()) nr = svc.nextExportInvoiceNumber(p.gEmitent, orNull(p.gMagazieSursaDefault), data).asString();
        // The number returned by the service replaces the one asked for, and it is the one used to
        // open the copy.
        nr = svc.copyExportInvoice(source, data, nr, p.gEmitent, orNull(p.gMagazieSursaDefault));
    } catch (const DbError& e) {
        // A database refusal is shown and the editor stays on the source invoice.
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    openOnKey({data, kTip, nr});
}

void TfrmClientFacturiExterne::diminueaza() {
    if (!hasDocument()) return;
    // Zero is refused as well as a positive total: an invoice of -500 goes on, one of 0 or 500
    // stops with the message.
    if (header().value(QStringLiteral("val_mon")).asDecimal().sign() >= 0) {
        dialogs().message(QStringLiteral("Trebuie sa fiti pe o factura in rosu ! Doar facturile in rosu diminueaza!"));
        return;
    }
    form<TfrmDoc_Dimin_pg>().showOn(key());
    // The links window is modal, so this runs after the operator has finished with it and brings
    // in the reduction totals the label needs.
    refreshHeader();
    showValues();
}

// ----------------------------------------------------------------- the search

TfrmClientFacturiExterne_Cauta::TfrmClientFacturiExterne_Cauta()
    : TDocListSearch(QStringLiteral("frmClientFacturiExterne_Cauta"), form<TfrmClientFacturiExterne>().conn(), kListSql,
                     QStringLiteral("dsFactCE"),
                     []() -> TDocEditorWindow& { return form<TfrmClientFacturiExterne>(); }) {
    setWindowTitle(QStringLiteral("Cautare Facturi Externe"));
    auto* root = new QVBoxLayout(this);
    addDateBar(root)->addStretch();
    // its own list, read-only; a double click shows the editor on the row
    grid::GridWidget* grid = addGrid(QStringLiteral("gridFactCE"));
    // These must be column names that kListSql returns, since the search runs the same statement
    // as the editor.
    for (const char* f : {"data_doc", "nr_doc", "partener", "moneda", "val_mon", "val_mon_inc", "val_mon_pl",
                          "val_mon_dimin_negru", "val_mon_dimin_rosu", "rest_de_incasat", "data_scadenta", "obs_txt"})
        grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    // Sent once, after the whole set of columns has been added, so the grid rebuilds its view a
    // single time.
    emit grid->grid().columnsChanged();
    grid->setReadOnly(true);
    grid->setFilterRowVisible(true);
    root->addWidget(grid, 1);
    chooseOnDoubleClick();
}

void TfrmClientFacturiExterne_Cauta::FormShow() {
    // 1 January 1900 in the start box means that no date has been chosen yet, and it is replaced
    // by today. Any other date is kept, so showing the search again reads from the same start.
    if (m_from->date() == QDate(1900, 1, 1)) setFrom(today());
    // an editor already on a document keeps its list and the search shows that document
    m_list.read(m_from->date(), form<TfrmClientFacturiExterne>().hasDocument() ? DocSearchList::EditorList::Keep
                                                                               : DocSearchList::EditorList::Reread);
}

} // namespace qir
