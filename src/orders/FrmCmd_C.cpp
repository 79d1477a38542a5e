/*
 * Edits client orders: a spec tells the general document editor which fields, columns, pickers,
 * menu entries and commands to show, and the window class supplies the code they run. A typical
 * action checks that an order is there, asks for choices in a dialog, calls ClientOrderService
 * with the order's key and then re-reads the order, since the database did the writing. Two
 * further datasets follow the header and list the documents made from the order and what remains
 * to deliver. The search window at the end lists orders with the same header query and is tied
 * back to the editor.
 */
#include "orders/FrmCmd_C.h"
#include "core/Today.h"
#include "app/families/EditorStockViews.h"
#include "app/families/WindowDataset.h"
#include "core/ChangeNotice.h"
#include "core/DatasetShow.h"
#include "core/NextNumber.h"
#include "core/Session.h"
#include "orders/FrmCmdB2B.h"
#include "orders/ClientOrderService.h"
#include "orders/OrderPrintService.h"
#include "orders/checks/FrmVerificariDoc.h"
#include "orders/copy/FrmCopiereComanda.h"
#include "orders/credit/FrmInformatiiCreditare.h"
#include "orders/discount/FrmDiscountCmd_C.h"
#include "orders/delivery/FrmLocatiiLivrare.h"
#include "orders/reservations/FrmRezervari.h"
#include "orders/responsibilities/FrmResponsabilitati.h"
#include "orders/stock/FrmStocComanda.h"
#include "app/families/DocPickSources.h"
#include "app/windows/FrmExportGrid.h"
#include "app/families/FromDateBar.h"
#include "app/families/GridButtons.h"
#include "app/windows/FrmGenerareParametrii.h"
#include "app/windows/FrmSalSearchAll.h"
#include "app/families/DocRules.h"
#include "app/door/DocumentContracts.h"
#include "app/door/NotAvailable.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/StockKeys.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qir {

namespace {

// Goes into the spec and the pricing calls, and genNerezervate compares the order's kind with it.
// The header query repeats the same text as a literal, so the two have to be changed together.
const QString kTip = QStringLiteral("Cmd_C");
const QString kLei = QStringLiteral("Lei");
const QString kFaraCurs = QStringLiteral("Completati cursul monedei facturii la data facturii !");
// Shown by genDoc and genFact when a line is still in edit. The documents are made in the database
// from what is stored there, so the line has to be posted or dropped first.
const QString kComit = QStringLiteral("Tastati Comit sau RollBack..");
const QString kFaraPreturi = QStringLiteral("Acest client are politica de pret 'client' si nu are declarate "
                                            "preturi. Va rugam sa remediati situatia!");

// The editor's grid queries: the orders from a date, an order's lines, the
// documents made from it and what remains to deliver.
const QString kHeaderSql = QStringLiteral(R"(
select doc.*, cast(case when doc.data_doc > '2012-12-31' then case when doc.da_nu_tva_la_incasare
                   then cast('TVA LA INCASARE' as varchar(15)) end end as varchar(15)) as tva_la_incasare_text,
       partener.gr_partener, partener.cod_eu_la_partener,
       (select max(b.data_crono) from b2b_cmd b
         where b.data_doc = doc.data_doc and b.tip_doc = doc.tip_doc and b.nr_doc = doc.nr_doc) as data_crono_b2b
  from doc join partener on partener.partener = doc.partener
 where doc.data_doc >= :pDataS and doc.tip_doc = 'Cmd_C'
 order by doc.data_doc, doc.tip_doc, doc.nr_doc)");
// The view is matched on the order's key and also on delivery place and VAT rate. An empty place
// or rate on the line is turned into '' or 0 for the match, because in SQL a null equals nothing
// and such a line would show no documents. Lines with the same place and rate therefore show the
// same delivery note and invoice. The left joins keep a line that has no document yet, or whose
// article is not found.
const QString kLinesSql = QStringLiteral(R"(
select doc_poz.*, v.data_doc_avzc, v.tip_doc_avzc, v.nr_doc_avzc, v.data_stoc_avzc,
       v.data_doc_factc, v.tip_doc_factc, v.nr_doc_factc, v.data_stoc_factc, articol.cod_ean
  from doc_poz
  left join view_cmdc_avzc_factc v
         on v.data_doc_cmdc = doc_poz.data_doc and v.tip_doc_cmdc = doc_poz.tip_doc and v.nr_doc_cmdc = doc_poz.nr_doc
        and v.locatie_livrare = coalesce(doc_poz.locatie_livrare, '') and v.proc_tva = coalesce(doc_poz.proc_tva, 0)
  left join articol on articol.articol = doc_poz.articol
 where doc_poz.data_doc = :data_doc and doc_poz.tip_doc = :tip_doc and doc_poz.nr_doc = :nr_doc
 order by doc_poz.scv)");
// The _cmdc columns hold the order's key and are compared with the header's values; the plain
// data_doc, tip_doc and nr_doc, used for the sorting, belong to the document made from the order.
// The parameters carry the header's field names, as in the key given to setMaster.
const QString kDocumentsSql =
    QStringLiteral("select * from view_cmdc_ref_avz_fact where data_doc_cmdc = :data_doc and "
                   "tip_doc_cmdc = :tip_doc and nr_doc_cmdc = :nr_doc order by data_doc, tip_doc, nr_doc");
const QString kRestSql =
    QStringLiteral("select * from view_cmdc_cant_rest_de_livrat where data_cmd = :data_doc and "
                   "tip_cmd = :tip_doc and nr_cmd = :nr_doc order by data_cmd, tip_cmd, nr_cmd, scv_min");
QIR_SQL_STATEMENT("orders", "frmCmd_C/header", kHeaderSql)
QIR_SQL_STATEMENT("orders", "frmCmd_C/lines", kLinesSql)
QIR_SQL_STATEMENT("orders", "frmCmd_C/dscmdc_avzc_factc", kDocumentsSql)
QIR_SQL_STATEMENT("orders", "frmCmd_C/dsRestDeLivrat", kRestSql)

TfrmCmd_C& cmd(TDocEditorWindow& w) { return static_cast<TfrmCmd_C&>(w); }

// Asks for the policy of the partner on the header at each call and keeps no copy, so after a
// change of partner the next article pick already follows the new one.
QString policyOf(const TDocEditorWindow& w) {
    return docrules::partnerPolicy(w.conn(), w.header().value(QStringLiteral("partener")));
}
// Turns blank text into null, so a missing default is stored as absent and not as an empty string.
// The test is made on trimmed text but the value is kept as it came: two spaces give null, while "
// M1" stays " M1" with its space.
Value orNull(const QString& s) { return s.trimmed().isEmpty() ? Value() : Value(s); }

// Re-reads the order on every way out of an action (a refusal, an error, a cancel).
class RefreshAtEnd {
public:
    // With rest true the list of what remains to deliver is opened even if it was closed; with
    // false it is re-read only when already open. The guard must be a named local variable: an
    // unnamed temporary would be destroyed at once and re-read the order before the action has
    // run.
    RefreshAtEnd(TfrmCmd_C& w, bool rest) : m_w(w), m_rest(rest) {}
    // Runs also while a UserError or DbError is on its way out of the action. An exception that
    // left a destructor at that point would end the program, so whatever the re-read throws is
    // stopped here and the first error still reaches the operator.
    ~RefreshAtEnd() {
        try {
            m_w.refreshOrder(m_rest);
        } catch (...) {
            // a failed re-read leaves the lists as they were
        }
    }

private:
    TfrmCmd_C& m_w;
    bool m_rest;
};

// Builds the whole description as one value, which the constructor passes to the base class before
// the members of TfrmCmd_C exist. For that reason the handlers capture no window: they receive it
// as an argument when they run, and those that need the order editor cast it with cmd(), which is
// valid because this spec is used for that class alone.
DocEditorSpec cmdSpec() {
    DocEditorSpec s;
    s.name = QStringLiteral("frmCmd_C");
    s.caption = QStringLiteral("Comanda Client");
    s.helpPage = QStringLiteral("frmClientCmd_C.htm");
    s.linesCaption = QStringLiteral("  Pozitii Comanda");
    s.tipDoc = kTip;
    s.role = ConnectionRole::PgConn;
    s.mode = DocHeaderMode::ListFromDate;
    s.workPointLimited = true;
    s.headerSql = kHeaderSql;
    s.linesSql = kLinesSql;
    // The names are columns of the header query, and not all of them are stored in doc:
    // data_crono_b2b comes from the subquery on b2b_cmd and is what vizB2B hands to the B2B
    // window. A field added here needs its column in the query too.
    s.headerFields = {{"data_doc", "*Data", false, false, true},
                      {"tip_doc", "Tip", true},
                      {"nr_doc", "*NrDoc"},
                      {"data_crono", "Creat", true},
                      {"partener", "*Partener"},
                      {"partener_punct_lucru", "*PL"},
                      {"ruta", "Ruta"},
                      {"moneda", "*Moneda"},
                      {"curs", "*Curs"},
                      {"curs_ref", "*CursRef"},
                      {"magazie_sursa", "Magazie"},
                      {"magazie_dest", "MagRezerv"},
                      {"transport", "Transporta"},
                      {"mod_livrare_marfa", "ModLiv"},
                      {"data_livrare", "Data Livrare"},
                      {"data_inchidere", "Data Inchid"},
                      {"data_anulare", "Data Anulare"},
                      {"data_pvr", "Data Rezerv"},
                      {"data_incarcare", "DataIncarcare"},
                      {"data_scadenta", "DataScadenta"},
                      {"data_stoc", "DataStoc"},
                      {"data_listare", "DataListare"},
                      {"loc_destinatie", "LocDest"},
                      {"val_mon", "Valoare", true},
                      {"val_mon_marfa", "Baza", true},
                      {"val_mon_tva", "TVA", true},
                      {"comisionar", "Comisionar"},
                      {"proc_discount_aplicat", "*Discount Aplicat", true},
                      {"com_int", "*Comanda", true},
                      {"loc", "*Loc", true},
                      {"cine_preda", "ProcesatorC-da"},
                      {"val_transport", "Min.Procesare"},
                      {"conts_doc", "*Cont transfer", true},
                      {"conta_doc", "Cont", true},
                      {"reprezentind", "ObsRezervare"},
                      {"data_doc_baza", "DataDocBaza"},
                      {"nr_doc_baza", "*Order"},
                      {"cod_obs", "CodObs"},
                      {"data_edi", "DataEDI", true},
                      {"emitent", "*Emitent"},
                      {"operator", "*Operator", true},
                      {"da_nu_scazut_total_stoc", "ScazutTotalStoc", true},
                      {"banca", "Client Banca"},
                      {"cont_banca", "Cont"},
                      {"banca_eu", "Emitent Banca"},
                      {"cont_banca_eu", "Cont"},
                      {"conditii_plata", "ModPlata"},
                      {"data_crono_b2b", "Data cmd B2B", true},
                      {"obs_txt", "Observatii", false, true}};
    // In the lines grid the date columns of the delivery note and of the invoice carry the button
    // that generates the document, and the number columns the button that opens it.
    DocColumn genDoc("data_doc_avzc", "DataAVZ_C", 10, true);
    genDoc.button = [](TDocEditorWindow& w) { cmd(w).genDoc(); };
    DocColumn vizAvz("nr_doc_avzc", "NrAVZ_C", 10, true);
    vizAvz.button = [](TDocEditorWindow& w) { cmd(w).vizAvz(); };
    DocColumn genFact("data_doc_factc", "DataFact", 10, true);
    genFact.button = [](TDocEditorWindow& w) { cmd(w).genFact(); };
    DocColumn vizFact("nr_doc_factc", "NrFact", 10, true);
    vizFact.button = [](TDocEditorWindow& w) { cmd(w).vizFact(); };
    // The two kind columns are not shown, but their values decide what vizAvz and vizFact open, so
    // the query has to go on returning them.
    DocColumn tipAvz("tip_doc_avzc", "tip_doc_avzc", 6, true);
    tipAvz.hidden = true;
    DocColumn tipFact("tip_doc_factc", "tip_doc_factc", 6, true);
    tipFact.hidden = true;
    // The button on the line number opens the stock list; stockPick then prices the chosen article
    // and fills the line from the lot.
    DocColumn scv("scv", "Scv", 4);
    scv.button = [](TDocEditorWindow& w) { cmd(w).stockPick(); };
    s.lineColumns = {scv,
                     {"articol", "Articol", 26},
                     {"detaliu_articol", "DetaliuArticol", 16},
                     {"cant", "Cant", 9},
                     {"pret", "Pret", 10},
                     {"um", "UM", 5},
                     {"proc_tva", "%TVA", 6},
                     {"nr_um_ambalare", "NrUmAmbalare", 6},
                     {"lot", "Grupare", 8},
                     {"nr_doc_initial", "NrDocInitial", 10},
                     {"proc_discont_emitent", "ProcDiscontEmitent", 6},
                     {"com_int", "ComInt", 10},
                     {"locatie_livrare", "LocatieLivrare", 12},
                     {"cant_comandata", "CantComandata", 8},
                     genDoc,
                     tipAvz,
                     vizAvz,
                     {"data_stoc_avzc", "DataStocAVZ_C", 10, true},
                     genFact,
                     tipFact,
                     vizFact,
                     {"data_stoc_factc", "DataStocFact", 10, true},
                     {"detaliu_text", "DetaliuText", 16},
                     {"cod_ean", "CodEan", 13, true},
                     {"data_expirare", "DataExpirare", 10},
                     {"pret_vanz_lei_initial", "PretVanzLeiInitial", 10, true}};
    // A new order starts in lei at rate 1, the same pair afterCurrencyPick writes when lei is
    // chosen. Defaults that depend on the day, the operator's profile or the database are added
    // later by newHeaderDefaults.
    s.newHeader = {{"moneda", Value(kLei)}, {"curs", Value(Decimal(1))}, {"da_nu_contare", Value(false)}};
    s.closeText = CloseText::TastatiComit;
    s.closeWatch = DocWatch::HeaderOnly;
    using PF = ClientOrderService::PriceFunction;
    // Makes a menu handler for one price function. The value is captured by copy, because the
    // handler is called long after this function has returned, and it travels as an int because
    // functiePret takes one and casts it back.
    auto price = [](PF f) { return [f](TDocEditorWindow& w) { cmd(w).functiePret(int(f)); }; };
    s.menuCaption = QStringLiteral("ModificarePret");
    s.menu = {
        {QStringLiteral("Modificare Preturi (fara pozitie separata de discount)"), true,
         [](TDocEditorWindow& w) { cmd(w).discountPeOrdin(false); }},
        {QStringLiteral("Pozitie separata de discount"), true,
         [](TDocEditorWindow& w) { cmd(w).discountPeOrdin(true); }},
        {QStringLiteral("Genereaza pozitii separate de discount conform %disc de pe pozitie  Cmd_C"), true,
         price(PF::LineDiscounts)},
        {QStringLiteral("Modificare pret pe baza %discount de pe pozitie Cmd_C"), true,
         price(PF::PricesFromLineDiscounts)},
        {QStringLiteral("Extragere TVA din pret"), true, price(PF::ExtractVat)},
        {QStringLiteral("Adaugare TVA in pret"), true, price(PF::AddVat)},
        {QStringLiteral("Revenire la pret (conform politicii de pret)"), true, price(PF::PolicyPrices)},
    };
    // Entries are put in the submenu by their caption, so these texts must match the ones above
    // letter for letter, down to the two spaces before "Cmd_C" in the third. The VAT entries and
    // the return to policy prices are not named here and stay outside the group.
    for (const char* c : {"Modificare Preturi (fara pozitie separata de discount)", "Pozitie separata de discount",
                          "Genereaza pozitii separate de discount conform %disc de pe pozitie  Cmd_C",
                          "Modificare pret pe baza %discount de pe pozitie Cmd_C"})
        s.menuGroups.insert(QString::fromLatin1(c), QStringLiteral("Discount in %"));
    s.keepOnClose = true; // the list and its lines stay for the search and the other windows
    s.refreshHeaderAfterLine = true; // the totals the database keeps

    using C = CopyWhen;
    // the partner is written by its after-step, which first reads what the former partner filled
    DocPicker partner = headerPicker("partener", win::TfrmPartener, {});
    partner.after = [](TDocEditorWindow& w, const PickedRow& src) { cmd(w).afterPartnerPick(src); };
    DocPicker moneda = headerPicker("moneda", win::TfrmMoneda, {});
    moneda.after = [](TDocEditorWindow& w, const PickedRow& src) {
        cmd(w).afterCurrencyPick(src.value(QStringLiteral("moneda")).asString());
    };
    // a cancelled list still takes the rate of a foreign currency the order
    // has without one (a rate it has, typed or not, stays)
    moneda.afterCancel = [](TDocEditorWindow& w) {
        // Leaves before anything is touched unless the rate is missing, so closing the currency
        // list without a choice does not put the header in edit for nothing.
        if (!docrules::missingRate(w.header().value(QStringLiteral("moneda")),
                                   w.header().value(QStringLiteral("curs"))))
            return;
        if (!w.header().isEditing()) w.header().edit();
        cmd(w).afterCurrencyPick(w.header().asString(QStringLiteral("moneda")));
    };
    DocPicker pl = workPointPicker(win::TfrmPartener_Punct_Lucru_Partener,
                                   {{"partener_punct_lucru", "partener_punct_lucru"}, {"comisionar", "comisionar"}});
    // Each pair gives the column of the list and then the field of the order. The names differ
    // where one list serves several fields: magazie goes to magazie_sursa or to magazie_dest, and
    // emitent to comisionar, cine_preda or emitent. The place that comes with com_int is taken
    // only into an empty loc, so one chosen earlier is kept.
    s.pickers = {
        partner,
        pl,
        moneda,
        headerPicker("ruta", win::TfrmRuta, {{"ruta", "ruta"}}),
        headerPicker("magazie_sursa", win::TfrmMagazie, {{"magazie", "magazie_sursa"}}),
        headerPicker("magazie_dest", win::TfrmMagazie, {{"magazie", "magazie_dest"}}),
        headerPicker("transport", win::TfrmDiscountAlteTransport, {{"transport", "transport"}}),
        headerPicker("mod_livrare_marfa", win::TfrmModLivrareMarfa, {{"mod_livrare_marfa", "mod_livrare_marfa"}}),
        commissionAgentPicker("comisionar", {{"emitent", "comisionar"}}),
        headerPicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}, {"loc", "loc", C::TargetEmpty}}),
        headerPicker("loc", win::TfrmLoc, {{"loc", "loc"}}),
        headerPicker("conts_doc", win::TfrmConta, {{"conts", "conts_doc"}, {"conta", "conta_doc"}}),
        headerPicker("cine_preda", win::TfrmEmitenti, {{"emitent", "cine_preda"}}),
        headerPicker("emitent", win::TfrmEmitenti, {{"emitent", "emitent"}}),
        headerPicker("cod_obs", win::TfrmObs, {{"cod_obs", "cod_obs"}}),
        partnerRowsPicker("banca", win::TfrmPartener_Banca, {{"banca", "banca"}, {"cont_banca", "cont_banca"}}),
        headerPicker("banca_eu", win::TfrmEu_Banca, {{"banca", "banca_eu"}, {"cont_banca", "cont_banca_eu"}}),
        headerPicker("conditii_plata", win::TfrmModPlata, {{"mod_plata", "conditii_plata"}}),
    };
    // the article by the partner's policy
    DocPicker art = partnerArticlePicker(kFaraPreturi);
    // The picker leaves the writing of article and price to this step, because where the price
    // comes from depends on the partner's policy.
    art.after = [](TDocEditorWindow& w, const PickedRow& src) { cmd(w).afterArticlePick(src); };
    s.pickers += QList<DocPicker>{
        art,
        linePicker("com_int", win::TfrmCom_int, {{"com_int", "com_int"}}),
        linePicker("detaliu_articol", win::TfrmDetaliu_articol, {{"detaliu_articol", "detaliu_articol"}}),
        linePicker("nr_um_ambalare", win::TfrmDiscount_alte_ambalare, {{"nr_um_ambalare", "nr_um_ambalare"}}),
        linePicker("proc_tva", win::TfrmTVA, {{"proc_tva", "proc_tva"}}),
        linePicker("um", win::TfrmUm, {{"um", "um"}}),
    };

    // Some of these commands also have a button under the tabs: the invoice from delivery notes,
    // the document from what remains and the document view. Both places call the same method, so
    // checks belong in the method and not in the handler.
    s.commands = {
        {QStringLiteral("Cautare"), true,
         [](TDocEditorWindow&) {
             // The window is looked up by its key and may not be there, in which case the result
             // is null and nothing is opened.
             if (Form* f = windowOrNotAvailable(win::TfrmCmd_Cauta, QStringLiteral("Cautare"))) f->showForm();
         }},
        {QStringLiteral("&D"), false, [](TDocEditorWindow& w) { cmd(w).duplicateLine(); }},
        {QStringLiteral("Import Pozitii Excel"), false, [](TDocEditorWindow& w) { cmd(w).importExcel(); }},
        {QStringLiteral("Generare Factura din avize"), false, [](TDocEditorWindow& w) { cmd(w).genFactDinAvize(); }},
        {QStringLiteral("Generare Document din rest de livrat in limita stocului"), false,
         [](TDocEditorWindow& w) { cmd(w).genDinRest(); }},
        {QStringLiteral("Genereaza Comanda Produse Nerezervate"), true,
         [](TDocEditorWindow& w) { cmd(w).genNerezervate(); }},
        {QStringLiteral("Rezervare Stoc"), true, [](TDocEditorWindow& w) { cmd(w).rezervareStoc(); }},
        {QStringLiteral("Produse din Comanda Nerezervate"), false,
         [](TDocEditorWindow& w) { cmd(w).produseNerezervate(); }},
        {QStringLiteral("Anulare Rezervare"), false, [](TDocEditorWindow& w) { cmd(w).anulareRezervare(); }},
        {QStringLiteral("Verifica Rezervari curente"), false, [](TDocEditorWindow& w) { cmd(w).rezervariCurente(); }},
        {QStringLiteral("Oferta Stoc"), true, [](TDocEditorWindow& w) { cmd(w).ofertaStoc(); }},
        {QStringLiteral("Oferta Stoc Cumulat"), true, [](TDocEditorWindow& w) { cmd(w).ofertaStocCumulat(false); }},
        {QStringLiteral("Oferta Stoc Cumulat pe Lot"), true,
         [](TDocEditorWindow& w) { cmd(w).ofertaStocCumulat(true); }},
        {QStringLiteral("StocPrevizionat"), true, [](TDocEditorWindow& w) { cmd(w).stocPrevizionat(); }},
        {QStringLiteral("VerifStocDoc si Echivalente"), false, [](TDocEditorWindow& w) { cmd(w).verifStocDoc(); }},
        {QStringLiteral("VerificaPret"), false, [](TDocEditorWindow& w) { cmd(w).verificaPret(); }},
        {QStringLiteral("LocatiiLivrare"), false, [](TDocEditorWindow& w) { cmd(w).locatiiLivrare(); }},
        // under the lines: the VAT out of the prices (once) and back into them
        {QStringLiteral("ExtragereTVA"), true, [](TDocEditorWindow& w) { cmd(w).extragereTva(false); }},
        {QStringLiteral("AnulareExtragereTVA"), true, [](TDocEditorWindow& w) { cmd(w).extragereTva(true); }},
        {QStringLiteral("LocatiiLivrarePozitie"), false, [](TDocEditorWindow& w) { cmd(w).locatiiLivrarePozitie(); }},
        {QStringLiteral("UrmarireLivrare"), false, [](TDocEditorWindow& w) { cmd(w).urmarireLivrare(); }},
        {QStringLiteral("Responsabilitati"), false, [](TDocEditorWindow& w) { cmd(w).responsabilitati(); }},
        {QStringLiteral("Copiere"), false, [](TDocEditorWindow& w) { cmd(w).copiere(); }},
        {QStringLiteral("LimitaCreditare"), false, [](TDocEditorWindow& w) { cmd(w).limitaCreditare(); }},
        {QStringLiteral("GenerezComLivDinRez"), true, [](TDocEditorWindow& w) { cmd(w).genComLiv(); }},
        {QStringLiteral("Emitere AVZ_C"), false, [](TDocEditorWindow& w) { cmd(w).emitereAvz(); }},
        {QStringLiteral("Vizualizare document"), false, [](TDocEditorWindow& w) { cmd(w).vizDocument(); }},
        {QStringLiteral("Doc. Generate"), false, [](TDocEditorWindow& w) { cmd(w).docGenerate(); }},
        {QStringLiteral("Vezi cmd B2B"), false, [](TDocEditorWindow& w) { cmd(w).vizB2B(); }},
        {QStringLiteral("Adr"), false, [](TDocEditorWindow& w) { cmd(w).adrLivrare(); }},
        {QStringLiteral("ExportGridPozitii"), false,
         [](TDocEditorWindow& w) {
             // The export window receives a pointer to this window's own lines grid and not a
             // copy, so it has to be set on every call, before the window is shown.
             auto& e = form<Tfrm_Export_Grid>();
             e.ExpGrid = &w.linesGrid().grid();
             e.showForm();
         }},
        DocumentSideWindow::command(QStringLiteral("GreutatiArticole"), win::TfrmGreutatePoz),
        DocumentSideWindow::command(QStringLiteral("Scanari"), win::TfrmVerifStocTerminaleMobile),
        {QStringLiteral("DetaliiLivrare"), false, [](TDocEditorWindow& w) { cmd(w).detaliiLivrare(); }},
        {QStringLiteral("Incepe"), false, [](TDocEditorWindow& w) { cmd(w).incepeScanare(); }},
    };
    return s;
}

} // namespace

QIR_REGISTER_WINDOW(TfrmCmd_C)
QIR_REGISTER_WINDOW(TfrmCmd_Cauta)

TfrmCmd_C::TfrmCmd_C(QWidget* parent) : TDocEditorWindow(cmdSpec(), parent) {
    // Both lists use the header's connection, so they see what its session sees, including changes
    // not committed yet. They have to exist before buildTabs, which puts them in its grids, and
    // they are tied to the header by the three fields of the order's key.
    Connection* c = header().connection();
    const QHash<QString, QString> key{{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
                                      {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
                                      {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")}};
    m_docs = new Dataset(c, kDocumentsSql, this);
    m_docs->setObjectName(QStringLiteral("dscmdc_avzc_factc"));
    m_docs->setMaster(&header(), key, false);
    m_rest = new Dataset(c, kRestSql, this);
    m_rest->setObjectName(QStringLiteral("dsRestDeLivrat"));
    m_rest->setMaster(&header(), key, false);

    DocHooks& h = hooks();
    h.newHeader = [this](TDocEditorWindow&, Dataset& d) { newHeaderDefaults(d); };
    // An order posted without a delivery date gets its document date: one dated 5 March with
    // data_livrare empty is stored with 5 March. A date the operator gave is left alone.
    h.beforeHeaderPost = [](TDocEditorWindow&, Dataset& d) {
        if (d.isNull(QStringLiteral("data_livrare")))
            d.setValue(QStringLiteral("data_livrare"), d.value(QStringLiteral("data_doc")));
    };
    h.beforeLinePost = [this](TDocEditorWindow&, Dataset& l) { linesToBoxes(l); };
    // a packaging change re-prices the line
    connect(&lines(), &Dataset::fieldChanged, this, [this](const QString& f) {
        // A new packaging starts a repricing, except while m_repricing is set.
        // ProceseazaPretPozitie and reprice set it while they fill the line, so their own writes
        // cannot start another pricing inside the first.
        if (f == QLatin1String("nr_um_ambalare") && !m_repricing) runGuarded([this] { reprice(); });
    });
    buildTabs();
    buildPrintGroups();
    buildLocalPrintButtons();
    // A delivery note or invoice deleted elsewhere changes the document columns of the lines and
    // both lists under them. Other tables, other kinds of change and deletes made by this window's
    // own header are ignored. The callback holds a pointer to the window, so the subscription is
    // kept in m_notice for the destructor to end.
    m_notice = ChangeNotice::subscribe([this](const TableChange& c) {
        if (c.table != QLatin1String("doc") || c.kind != TableChange::Kind::Deleted || c.source == &header()) return;
        // a delete not committed yet is not seen from this window's session:
        // its writer announces it again after the commit
        const Connection* writer = c.source ? c.source->connection() : nullptr;
        // A notice without a source or connection is treated as already committed and the lists
        // are re-read at once.
        if (writer && writer->inTransaction()) return;
        afterDocumentDeleted();
    });
}

// The subscription must end with the window, otherwise the next notice would call into a destroyed
// object.
TfrmCmd_C::~TfrmCmd_C() { ChangeNotice::unsubscribe(m_notice); }

// Re-reads what is open and opens nothing. The header is left as it is, and lines in edit are
// skipped so that what the operator is typing is not lost.
void TfrmCmd_C::afterDocumentDeleted() {
    if (!header().isActive()) return;
    if (lines().isActive() && !lines().isEditing()) lines().refresh();
    if (m_docs->isActive()) m_docs->refresh();
    if (m_rest->isActive()) m_rest->refresh();
}

// One object for the whole program, made at the first call. Callers get a reference to it, so a
// change to the lists is seen by each window the next time it is shown.
CmdCompanyLists& CmdCompanyLists::get() {
    static CmdCompanyLists lists;
    return lists;
}

void TfrmCmd_C::buildTabs() {
    // The button is built hidden for every company; FormShow decides from the company's fiscal
    // code whether it appears and adds the customer's name to its text.
    m_dsv = new QPushButton(this);
    m_dsv->setObjectName(QStringLiteral("btnEmitereDocumente"));
    m_dsv->setAutoDefault(false);
    m_dsv->hide();
    connect(m_dsv, &QPushButton::clicked, this, [this] {
        // The menu is made anew at each click and lives only while exec runs, so it can stay on
        // the stack. Both entries lead to emitereDsv, which is told by its argument to make
        // invoices or delivery notes.
        QMenu m(this);
        m.addAction(QStringLiteral("Emitere FactCI - DSV"), this, [this] { runGuarded([this] { emitereDsv(true); }); });
        m.addAction(QStringLiteral("Emitere AVZ_C - DSV"), this, [this] { runGuarded([this] { emitereDsv(false); }); });
        m.exec(m_dsv->mapToGlobal(QPoint(0, m_dsv->height())));
    });
    mainColumn()->addWidget(m_dsv, 0, Qt::AlignLeft);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabsComanda"));
    // Builds one tab: a read-only grid over the given dataset and under it a row with one command
    // button. The row is returned so that the caller can add to it, as is done for the documents
    // tab but not for the tab of what remains.
    auto page = [this](Dataset* ds, const QString& title, const QString& gridName,
                       const QList<QPair<const char*, const char*>>& cols, const QString& buttonCaption,
                       std::function<void()> run) {
        auto* w = new QWidget(m_tabs);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(4, 4, 4, 4);
        grid::GridWidget* g = readOnlyGrid(w, ds, gridName, cols);
        // the grid keeps a row in sight above its navigator, whatever the
        // lines leave it
        g->setMinimumHeight(g->minimumSizeHint().height() + (g->fontMetrics().height() + 6));
        v->addWidget(g, 1);
        // its commands on one row under it
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(commandButton(w, buttonCaption, {}, run));
        buttons->addStretch(1);
        v->addLayout(buttons);
        m_tabs->addTab(w, title);
        return buttons;
    };
    QHBoxLayout* docs = page(m_docs, QStringLiteral("DocumenteleComenzii"), QStringLiteral("gridDocumenteComanda"),
                             {{"data_doc", "Data"},
                              {"tip_doc", "Tip"},
                              {"nr_doc", "Nr"},
                              {"data_stoc", "DataStoc"},
                              {"data_anulare_doc", "DataAnulare"},
                              {"numar_avize", "NumarAvize"},
                              {"data_doc_urm", "DataDocUrm"},
                              {"tip_doc_urm", "TipDocUrm"},
                              {"nr_doc_urm", "NrDocUrm"}},
                             QStringLiteral("Generare Factura din avize"), [this] { genFactDinAvize(); });
    // the grid's caption above it
    auto* docsCaption = new QLabel(QStringLiteral("Documente emise din Comanda"), docs->parentWidget());
    docsCaption->setObjectName(QStringLiteral("lblDocumenteComanda"));
    // Position 0 puts the caption before the button that page() already placed, and position 1
    // then puts the view button between them. The row reads: caption, view, generate, empty space.
    docs->insertWidget(0, docsCaption);
    auto* viz = commandButton(this, QStringLiteral("Vizualizare document"), {}, [this] { vizDocument(); });
    docs->insertWidget(1, viz);
    page(m_rest, QStringLiteral("RestDeLivrat"), QStringLiteral("gridRestDeLivrat"),
         {{"articol", "Articol"},
          {"scv_min", "ScvMin"},
          {"cant_de_livrat", "CantDeLivr"},
          {"cant_livrata", "CantLivr"},
          {"cant_rest_de_livrat", "RestDeLivrat"},
          {"cant_rez", "CantRez"},
          {"cant_livrata_rez", "CantLivrRez"},
          {"cant_rest_de_livrat_rez", "RestRez"}},
         QStringLiteral("Generare Document din rest de livrat in limita stocului"), [this] { genDinRest(); });
    // the lines get the window's height: the tabs below keep a row or two
    // of their own and take no more
    m_tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Takes the larger of the tabs' smallest useful height and ten text lines. With a font 16
    // pixels high the second is 160, so a smallest height of 140 gives 160 and one of 180 gives
    // 180.
    m_tabs->setMaximumHeight(std::max(m_tabs->minimumSizeHint().height(), m_tabs->fontMetrics().height() * 10));
    mainColumn()->addWidget(m_tabs, 0);
}

// The base class goes first, because the end of this method depends on whether the header has been
// opened by then.
void TfrmCmd_C::FormShow() {
    TDocEditorWindow::FormShow();
    const CmdCompanyLists& l = CmdCompanyLists::get();
    // An empty company list answers no at once, without asking for the fiscal code. A list that
    // has entries shows the button only if the code is among them.
    const bool dsv = !l.dsvCompanies.isEmpty() && l.dsvCompanies.contains(ClientOrderService(conn()).ownFiscalCode());
    m_dsv->setText(QStringLiteral("Emitere documente ") + l.dsvCustomer);
    m_dsv->setVisible(dsv);
    // the sales contract's buttons: shown for the companies of the list, never hidden here
    if (OrderPrintService(conn()).ownCompanyIn(QStringLiteral("Cmd_C_contract_vanzari"))) {
        m_annex->setVisible(true);
        m_contract->setVisible(true);
    }
    fillTemplateLists();
    // The two lists take their key from the header, so they are opened only when it is active. One
    // that is already open is not read again here.
    if (header().isActive()) {
        if (!m_docs->isActive()) m_docs->open();
        if (!m_rest->isActive()) m_rest->open();
    }
}

// Brings the window up to date after the database changed the order. The header is read first, as
// the other datasets take their key from it. A header or line in edit is left alone so that
// unsaved typing survives, and closed lines are opened. The documents list is opened or re-read
// each time; the list of what remains only when asked for or already open. Without an active
// header nothing happens.
void TfrmCmd_C::refreshOrder(bool rest) {
    if (!header().isActive()) return;
    if (!header().isEditing()) refreshHeader();
    if (lines().isActive() && !lines().isEditing())
        lines().refresh();
    else if (!lines().isActive())
        lines().open();
    openOrRefresh(*m_docs);
    if (rest || m_rest->isActive()) openOrRefresh(*m_rest);
}

// ----------------------------------------------------------------- new order and pickers

void TfrmCmd_C::newHeaderDefaults(Dataset& d) {
    const OperatorProfile& p = profile();
    // The day is read once and used for both dates, so they agree even if the order is started at
    // midnight.
    const QDate today = QDate::currentDate();
    d.setValue(QStringLiteral("data_doc"), today);
    d.setValue(QStringLiteral("data_emitere"), today);
    d.setValue(QStringLiteral("cine_preda"), p.gEmitent);
    // The warehouse and the bank details go through orNull, because an operator's profile may have
    // them blank and the order should then hold nulls.
    d.setValue(QStringLiteral("magazie_sursa"), orNull(p.gMagazieSursaDefault));
    d.setValue(QStringLiteral("banca_eu"), orNull(p.gBancaEu));
    d.setValue(QStringLiteral("cont_banca_eu"), orNull(p.gContBancaEu));
    // The accounts are set only when a posting rule is found; without one they stay as the new row
    // has them.
    if (const auto rule = ClientOrderService(conn()).postingRule()) {
        d.setValue(QStringLiteral("conts_doc"), rule->conts);
        d.setValue(QStringLiteral("conta_doc"), rule->conta);
    }
}

// The order of steps matters. What the former partner fills by default is read while that partner
// is still on the header; then the chosen partner is written and its own defaults are read for the
// same date. With both sets at hand, replacePartnerDefaults can tell a value that came from the
// former partner from one that did not. A header without a partner gives an empty former set.
void TfrmCmd_C::afterPartnerPick(const PickedRow& src) {
    Dataset& h = header();
    ClientOrderService svc(conn());
    const QDate data = h.asDate(QStringLiteral("data_doc"));
    const Value former = h.value(QStringLiteral("partener"));
    const QHash<QString, Value> was = former.isNull() ? QHash<QString, Value>{}
                                                      : svc.partnerHeaderDefaults(former, data, h.value(QStringLiteral("moneda")));
    const Value chosen = src.value(QStringLiteral("partener"));
    // A picked row without a partner code leaves the header's partner in place, and the steps
    // below then work with that one.
    if (!chosen.isNull() && !chosen.asString().isEmpty()) h.setValue(QStringLiteral("partener"), chosen);
    // the partner's currency, agent and term where it has them (what the
    // former partner filled emptied where it has none); its default bank
    // account replacing the former partner's (emptied when it has none), as
    // the database's generations write them
    const QHash<QString, Value> d =
        svc.partnerHeaderDefaults(h.value(QStringLiteral("partener")), data, h.value(QStringLiteral("moneda")));
    // (its currency at the rate of the order's date: an empty rate and the text without one)
    docrules::partnerCurrency(h, d, kFaraCurs);
    docrules::replacePartnerDefaults(h, was, d, {"comisionar", "data_scadenta"}, {"banca", "cont_banca"});
}

// Called after a pick and also when the list is cancelled on an order whose foreign currency has
// no rate, then with the currency the order already has. Lei needs no lookup; for other currencies
// the rate is looked up at the order's date and not at today's.
void TfrmCmd_C::afterCurrencyPick(const QString& moneda) {
    // "Lei" at 1, else the rate at the order's date; without one the order keeps its currency and rate
    const Value curs = docrules::isLei(Value(moneda))
                           ? Value(Decimal(1))
                           : docrules::rateAt(conn(), moneda, header().value(QStringLiteral("data_doc")));
    docrules::takeCurrency(header(), moneda, curs, kFaraCurs);
}

// The price has two sources. Under a policy that is not negotiated the article goes to the pricing
// engine. Under a negotiated one the picked row already carries the agreed price, which is written
// both as the price and as the initial price: 12.50 in pret_la_client_lei puts 12.50 in both. The
// article's code at the client and its bar code are passed on from the same row.
void TfrmCmd_C::afterArticlePick(const PickedRow& src) {
    const QString articol = src.value(QStringLiteral("articol")).asString();
    if (!docrules::negotiatedPolicy(policyOf(*this))) {
        ProceseazaPretPozitie(articol);
        return;
    }
    // the negotiated price: the engine is not called
    Dataset& l = lines();
    l.setValue(QStringLiteral("articol"), articol);
    l.setValue(QStringLiteral("pret"), src.value(QStringLiteral("pret_la_client_lei")));
    l.setValue(QStringLiteral("pret_vanz_lei_initial"), src.value(QStringLiteral("pret_la_client_lei")));
    docrules::partnerArticleToLine(conn(), l, articol, src.value(QStringLiteral("cod_art_la_client")).asString(),
                                   src.value(QStringLiteral("cod_bare")).asString());
}

// ----------------------------------------------------------------- lines and pricing

void TfrmCmd_C::applyPrice(const Result& r) {
    // Copies the price columns from the first row of the engine's answer. The callers have to make
    // sure that the answer has a row and that the line is in edit, as both of them do.
    Dataset& l = lines();
    l.setValue(QStringLiteral("pret"), r.value(0, QStringLiteral("pret_vanz_lei")));
    l.setValue(QStringLiteral("pret_vanz_lei_initial"), r.value(0, QStringLiteral("pret_vanz_lei")));
    l.setValue(QStringLiteral("proc_discount_init"), r.value(0, QStringLiteral("discount")));
    l.setValue(QStringLiteral("politica_pret_init"), r.value(0, QStringLiteral("politica")));
    // Under the policy dealer_poz the discount also becomes the line's own: a discount of 10 goes
    // to proc_discount_init and to proc_discont_emitent. Under another policy, or without a
    // discount, proc_discont_emitent keeps what it had.
    if (!r.value(0, QStringLiteral("discount")).isNull() &&
        r.value(0, QStringLiteral("politica")).asString() == QLatin1String("dealer_poz"))
        l.setValue(QStringLiteral("proc_discont_emitent"), r.value(0, QStringLiteral("discount")));
}

// Prices an article and fills the current line with it. The engine is asked before the line is put
// in edit, so an error from it is shown and leaves the line untouched. An answer without rows
// leaves the line in edit but unfilled.
void TfrmCmd_C::ProceseazaPretPozitie(const QString& articol) {
    Dataset& l = lines();
    BusyCursor busy;
    keepInterfaceAlive();
    try {
        // The packaging is an input of the price. It is read from the line in edit or the current
        // one; with neither there is no row to read from and null is passed.
        const Value ambalare =
            l.isEditing() || (l.isActive() && !l.isEmpty()) ? l.value(QStringLiteral("nr_um_ambalare")) : Value();
        const Result r = docrules::policyPrice(conn(), header(), kTip, articol, ambalare);
        // A line already in edit, such as one just added, is used as it is. Otherwise the current
        // line is edited and its article replaced, and a first line is added only when the order
        // has none.
        if (!l.isEditing()) {
            if (l.isEmpty())
                l.append();
            else
                l.edit();
        }
        if (r.rowCount() == 0) return;
        const QScopedValueRollback<bool> own(m_repricing, true); // the line's own fields, not a packaging change
        l.setValue(QStringLiteral("scv"), r.value(0, QStringLiteral("scv")));
        l.setValue(QStringLiteral("articol"), articol);
        l.setValue(QStringLiteral("detaliu_articol"), r.value(0, QStringLiteral("detaliu_articol")));
        l.setValue(QStringLiteral("um"), r.value(0, QStringLiteral("um")));
        l.setValue(QStringLiteral("proc_tva"), r.value(0, QStringLiteral("proc_tva")));
        applyPrice(r);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// Reached when the packaging of a line changes. It needs a line in edit that has an article;
// otherwise there is nothing to price. When the engine returns no row the former price stays.
void TfrmCmd_C::reprice() {
    Dataset& l = lines();
    if (!l.isEditing() || l.isNull(QStringLiteral("articol"))) return;
    // The flag returns to its former value on every way out, an exception included, so a failed
    // pricing does not stop later packaging changes from being priced.
    const QScopedValueRollback<bool> own(m_repricing, true);
    BusyCursor busy;
    try {
        // only the price columns: line number, article, detail, unit and VAT stay
        const Result r = docrules::policyPrice(conn(), header(), kTip, l.asString(QStringLiteral("articol")),
                                               l.value(QStringLiteral("nr_um_ambalare")));
        if (r.rowCount() > 0) applyPrice(r);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

void TfrmCmd_C::linesToBoxes(Dataset& l) { docrules::lineToBoxes(conn(), l); }

// Copies the current line to a new one. The values are gathered in a list before append, because
// after it the current row is the new line and the old values can no longer be read through l. The
// number, the read-only fields and the two last-change fields are not copied. The copy is left in
// edit for the operator to check and save.
void TfrmCmd_C::duplicateLine() {
    Dataset& l = lines();
    if (!hasDocument() || l.isEmpty()) return;
    // Pending changes are posted first, so they are part of what is copied. If the post fails, its
    // exception ends the method before a line is added.
    if (l.isEditing()) l.post();
    const qint64 scv = nextAfterLargest(l, QStringLiteral("scv"));
    QList<QPair<QString, Value>> values;
    for (const QString& f : l.fieldNames()) {
        if (f == QLatin1String("scv") || l.fieldDef(l.fieldIndex(f)).readOnly ||
            f == QLatin1String("ultima_modif_data") || f == QLatin1String("ultima_modif_emitent"))
            continue;
        values.append({f, l.value(f)});
    }
    // Nulls are not written to the new line, so a default it received when it was added is kept
    // where the source had no value.
    l.append();
    for (const auto& [f, v] : values)
        if (!v.isNull()) l.setValue(f, v);
    l.setValue(QStringLiteral("scv"), Value(scv));
}

ContLinie contDinLot(const QString& tipDocFel, const QString& contsCump, const QString& contaCump) {
    if (tipDocFel != QLatin1String("Custodie")) return {contsCump, contaCump};
    // the synthetic account without an analytic: its own row of the chart (conta = conts)
    if (contsCump == QLatin1String("345") || contsCump == QLatin1String("341"))
        return {QStringLiteral("354"), QStringLiteral("354")};
    if (contsCump == QLatin1String("371")) return {QStringLiteral("357"), QStringLiteral("357")};
    return {contsCump, contaCump};
}

// Fills a line from a lot or a warehouse row chosen in the stock list. The article is priced first
// and the values of the chosen row are written after it, so where both give a value the row wins.
// A cancelled list ends the method before the line is touched.
void TfrmCmd_C::stockPick() {
    if (!hasDocument()) return;
    // lot by lot, or by warehouse (the article at the average price of its lots)
    const KeyOf<PickList> list = ClientOrderService(conn()).stockPickByLot() ? KeyOf<PickList>(win::TfrmStoc_curent_map)
                                                                             : KeyOf<PickList>(win::TfrmStoc_curent_ma);
    // The list is limited to the order's source warehouse and uses the language of the operator's
    // profile.
    const auto m =
        pick({list, {.magazie = header().asString(QStringLiteral("magazie_sursa")), .lang = profile().gLangParam}});
    if (!m) return;
    ProceseazaPretPozitie(m->value(QStringLiteral("articol")).asString());
    Dataset& l = lines();
    // ProceseazaPretPozitie may return without having put the line in edit, as it does when the
    // engine fails, and the writes below need it there.
    if (!l.isEditing()) l.edit();
    // Copies a value only if the chosen row has one, so a null leaves what the line holds. The
    // group gr_chelt_ven_postc is written directly instead, and a null there empties the line's
    // value.
    auto copyIf = [&](const char* from, const char* to) {
        const Value v = m->value(QString::fromLatin1(from));
        if (!v.isNull()) l.setValue(QString::fromLatin1(to), v);
    };
    copyIf("lot", "lot");
    copyIf("data_expirare", "data_expirare");
    l.setValue(QStringLiteral("gr_chelt_ven_postc"), m->value(QStringLiteral("gr_chelt_ven_postc")));
    copyIf("conts_venit", "conts_venit");
    copyIf("conta_venit", "conta_venit");
    const ContLinie c =
        contDinLot(header().asString(QStringLiteral("tip_doc_fel")), m->value(QStringLiteral("conts_cump")).asString(),
                   m->value(QStringLiteral("conta_cump")).asString());
    l.setValue(QStringLiteral("conts"), orNull(c.conts));
    l.setValue(QStringLiteral("conta"), orNull(c.conta));
    // the lot's rebate ("Rabat" of the lot list) as the line's markup
    const Value rabat = m->value(QStringLiteral("proc_discont_emitent"));
    // A lot without a rebate writes 0, so a markup left by an earlier pick does not remain; a
    // rebate of 5 writes 5.
    l.setValue(QStringLiteral("proc_adaos"), rabat.isNull() ? Value(Decimal(0)) : rabat);
}

// Works in two steps: the import window puts the sheet into a staging table, then the service
// turns the staged rows into lines of this order. If the first step answers false the method ends
// quietly; an error in the second is shown and the success message is skipped.
void TfrmCmd_C::importExcel() {
    if (!hasDocument()) return;
    if (!contractOf<SheetImportWindow>(win::TfrmImportPozitiiExcelCmd_C)
             .stageSheetInto(QStringLiteral("temp_importdocpozexcel_cmdc")))
        return;
    const DocumentKey k = key();
    try {
        BusyCursor busy;
        ClientOrderService(conn()).importStagedLines(k);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    refreshOrder(true);
    dialogs().message(QStringLiteral("S-au importat pozitiile!"));
}

// ----------------------------------------------------------------- generated documents

namespace {
// The generation parameters from today, the first kind and the order's
// currency, without cumulation; false on a cancel.
bool askGenerationParams(TfrmGenerareParametrii& p, const QString& moneda) {
    // The settings are written on every call, so the dialog does not open with the date, kind or
    // currency of an earlier order.
    p.setDataDoc(QDate::currentDate());
    p.tipDocument.setIndex(0);
    p.setCumulareVisible(false);
    p.setMonedaSursa(moneda);
    return p.showModal() == QDialog::Accepted;
}

// The numbers a generation made, named for the operator.
QString generatedText(const QString& numbers) {
    // Several numbers come separated by commas, and the comma alone decides the wording: "12,13"
    // gets the plural sentence, "12" the singular one.
    return numbers.contains(QLatin1Char(',')) ? QStringLiteral("S-au generat documentele cu nr ") + numbers
                                              : QStringLiteral("S-a generat documentul cu nr ") + numbers;
}

// The position in the list is the key: 0 gives AVZ_C, 1 AVZ_C_monoTVA, 2 FactCI and 3 FactCE, and
// any other position an empty text. The order has to match the entries of the parameters window;
// genDoc deals with position 4 before it comes here.
QString kindOf(int item) {
    static const QStringList kinds{QStringLiteral("AVZ_C"), QStringLiteral("AVZ_C_monoTVA"), QStringLiteral("FactCI"),
                                   QStringLiteral("FactCE")};
    return item >= 0 && item < kinds.size() ? kinds.at(item) : QString();
}
} // namespace

// Makes the document chosen in the dialog from the order, for the delivery place of the current
// line. The refresh guard stands before the dialog, so a cancel, a refusal and a database error
// all end with the order re-read. A line in edit is refused before the guard exists and nothing is
// re-read then.
void TfrmCmd_C::genDoc() {
    if (lines().isEditing()) {
        dialogs().message(kComit);
        return;
    }
    const RefreshAtEnd refresh(*this, true);
    auto& p = form<TfrmGenerareParametrii>();
    if (!askGenerationParams(p, header().asString(QStringLiteral("moneda")))) return;
    const int item = p.tipDocument.index();
    // Positions 0 and 1 are the two delivery note kinds and 2 is the internal invoice, as in
    // kindOf. The test looks at the documents shown on the current line.
    if (item <= 1 && !lines().isNull(QStringLiteral("data_doc_avzc")))
        throw UserError(QStringLiteral("Avizul este deja generat!"));
    if (item == 2 && !lines().isNull(QStringLiteral("data_doc_factc")))
        throw UserError(QStringLiteral("Factura este deja generata!"));
    const DocumentKey k = key();
    try {
        ClientOrderService svc(conn());
        // Position 4 has no kind of its own in kindOf: it asks for a production note from what
        // remains, which needs only the order's key and the date.
        if (item == 4) {
            svc.productionNoteFromRest(k, p.dataDoc());
        } else {
            const QString made = svc.documentByConversion(
                k, {profile().gEmitent, orNull(lines().asString(QStringLiteral("locatie_livrare"))), p.dataDoc(),
                    kindOf(item), p.monedaDest(),
                    p.cursConversie.index() == 0 ? QStringLiteral("cursBNR") : QStringLiteral("cursVanzare")});
            // one document shows in the line's columns; a reserved order's
            // reserved goods and its rest go in two, both named
            if (made.contains(QLatin1Char(','))) dialogs().message(generatedText(made));
        }
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// Invoices delivery notes already made, starting from the current line. The line must have a note
// and no invoice yet; either refusal is a UserError raised before the dialog opens, and the guard
// re-reads the order in those cases too.
void TfrmCmd_C::genFact() {
    if (lines().isEditing()) {
        dialogs().message(kComit);
        return;
    }
    const RefreshAtEnd refresh(*this, true);
    if (!lines().isNull(QStringLiteral("data_doc_factc")))
        throw UserError(QStringLiteral("Factura este deja generata!"));
    if (lines().isNull(QStringLiteral("data_doc_avzc")))
        throw UserError(QStringLiteral("Nu aveti aviz din care sa emiteti factura!"));
    auto& p = form<TfrmGenerareParametriiFactCI>();
    p.setDataDoc(QDate::currentDate());
    p.modCumulare.setValue(QStringLiteral("Necumulat"));
    p.setMonedaSursa(header().asString(QStringLiteral("moneda")));
    p.setPunctLucruSurse(lines().asString(QStringLiteral("locatie_livrare")),
                         header().asString(QStringLiteral("partener_punct_lucru")));
    if (p.showModal() != QDialog::Accepted) return;
    const DocumentKey k = key();
    try {
        // the notes staged on the session of the function (private to it)
        ClientOrderService svc(conn());
        // Position 1 restricts the invoice to the note on the current line, given by its date and
        // number. Any other choice leaves this empty and names no note.
        std::optional<ClientOrderService::NoteRef> one;
        if (p.careAviz.index() == 1)
            one = ClientOrderService::NoteRef{lines().value(QStringLiteral("data_doc_avzc")),
                                              lines().value(QStringLiteral("nr_doc_avzc"))};
        svc.stageNotesToInvoice(k, one);
        // The call carries no order key: it finds its notes by what the previous call staged. The
        // two must therefore stay in this order and use the same connection.
        svc.invoiceStagedNotes(
            {profile().gEmitent, orNull(p.punctLucru()), p.dataDoc(),
             p.tipDocument.value() == QLatin1String("FactCI") ? QStringLiteral("FactCI") : QStringLiteral("FactCE"),
             p.modCumulare.index() == 0 ? QStringLiteral("CumulatArticol") : QStringLiteral("Necumulat")});
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// Invoices from the documents tab and not from a line, so it needs no current line. The guard is
// made after the dialog, so a cancel re-reads nothing. Database errors are not caught here and go
// on to the caller, while the guard still re-reads the order.
void TfrmCmd_C::genFactDinAvize() {
    if (!hasDocument()) return;
    auto& p = form<TfrmGenerareParametriiFactCI>();
    p.setDataDoc(QDate::currentDate());
    p.modCumulare.setValue(QStringLiteral("Cumulat pe articol"));
    p.careAviz.setValue(QStringLiteral("Toate avizele"));
    p.tipDocument.setValue(QStringLiteral("FactCI"));
    p.setMonedaSursa(header().asString(QStringLiteral("moneda")));
    if (p.showModal() != QDialog::Accepted) return;
    const DocumentKey k = key();
    // Position 1 means the note that is current in the documents list, whose date, kind and number
    // are passed. Otherwise a null date and blank texts go in their place and no single note is
    // named.
    const bool curent = p.careAviz.index() == 1;
    const RefreshAtEnd refresh(*this, true);
    const QString nr = ClientOrderService(conn()).invoiceFromOrderNotes(
        k, {profile().gEmitent, p.modCumulare.value(), p.dataDoc(), p.tipDocument.value(), p.monedaDest(),
            curent ? m_docs->value(QStringLiteral("data_doc")) : Value(),
            curent ? m_docs->value(QStringLiteral("tip_doc")) : Value(QString()),
            curent ? m_docs->value(QStringLiteral("nr_doc")) : Value(QString())});
    dialogs().message(QStringLiteral("S-a generat factura cu nr ") + nr);
}

// Makes a document from what is still to deliver. There is no guard here: the order is re-read at
// the end, after a success, while a cancel or an exception leaves the window as it was.
void TfrmCmd_C::genDinRest() {
    if (!hasDocument()) return;
    auto& p = form<TfrmGenerareParametrii>();
    if (!askGenerationParams(p, header().asString(QStringLiteral("moneda")))) return;
    const DocumentKey k = key();
    // The kind goes to the service as the text chosen in the dialog, unlike in genDoc, which
    // translates the position through kindOf.
    const QString nr = ClientOrderService(conn()).documentFromRest(k, profile().gEmitent, p.dataDoc(),
                                                                   p.tipDocument.value(), p.monedaDest());
    dialogs().message(generatedText(nr));
    refreshOrder(true);
}

void TfrmCmd_C::genNerezervate() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    // data_stoc tells that stock has been reserved, and da_nu_scazut_total_stoc that all of it
    // was; together they mean nothing is left for a new order. rezervareStoc and
    // produseNerezervate use the same test, so the three should change together.
    if (!h.isNull(QStringLiteral("data_stoc")) && h.asBool(QStringLiteral("da_nu_scazut_total_stoc"))) {
        dialogs().message(QStringLiteral("Documentul e complet rezervat!"));
        return;
    }
    const QDate today = QDate::currentDate();
    const QDate inchidere = h.asDate(QStringLiteral("data_inchidere"));
    // The closing day itself already counts as closed: an order with data_inchidere on 10 May is
    // accepted on 9 May and refused from 10 May on. An order without a closing date passes.
    if (h.asString(QStringLiteral("tip_doc")) != kTip || !h.isNull(QStringLiteral("data_anulare")) ||
        (inchidere.isValid() && today >= inchidere)) {
        dialogs().message(QStringLiteral("Functia e valabila doar pentru comenzi (Cmd_C) neanulate si neinchise !"));
        return;
    }
    ClientOrderService svc(conn());
    // The number is proposed for today and not for the date of the present order, since the new
    // order is also dated today.
    const QString nr = svc.proposeOrderNumber(profile().gEmitent, h.value(QStringLiteral("magazie_sursa")), today);
    const DocumentKey k = key();
    bool ok = false;
    Result r;
    try {
        r = svc.unreservedProductsOrder(k, today, nr, profile().gEmitent);
        // Success needs a returned row and its flag set. The row count is tested first, because
        // the flag cannot be read from an empty answer.
        ok = r.rowCount() > 0 && r.value(0, QStringLiteral("o_generare_cmd_nerezervate")).asBool();
    } catch (const DbError&) {
        ok = false; // counts as nothing generated
    }
    if (ok)
        dialogs().message(QStringLiteral("S-a generat ") + r.value(0, QStringLiteral("ptip_doc")).asString() +
                          QLatin1Char(' ') + r.value(0, QStringLiteral("pnr_doc")).asString() +
                          QStringLiteral(" in data ") +
                          r.value(0, QStringLiteral("pdata_doc")).asDate().toString(QStringLiteral("dd.MM.yyyy")));
    else
        dialogs().message(QStringLiteral("Nu s-a generat comanda pentru produse nerezervate!"));
}

// The reservation runs in the database as one transaction (the order's
// discharge, the receipt of what it took, the receipt's entry); its refusals
// reach the operator with their text.
void TfrmCmd_C::rezervareStoc() {
    if (!hasDocument()) return;
    // From here there are three outcomes: fully reserved ends with a message, partly reserved
    // opens the lot offer, and not reserved runs the reservation. The guard re-reads the lists
    // after each of them, and also after an exception.
    const RefreshAtEnd refresh(*this, true);
    // the state as the order's reservation count has it now (what its notes
    // took since is no longer reserved), then re-read
    ClientOrderService(conn()).reservationState(key());
    // The tests below look at the header on screen, so it has to be read again after the database
    // has recounted the reservation. Without this they would decide on the former state.
    refreshHeader();
    const Dataset& h = header();
    if (!h.isNull(QStringLiteral("data_stoc")) && h.asBool(QStringLiteral("da_nu_scazut_total_stoc"))) {
        dialogs().message(QStringLiteral("Rezervarea este deja facuta (rezervare completa)"));
        return;
    }
    if (!h.isNull(QStringLiteral("data_stoc"))) {
        // partly reserved: the rest through the lot offer, whose Ok takes the
        // chosen lots and brings the reservation receipt up to date
        contractOf<StockOfferWindow>(win::TfrmOfertaStocFIFO_Pg)
            .offerDocument(
                {key(), h.asString(QStringLiteral("magazie_sursa")), h.asString(QStringLiteral("magazie_dest"))}, false,
                win::TfrmCmd_C.className(), [w = QPointer<TfrmCmd_C>(this)] {
                    // The offer may be confirmed after this method has returned, even after the
                    // order window is gone. The QPointer is null in that case and the callback
                    // does nothing.
                    if (!w) return;
                    w->refreshHeader();
                    const RefreshAtEnd again(*w, true); // the order's documents and rest
                });
        // The guard of this call re-reads the order now; the callback does it once more after the
        // lots are taken.
        return;
    }
    QString nr;
    {
        // The block ends the busy cursor before the message below waits for the operator.
        BusyCursor busy;
        nr = ClientOrderService(conn()).reserve(key(), profile().gEmitent);
    }
    refreshHeader();
    dialogs().message(QStringLiteral("S-a generat si operat NIR-ul ") + nr);
}

// Lists what is still to be reserved. As in rezervareStoc, the state is recounted and the header
// re-read before the test, and a fully reserved order gets a message and no window.
void TfrmCmd_C::produseNerezervate() {
    if (!hasDocument()) return;
    ClientOrderService(conn()).reservationState(key());
    refreshHeader();
    const Dataset& h = header();
    if (!h.isNull(QStringLiteral("data_stoc")) && h.asBool(QStringLiteral("da_nu_scazut_total_stoc"))) {
        dialogs().message(QStringLiteral("Documentul e complet rezervat!"));
        return;
    }
    auto& r = form<TfrmRestDeRezervat>();
    r.setOrder(key());
    r.showModal();
}

void TfrmCmd_C::anulareRezervare() {
    if (!hasDocument()) return;
    const RefreshAtEnd refresh(*this, true);
    try {
        BusyCursor busy;
        ClientOrderService(conn()).cancelReservation(key());
    } catch (const DbError& e) {
        // After a refused cancellation the state is recounted and the header read again, so the
        // order shows what the database really holds. The guard then re-reads the lists on this
        // path as well as on the successful one.
        dialogs().message(e.message(), MessageKind::Error);
        // the header as the order's reservation count has it
        ClientOrderService(conn()).reservationState(key());
        refreshHeader();
        return;
    }
    refreshHeader();
    dialogs().message(QStringLiteral("Rezervare Anulata!"));
}

void TfrmCmd_C::rezervariCurente() {
    if (!hasDocument()) return;
    auto& r = form<TfrmClientRezervareStoc>();
    r.setOrder(key());
    // Lets the reservation window have this order re-read when it changes something. The callback
    // is set at each showing and points to this window.
    r.afterChange = [this] { refreshOrder(true); };
    r.showModal();
}

void TfrmCmd_C::limitaCreditare() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    form<TfrmInformatiiCreditare>().showCredit(k, header().asString(QStringLiteral("partener")));
}

void TfrmCmd_C::ofertaStoc() {
    if (hasDocument()) showDocumentAvailability(*this, win::TfrmOfertaStoc);
}

// The conditional operator needs one type on both sides, so the two window keys are wrapped in the
// same KeyOf before one is chosen; stockPick does the same for its two lists.
void TfrmCmd_C::ofertaStocCumulat(bool peLot) {
    if (!hasDocument()) return;
    showDocumentAvailability(*this, peLot ? KeyOf<StockAvailabilityWindow>(win::TfrmOfertaStocCumulatPeLotDataExpirare)
                                          : KeyOf<StockAvailabilityWindow>(win::TfrmOfertaStocCumulat));
}

// Puts a percentage on the whole order, either inside the prices or as a separate line. A discount
// already on the order stops it: with 5 in proc_discount_aplicat the operator is told so and sent
// to the return to prices, while null or 0 goes on.
void TfrmCmd_C::discountPeOrdin(bool separateLine) {
    if (!hasDocument()) return;
    const Value aplicat = header().value(QStringLiteral("proc_discount_aplicat"));
    if (!aplicat.isNull() && !aplicat.asDecimal().isZero()) {
        dialogs().message(QStringLiteral("Exista discount aplicat de ") + aplicat.asDecimal().normalized().toString() +
                          QStringLiteral(" % ") +
                          QStringLiteral("! Folositi functia de revenire la preturi end user!"));
        return;
    }
    const std::optional<Decimal> p = form<TfrmDiscountCmd_C>().ask();
    if (!p) return;
    // Made after the question, so a cancelled dialog does not re-read the order. It covers both
    // ways below: an error in the discount on prices goes on to the caller, one in the separate
    // line is shown here.
    const RefreshAtEnd refresh(*this, false);
    ClientOrderService svc(conn());
    if (!separateLine) {
        svc.discountOnPrices(key(), *p, profile().gEmitent);
        return;
    }
    // the discount line's refusal (no "-Discount" article, among others) in a message box
    try {
        svc.discountLines(key(), *p, profile().gEmitent);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// Takes the VAT out of the prices, or puts it back when anulare is true. The test on
// data_extragere_tva belongs to the extraction; putting it back runs without it. An error from the
// database is shown and the order is re-read in either case.
void TfrmCmd_C::extragereTva(bool anulare) {
    if (!hasDocument()) return;
    using PF = ClientOrderService::PriceFunction;
    if (!anulare) {
        // extracted once: the header read again says since when
        refreshHeader();
        const Value data = header().value(QStringLiteral("data_extragere_tva"));
        if (!data.isNull()) {
            dialogs().message(QStringLiteral("TVA extras deja la data ") +
                              data.asDateTime().date().toString(QStringLiteral("dd.MM.yyyy")));
            return;
        }
    }
    const RefreshAtEnd refresh(*this, false);
    try {
        ClientOrderService(conn()).runPriceFunction(anulare ? PF::AddVat : PF::ExtractVat, key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// The argument is a PriceFunction value as an int, made by the menu handlers in cmdSpec. The guard
// is made before the function runs, so prices are re-read whether it succeeds or fails.
void TfrmCmd_C::functiePret(int which) {
    if (!hasDocument()) return;
    using PF = ClientOrderService::PriceFunction;
    const PF f = PF(which);
    const RefreshAtEnd refresh(*this, false);
    // the discount generators reach the default error dialog; the others a message box
    if (f == PF::LineDiscounts || f == PF::PricesFromLineDiscounts) {
        ClientOrderService(conn()).runPriceFunction(f, key());
        return;
    }
    try {
        ClientOrderService(conn()).runPriceFunction(f, key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

void TfrmCmd_C::stocPrevizionat() {
    if (!hasDocument()) return;
    auto& s = form<TfrmStocPrevizionat>();
    s.setOrder(key());
    s.showModal();
}

void TfrmCmd_C::verifStocDoc() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& v = form<TfrmVerifStocDoc>();
    // The window takes a date with a time, while the key has only the day, so midnight is added: 3
    // April becomes 3 April 00:00.
    v.pDataDoc = QDateTime(k.dataDoc, QTime(0, 0));
    v.pTipDoc = k.tipDoc;
    v.pNrDoc = k.nrDoc;
    v.showModal();
}

void TfrmCmd_C::verificaPret() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& v = form<TfrmDocVerificaPret>();
    v.pDataDoc = QDateTime(k.dataDoc, QTime(0, 0));
    v.pTipDoc = k.tipDoc;
    v.pNrDoc = k.nrDoc;
    // The price check can change the order's prices, and this callback lets it have them re-read
    // here.
    v.afterChange = [this] { refreshOrder(); };
    v.showModal();
}

void TfrmCmd_C::locatiiLivrare() {
    if (!hasDocument()) return;
    auto& l = form<TfrmDocLocatieLivrare>();
    l.setDocument(key());
    l.emitent = header().asString(QStringLiteral("emitent"));
    l.showModal();
    l.hide();
}

// The window needs the number of one line. An order may have no lines, or have them closed, and
// then there is none to pass, so both cases end here in addition to the missing order.
void TfrmCmd_C::locatiiLivrarePozitie() {
    if (!hasDocument() || !lines().isActive() || lines().isEmpty()) return;
    auto& l = form<TfrmDocPozLocatieLivrare>();
    l.setDocument(key(), lines().value(QStringLiteral("scv")).asInt());
    l.showModal();
}

void TfrmCmd_C::urmarireLivrare() {
    if (!hasDocument()) return;
    auto& l = form<TfrmDocUrmarireLivrare>();
    l.setDocument(key());
    l.showModal();
}

void TfrmCmd_C::responsabilitati() {
    if (!hasDocument()) return;
    auto& r = form<TfrmResponsabilitati>();
    r.setDocument(key());
    r.showModal();
}

// Opens the copy window with a proposed date and number. Both follow the date of the present
// order, unlike genNerezervate, where the number is asked for today.
void TfrmCmd_C::copiere() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    auto& c = form<TfrmCopiereComanda>();
    c.propose(k, k.dataDoc,
              ClientOrderService(conn()).proposeOrderNumber(
                  profile().gEmitent, header().value(QStringLiteral("magazie_sursa")), Value(k.dataDoc)));
    c.showForm();
}

// The delivery order of the reservations: its number proposed by the
// numbering rule, the generation window shown with the order as the base.
void TfrmCmd_C::genComLiv() {
    if (!hasDocument()) return;
    const Dataset& h = header();
    // The number is asked for the emitent written on the order, where copiere and genNerezervate
    // use the operator's own from the profile.
    const QString nr = ClientOrderService(conn()).proposeDeliveryOrderNumber(h.value(QStringLiteral("emitent")),
                                                                             h.value(QStringLiteral("magazie_sursa")),
                                                                             h.value(QStringLiteral("data_doc")));
    const DocumentKey k = key();
    contractOf<DocumentFromBaseWindow>(win::TfrmGenereazaDoc)
        .proposeFromBase(k.dataDoc, k.tipDoc, k.nrDoc, QDate::currentDate(), QStringLiteral("ComLiv"), nr);
}

// Makes invoices or delivery notes, as facturi says, for the company's logistics customer. An
// error is shown and the method leaves before the success message.
void TfrmCmd_C::emitereDsv(bool facturi) {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    try {
        BusyCursor busy;
        ClientOrderService(conn()).logisticsDocuments(k, profile().gEmitent, facturi);
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        return;
    }
    dialogs().message(facturi ? QStringLiteral("S-au generat facturile!") : QStringLiteral("S-au generat avizele!"));
}

// The command stays in the list but only refuses, and its text sends the operator to the two ways
// that remain.
void TfrmCmd_C::emitereAvz() {
    throw UserError(
        QStringLiteral("Functie inhibata. Folositi Generare \"documente din rest de livrat\" sau din \"rezervari\"!"));
}

// ----------------------------------------------------------------- viewing them

void TfrmCmd_C::openGenerated(const QDate& data, const QString& tip, const QString& nr, bool modal) {
    using Editor = KeyOf<DocumentEditorWindow>;
    // Anything that is neither AVZ_C nor FactCE opens in the internal invoice editor. The callers
    // therefore have to filter the kinds first, as vizAvz, vizFact and vizDocument do.
    const Editor cls = tip == QLatin1String("AVZ_C")    ? Editor(win::TfrmAVZ_C_)
                       : tip == QLatin1String("FactCE") ? Editor(win::TfrmClientFacturiExterne)
                                                        : Editor(win::TfrmClientFacturiInterne_pg);
    // The editor is asked for only when it is available; otherwise the call below is made for its
    // notice to the operator and its result is not used.
    if (!isAvailable(cls)) {
        windowOrNotAvailable(cls, tip);
        return;
    }
    contractOf<DocumentEditorWindow>(cls).show({data, tip, nr}, modal ? OpenMode::Modal : OpenMode::Modeless);
}

// The note is opened modally, so the guard re-reads the order after the operator has closed it and
// changes made there show at once. A line with another kind, or with no note, opens nothing.
void TfrmCmd_C::vizAvz() {
    const RefreshAtEnd refresh(*this, false);
    if (lines().asString(QStringLiteral("tip_doc_avzc")) != QLatin1String("AVZ_C")) return;
    openGenerated(lines().asDate(QStringLiteral("data_doc_avzc")), QStringLiteral("AVZ_C"),
                  lines().asString(QStringLiteral("nr_doc_avzc")), true);
}

void TfrmCmd_C::vizFact() {
    const RefreshAtEnd refresh(*this, false);
    const QString tip = lines().asString(QStringLiteral("tip_doc_factc"));
    if (tip == QLatin1String("FactCI") || tip == QLatin1String("FactCE")) {
        // both without waiting: the order is re-read at once
        openGenerated(lines().asDate(QStringLiteral("data_doc_factc")), tip,
                      lines().asString(QStringLiteral("nr_doc_factc")), false);
    } else {
        dialogs().message(QStringLiteral("Nu se poate vizualiza decat factura, si avizul deocamdata...."));
    }
}

void TfrmCmd_C::vizDocument() {
    // A closed or empty documents list gives an empty kind, which the next test refuses like an
    // unsupported one. That refusal comes before the guard, so it does not re-read the order.
    const QString tip =
        m_docs->isActive() && !m_docs->isEmpty() ? m_docs->asString(QStringLiteral("tip_doc")) : QString();
    if (tip != QLatin1String("AVZ_C") && tip != QLatin1String("FactCI") && tip != QLatin1String("FactCE"))
        throw UserError(QStringLiteral("Se vizualizeaza doar Avz_C, FactCI, FactCE"));
    const RefreshAtEnd refresh(*this, true);
    // the export invoice is shown without waiting, the others modally; an
    // internal invoice in the one-invoice window, the main invoice editor left as it is
    if (tip == QLatin1String("FactCI"))
        return contractOf<DocumentEditorWindow>(win::TfrmClientFacturiInterne_UnDoc)
            .show({m_docs->asDate(QStringLiteral("data_doc")), tip, m_docs->asString(QStringLiteral("nr_doc"))},
                  OpenMode::Modal);
    // Internal invoices have left the method above, so AVZ_C arrives here as modal and FactCE as
    // not modal. For FactCE the guard re-reads the order without waiting for the editor to be
    // closed.
    openGenerated(m_docs->asDate(QStringLiteral("data_doc")), tip, m_docs->asString(QStringLiteral("nr_doc")),
                  tip != QLatin1String("FactCE"));
}

void TfrmCmd_C::docGenerate() {
    if (!hasDocument()) return;
    const DocumentKey k = key();
    // The general search window gets its title, query and key columns here, before it is shown.
    // FKeys must name columns the query returns. The search button is hidden if there is one, as
    // the query is already tied to this order.
    auto& s = form<TfrmSalSearchAll>();
    s.setWindowTitle(QStringLiteral("Cauta facturi"));
    s.FSql = ClientOrderService::generatedDocumentsQuery(k);
    s.FKeys = QStringLiteral("data_doc,tip_doc,nr_doc");
    s.FShowOpen = true;
    if (s.btnCauta) s.btnCauta->hide();
    s.showForm();
}

void TfrmCmd_C::vizB2B() {
    if (!hasDocument()) return;
    auto& v = form<TfrmCmdB2B>();
    // The header query gives the latest b2b_cmd row that names this order: with rows from 9:00 and
    // 11:00 the window shows the one from 11:00.
    v.pDataCrono = header().value(QStringLiteral("data_crono_b2b")).asDateTime();
    v.showModal();
}

// Sends the delivery address through the shared dialog. The map v carries values both ways: the
// fields in written go out and come back, a second group is passed only to be shown, and the
// client receipt date is handled apart because of its special empty value.
void TfrmCmd_C::adrLivrare() {
    if (!hasDocument()) return;
    Dataset& h = header();
    static const QStringList written{QStringLiteral("adr_livrare_cod_iso_tara"),
                                     QStringLiteral("adr_livrare_cod_iso_judet"),
                                     QStringLiteral("adr_livrare_localitate"),
                                     QStringLiteral("adr_livrare_adresa"),
                                     QStringLiteral("adr_livrare_cod_postal"),
                                     QStringLiteral("adr_livrare_persoana_contact"),
                                     QStringLiteral("adr_livrare_persoana_contact_telefon")};
    QHash<QString, Value> v;
    for (const QString& f : written) v.insert(f, h.value(f));
    // shown, not written back: the full dialog is the delivery details'
    for (const char* f : {"adr_livrare_strada", "adr_livrare_nr_strada", "nr_nir_client", "scr_gar", "nr_doc_scanat"})
        v.insert(QString::fromLatin1(f), h.value(QString::fromLatin1(f)));
    // The dialog knows this code as cod_la_partener_eu, while the header query brings it from the
    // partner's row as cod_eu_la_partener.
    v.insert(QStringLiteral("cod_la_partener_eu"), h.value(QStringLiteral("cod_eu_la_partener")));
    const QDate nir = h.asDate(QStringLiteral("data_nir_client"));
    // 30 December 1899 counts as no date here: the dialog receives null for it, as for an invalid
    // date, while 5 May 2024 is passed as it is.
    v.insert(QStringLiteral("data_nir_client"), nir.isValid() && nir != QDate(1899, 12, 30) ? Value(nir) : Value());
    auto& d = contractOf<DeliveryDetailsDialog>(win::TfrmClientFacturiInterneAdrLivrare);
    // On a cancel the method returns before the header is put in edit, so nothing on the order
    // changes.
    if (!d.editDeliveryDetails(v, h.asString(QStringLiteral("partener")), h.asString(QStringLiteral("nr_doc")))) return;
    // the header in edit, for the operator to save
    if (!h.isEditing()) h.edit();
    for (const QString& f : written) h.setValue(f, v.value(f));
    h.setValue(QStringLiteral("data_nir_client"), v.value(QStringLiteral("data_nir_client")));
}

// Uses the same dialog as adrLivrare but writes more of it back: street and number, the client's
// receipt number, cod_la_partener_eu, scr_gar and nr_doc_scanat as well. It passes nr_doc_baza to
// the dialog where the other passes nr_doc. The header is left in edit, and saving is up to the
// operator.
void TfrmCmd_C::detaliiLivrare() {
    if (!hasDocument()) return;
    Dataset& h = header();
    // written back in this order
    static const QStringList written{QStringLiteral("adr_livrare_cod_iso_tara"),
                                     QStringLiteral("adr_livrare_cod_iso_judet"),
                                     QStringLiteral("adr_livrare_localitate"),
                                     QStringLiteral("adr_livrare_strada"),
                                     QStringLiteral("adr_livrare_nr_strada"),
                                     QStringLiteral("adr_livrare_adresa"),
                                     QStringLiteral("adr_livrare_cod_postal"),
                                     QStringLiteral("adr_livrare_persoana_contact"),
                                     QStringLiteral("adr_livrare_persoana_contact_telefon"),
                                     QStringLiteral("nr_nir_client"),
                                     QStringLiteral("cod_la_partener_eu")};
    QHash<QString, Value> v;
    for (const QString& f : written) v.insert(f, h.value(f));
    for (const char* f : {"scr_gar", "nr_doc_scanat"})
        v.insert(QString::fromLatin1(f), h.value(QString::fromLatin1(f)));
    const QDate nir = h.asDate(QStringLiteral("data_nir_client"));
    v.insert(QStringLiteral("data_nir_client"), nir.isValid() && nir != QDate(1899, 12, 30) ? Value(nir) : Value());
    auto& d = contractOf<DeliveryDetailsDialog>(win::TfrmClientFacturiInterneAdrLivrare);
    if (!d.editDeliveryDetails(v, h.asString(QStringLiteral("partener")), h.asString(QStringLiteral("nr_doc_baza"))))
        return;
    if (!h.isEditing()) h.edit();
    for (const QString& f : written) h.setValue(f, v.value(f));
    // an empty date stays empty
    h.setValue(QStringLiteral("data_nir_client"), v.value(QStringLiteral("data_nir_client")));
    h.setValue(QStringLiteral("scr_gar"), v.value(QStringLiteral("scr_gar")));
    h.setValue(QStringLiteral("nr_doc_scanat"), v.value(QStringLiteral("nr_doc_scanat")));
}

// Marks the day scanning began, once: a date already there is kept. The time is always midnight,
// so a start at 14:30 on 3 April is stored as 3 April 00:00. The header stays in edit until it is
// saved.
void TfrmCmd_C::incepeScanare() {
    if (!hasDocument()) return;
    Dataset& h = header();
    if (!h.isNull(QStringLiteral("data_incepe_scanare"))) return;
    if (!h.isEditing()) h.edit();
    h.setValue(QStringLiteral("data_incepe_scanare"), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// ----------------------------------------------------------------- the order search

TfrmCmd_Cauta::TfrmCmd_Cauta()
    : TDocListSearch(QStringLiteral("frmCmd_Cauta"), form<TfrmCmd_C>().conn(), kHeaderSql, QStringLiteral("dsCmdC"),
                     []() -> TDocEditorWindow& { return form<TfrmCmd_C>(); }) {
    // The base class has been given the editor's connection, the same header query and a function
    // that returns the editor, so a change to that query's columns or to its :pDataS parameter
    // affects this window too.
    setWindowTitle(QStringLiteral("Cautare Comenzi Client"));
    auto* root = new QVBoxLayout(this);
    QHBoxLayout* top = addDateBar(root);
    top->addWidget(new QLabel(QStringLiteral("Ultimul fisier exportat:"), this));
    // Holds the name of the last exported file. The export writes to it and the open button reads
    // it trimmed, so before the first export its single space gives an empty name.
    m_export = new QLabel(QStringLiteral(" "), this);
    top->addWidget(m_export, 1);

    // its own list, read-only
    addGrid(QStringLiteral("CmdC"));
    grid::GridView& g = m_grid->grid();
    // The field names also serve as captions. Each must be a column of the header query, which is
    // shared with the editor.
    for (const char* f : {"data_doc",
                          "nr_doc",
                          "partener",
                          "val_mon",
                          "obs_txt",
                          "com_int",
                          "partener_punct_lucru",
                          "ruta",
                          "comisionar",
                          "moneda",
                          "data_emitere",
                          "data_livrare",
                          "data_incep",
                          "data_inchidere",
                          "data_anulare",
                          "data_edi",
                          "tip_doc_fel",
                          "eu_punct_lucru",
                          "tip_doc",
                          "gr_partener",
                          "cod_eu_la_partener",
                          "emitent"}) {
        grid::GridColumn& c = g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
        // The kind is the same on every row, since the query lists only Cmd_C, so it is hidden. It
        // remains among the columns as part of the order's key.
        if (qstrcmp(f, "tip_doc") == 0) c.visible = false;
    }
    emit g.columnsChanged();
    m_grid->setReadOnly(true);
    m_grid->setFilterRowVisible(true);
    root->addWidget(m_grid, 1);
    // the buttons in three rows, each whole on the smaller screens: the
    // platforms' intake windows in two, the grid's own tools in the third
    auto* intake = new QHBoxLayout;
    auto* intakeMore = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    // Counts the buttons placed by the loop: 0 to 3 go to the first row and the remaining three of
    // the seven to the second, where the two fixed buttons follow them.
    int shown = 0;
    // the intake windows of the order platforms, when this build has them
    for (const auto& [caption, cls] :
         QList<QPair<const char*, AnyWindowKey>>{{"Comenzi DocXchange", win::TfrmComenziDocXchange},
                                                 {"NirClient DocXchange", win::TfrmNirClientDocXchange},
                                                 {"Comenzi Tecnet(Api)", win::TfrmComenziEdiTecNet},
                                                 {"Comenzi ExpSup (Api)", win::TfrmComenziEdiExpertSupp},
                                                 {"Vizualizare NIR Client preluate", win::TfrmEDI_NIR_Client},
                                                 {"Preluare Comenzi B2B", win::TfrmCmdB2Bpreluare},
                                                 {"Comenzi B2B (QIR)", win::TfrmCmdB2B_QIR}}) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setAutoDefault(false);
        // Copies for the click handler, which runs after the loop has ended. They are plain
        // variables because the names from the structured binding cannot be captured by a lambda
        // before C++20.
        const AnyWindowKey c = cls;
        const QString cap = QString::fromLatin1(caption);
        connect(b, &QPushButton::clicked, this, [this, c, cap] {
            runGuarded([c, cap] {
                if (Form* f = windowOrNotAvailable(c, cap)) f->showForm();
            });
        });
        (shown++ < 4 ? intake : intakeMore)->addWidget(b);
    }
    auto* dev = new QPushButton(QStringLiteral("NirClient ExpSup (Api)"), this);
    dev->setAutoDefault(false);
    connect(dev, &QPushButton::clicked, this,
            [] { dialogs().message(QStringLiteral("Functie in curs de dezvoltare.")); });
    intakeMore->addWidget(dev);
    auto* vend = new QPushButton(QStringLiteral("Comenzi Vendrixa(Api)"), this);
    vend->setAutoDefault(false);
    connect(vend, &QPushButton::clicked, this,
            [] { dialogs().message(QStringLiteral("Folositi programul QIR Vendrixa")); });
    intakeMore->addWidget(vend);
    intake->addStretch();
    intakeMore->addStretch();
    root->addLayout(intake);
    root->addLayout(intakeMore);
    // the grid's layout store, export and the exported file
    GridButtonCaptions caps;
    caps.layout = QStringLiteral("Salvare/Restaurare Mod Prezentare Grid");
    addLayoutButton(this, bottom, m_grid, QStringLiteral("CmdC"), caps);
    auto* exp = new QPushButton(caps.exportGrid, this);
    exp->setAutoDefault(false);
    // Passes the label along with the grid, so the export can leave there the file name that the
    // open button uses.
    connect(exp, &QPushButton::clicked, this,
            [this] { runGuarded([this] { exportGridInto(m_grid->grid(), m_export); }); });
    bottom->addWidget(exp);
    auto* open = new QPushButton(caps.open, this);
    open->setAutoDefault(false);
    connect(open, &QPushButton::clicked, this,
            [this] { runGuarded([this] { openExportedFile(m_export->text().trimmed()); }); });
    bottom->addWidget(open);
    bottom->addStretch();
    root->addLayout(bottom);
    chooseOnDoubleClick();
}

void TfrmCmd_Cauta::FormShow() {
    // The search starts the number of days in the operator's profile before today: with 30, on 31
    // March it starts from 1 March.
    const QDate start = today().addDays(-profile().gNrZileCautare);
    // 1 January 1900 in the box is taken as not set yet, and only then is the start date put
    // there. A date the operator chose earlier stays visible.
    if (m_from->date() == QDate(1900, 1, 1)) setFrom(start);
    // a new showing always lists from the start date, whatever the box holds
    m_list.read(start);
}

} // namespace qir
