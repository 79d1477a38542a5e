/*
 * Defines the bookkeeping code lists as specs, one function per window, which the constructors
 * pass to TCodeListWindow. A spec names the table, its key, the grid columns and the pickers that
 * fill cells from other lists; a setting it leaves out keeps the CodeListSpec default. Behaviour
 * that a spec can't express is added in the constructors after the base is built: a search box
 * title, a default for new cash desks, a grid sort. The rates window differs from the rest, as its
 * query needs a currency, which arataCurs sets before showing it.
 */
#include "masterdata/accounts/AccountCodeLists.h"

#include "app/door/WindowRegistry.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "masterdata/codelists/ListPickers.h"
#include "masterdata/company/CompanyCodeLists.h"
#include <QGroupBox>

namespace qir {

// ---------------------------------------------------------------- banks

static CodeListSpec bancaCentralaSpec() {
    // The arguments that matter most for the data are the last two: the table, then the list of
    // its key columns. The captions and the window name can change without touching the query, but
    // these two must match the database.
    CodeListSpec s(QStringLiteral("frmBancaCentrala"), QStringLiteral("Banci centrale"),
                   QStringLiteral("Banca_centrala"), QStringLiteral("banca_centrala"),
                   {QStringLiteral("banca_centrala")});
    s.columns = {{QStringLiteral("banca_centrala"), QStringLiteral("BancaCentrala"), 40},
                 {QStringLiteral("conta_banca_centrala"), QStringLiteral("ContaBancaCentrala"), 5},
                 {QStringLiteral("format_export_op"), QStringLiteral("FormatExportOP"), 10}};
    s.inactiv = InactivFilter::None;
    s.translate = false;
    s.filterRow = true;
    return s;
}

TfrmBanca_centrala::TfrmBanca_centrala(QWidget* parent) : TCodeListWindow(bancaCentralaSpec(), parent) {}

// The table behind the bank pickers' central bank is a list of its own; here banca_centrala is
// just a text column that a picker fills.
static CodeListSpec bancaSpec() {
    CodeListSpec s(QStringLiteral("frmBanca"), QStringLiteral("Banci"), QStringLiteral("Banca"),
                   QStringLiteral("banca"), {QStringLiteral("banca")});
    s.columns = {{QStringLiteral("banca"), QStringLiteral("Banca"), 40},
                 {QStringLiteral("da_nu_trezorerie"), QStringLiteral("Trezorerie")},
                 {QStringLiteral("banca_centrala"), QStringLiteral("BancaCentrala"), 30},
                 {QStringLiteral("localit"), QStringLiteral("Localitate"), 20},
                 {QStringLiteral("swift"), QStringLiteral("Swift"), 11},
                 {QStringLiteral("cod_bic"), QStringLiteral("CodBIC"), 11},
                 {QStringLiteral("cod_bnr"), QStringLiteral("CodBNR"), 10},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    s.search = SearchBoxKind::KeyOnly;
    s.focus = ShowFocus::SearchBox;
    // Each picker belongs to the column named first and copies from the picked row by pairs of
    // source and target column. Here both sides have the same name, so picking a locality writes
    // its localit into the bank's localit.
    s.pickers = {listPicker(QStringLiteral("banca_centrala"), win::TfrmBanca_centrala,
                            {{QStringLiteral("banca_centrala"), QStringLiteral("banca_centrala")}}),
                 listPicker(QStringLiteral("localit"), win::TfrmLocalitate,
                            {{QStringLiteral("localit"), QStringLiteral("localit")}})};
    return s;
}

TfrmBanca::TfrmBanca(QWidget* parent) : TCodeListWindow(bancaSpec(), parent) {
    // The lookup must follow the base constructor, which builds the window's contents. findChild
    // searches the whole widget tree and returns the first group box, or null, in which case no
    // title is set; another group box placed earlier in the tree would take the title instead.
    if (auto* box = findChild<QGroupBox*>()) box->setTitle(QStringLiteral(" Caut Banca "));
}

static CodeListSpec tipContBancaSpec() {
    CodeListSpec s(QStringLiteral("frmTip_cont_banca"), QStringLiteral("Tip cont banca"),
                   QStringLiteral("Tip_cont_banca"), QStringLiteral("tip_cont_banca"),
                   {QStringLiteral("tip_cont_banca")});
    s.columns = {{QStringLiteral("tip_cont_banca"), QStringLiteral("TipContBanca"), 10},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Set explicitly, since a spec that doesn't mention the closing check gets the default one
    // rather than none.
    s.closing = ClosingCheck::None;
    return s;
}

TfrmTip_cont_banca::TfrmTip_cont_banca(QWidget* parent) : TCodeListWindow(tipContBancaSpec(), parent) {}

static CodeListSpec sursaFinantareSpec() {
    CodeListSpec s(QStringLiteral("frmSursaFinantare"), QStringLiteral("Surse de finantare"),
                   QStringLiteral("SursaFinantare"), QStringLiteral("sursa_finantare"),
                   {QStringLiteral("sursa_finantare")});
    s.columns = {{QStringLiteral("sursa_finantare"), QStringLiteral("SursaFinantare"), 20},
                 {QStringLiteral("den_sursa_finantare"), QStringLiteral("DenSursaFinantare"), 40},
                 {QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34},
                 {QStringLiteral("da_nu_chelt"), QStringLiteral("Cheltuieli")},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    // Repeats the lower-case caption given to the discontinued column above, so that the window
    // uses one spelling for both.
    s.inactivCaption = QStringLiteral("inactiv");
    s.closing = ClosingCheck::None;
    // One pick fills two columns, so the bank and the account come from the same row of the own
    // banks list. Picking a row with bank A and account 1 writes both; cont_banca has no picker of
    // its own here.
    s.pickers = {listPicker(QStringLiteral("banca"), win::TfrmEu_Banca,
                            {{QStringLiteral("banca"), QStringLiteral("banca")},
                             {QStringLiteral("cont_banca"), QStringLiteral("cont_banca")}})};
    return s;
}

TfrmSursaFinantare::TfrmSursaFinantare(QWidget* parent) : TCodeListWindow(sursaFinantareSpec(), parent) {}

// ---------------------------------------------------------------- cash desks, journals and bookkeeping

static CodeListSpec casaSpec() {
    // The columns moneda, conts, conta, jurnal and eu_punct_lucru each get a picker below, while
    // casa, the key, is typed by the operator.
    CodeListSpec s(QStringLiteral("frmCasa"), QStringLiteral("Case"), QStringLiteral("Casa"), QStringLiteral("casa"),
                   {QStringLiteral("casa")});
    s.columns = {{QStringLiteral("casa"), QStringLiteral("Casa"), 30},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("conts"), QStringLiteral("Conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("Conta"), 20},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    const auto conta = win::TfrmConta;
    // Shared by the pickers of conts and conta: whichever cell the pick starts from, the account
    // and its name are copied together, so they keep describing the same account.
    const QList<PickCopy> pair = {{QStringLiteral("conts"), QStringLiteral("conts")},
                                  {QStringLiteral("conta"), QStringLiteral("conta")}};
    // The right wraps the work point picker alone; the currency, account and journal pickers carry
    // no such condition.
    s.pickers = {
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}}),
        listPicker(QStringLiteral("conts"), conta, pair), listPicker(QStringLiteral("conta"), conta, pair),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        withRight(listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                             {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                  dreptSchimbarePunctLucru)};
    return s;
}

TfrmCasa::TfrmCasa(QWidget* parent) : TCodeListWindow(casaSpec(), parent) {
    // Runs whenever the dataset starts a new record and reads the profile at that moment, so the
    // default follows the current work point and not the one at construction. Existing rows aren't
    // touched. The handler is attached to this window's own dataset.
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru); };
}

// A plain list: the key, a name and the inactive flag, with closing check, search and filter row
// left at the spec's defaults. Cash desks pick their jurnal from it.
static CodeListSpec jurnalSpec() {
    CodeListSpec s(QStringLiteral("frmJurnal"), QStringLiteral("Jurnal"), QStringLiteral("Jurnal"),
                   QStringLiteral("jurnal"), {QStringLiteral("jurnal")});
    s.columns = {{QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("den_jurnal"), QStringLiteral("Denumire Jurnal"), 50},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmJurnal::TfrmJurnal(QWidget* parent) : TCodeListWindow(jurnalSpec(), parent) {}

// The key is the only descriptive column here, so renaming a kind means changing its key value.
static CodeListSpec tipJurnalCSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Jurnal_C"), QStringLiteral("Tip jurnal"), QStringLiteral("Tip_Jurnal_C"),
                   QStringLiteral("tip_jurnal_c"), {QStringLiteral("tip_jurnal_c")});
    s.columns = {{QStringLiteral("tip_jurnal_c"), QStringLiteral("TipJurnalC"), 33},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_Jurnal_C::TfrmTip_Jurnal_C(QWidget* parent) : TCodeListWindow(tipJurnalCSpec(), parent) {}

static CodeListSpec tipContabilitateSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Contabilitate"), QStringLiteral("Tip contabilitate"),
                   QStringLiteral("Tip_Contabilitate"), QStringLiteral("tip_contabilitate"),
                   {QStringLiteral("tip_contabilitate")});
    // The query is given in full and has no order by, so by itself it promises no order of the
    // rows.
    s.sql = QStringLiteral("select * from tip_contabilitate");
    // The third value of a column is its width, given here for the text columns and left out for
    // the date and the flag.
    s.columns = {{QStringLiteral("tip_contabilitate"), QStringLiteral("TipContabilitate"), 50},
                 {QStringLiteral("tip_contabilitate_den"), QStringLiteral("Denumire"), 200},
                 {QStringLiteral("data_incep_utiliz"), QStringLiteral("DataIncepUtiliz")},
                 {QStringLiteral("cifra_cont_chelt"), QStringLiteral("CifraContChelt"), 1},
                 {QStringLiteral("cifra_cont_venit"), QStringLiteral("CifraContVenit"), 1},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    s.inactivCaption = QStringLiteral("inactiv");
    // Uses another closing check than the lists around it, which either switch the check off or
    // keep the default.
    s.closing = ClosingCheck::TastatiCommit3;
    return s;
}

TfrmTip_Contabilitate::TfrmTip_Contabilitate(QWidget* parent) : TCodeListWindow(tipContabilitateSpec(), parent) {}

// ---------------------------------------------------------------- exchange rates

static CodeListSpec cursSpec() {
    // The key has two parts, because a currency has a rate for each of many dates and one date has
    // rates for many currencies; neither column identifies a row alone.
    CodeListSpec s(QStringLiteral("frmCurs"), QStringLiteral("Curs"), QStringLiteral("Curs"), QStringLiteral("curs"),
                   {QStringLiteral("data_curs"), QStringLiteral("moneda")});
    // The list shows one currency at a time. :moneda has no value in the spec, so it must be set
    // on the dataset before the query is run; arataCurs does this.
    s.sql = QStringLiteral("select * from curs where moneda = :moneda order by data_curs desc");
    s.columns = {{QStringLiteral("data_curs"), QStringLiteral("DataCurs")},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("curs_bnr"), QStringLiteral("CursBNR")},
                 {QStringLiteral("curs_contabil"), QStringLiteral("CursContabil")},
                 {QStringLiteral("curs_vinzare"), QStringLiteral("CursVinzare")}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.search = SearchBoxKind::DropDown;
    // The two key columns are offered in the search box. Since the query is already limited to one
    // currency, data_curs is the one that tells the rows apart.
    s.searchItems = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    return s;
}

TfrmCurs::TfrmCurs(QWidget* parent) : TCodeListWindow(cursSpec(), parent) {
    // The query delivers the newest date first, but the grid is told to sort ascending by the same
    // column, so a change of the display order has to be made here as well as in the query.
    grid().setSort(QStringLiteral("data_curs"), grid::SortDir::Asc);
}

void TfrmCurs::arataCurs(const Value& moneda, const Form* caller) {
    // Works on the window that form() supplies and never on a fresh local one, which is why a
    // second call can meet a window that is already visible and has to be brought up to date.
    TfrmCurs& c = form<TfrmCurs>();
    // Must come before the refresh and the two ways of showing below, as each of them relies on
    // the currency being set.
    c.ds().setParam(QStringLiteral("moneda"), moneda);
    // already on screen: it does not show again, so it reads the new currency now
    if (c.isVisible() && c.ds().isActive()) c.ds().refresh();
    // asked for from a window that waits (a pick list), it waits too: shown
    // without waiting it would lie behind the caller's modality, neither
    // active nor closable
    if (caller && (caller->isShowingModal() || caller->isModal()) && !c.isShowingModal()) {
        CaptionHook::apply(&c); // titled as every window the operator works in
        c.showModal();
        // The modal showing replaces the ordinary one, so the call must not go on to showForm.
        return;
    }
    // Reached when there is no caller, when the caller doesn't wait, or when the rates window is
    // itself being shown modally already.
    c.showForm();
}

// Does nothing unless a rates window exists, so code that changes rates can call it without
// knowing whether one is open. The null test has to stay first, since the other two conditions use
// the pointer. The currency parameter is left as arataCurs set it.
void TfrmCurs::reciteste() {
    TfrmCurs* c = existingForm<TfrmCurs>();
    if (c && c->ds().isActive() && !c->ds().isEditing()) c->ds().refresh();
}

// ---------------------------------------------------------------- locations and post-calculation groups

// The "..." of `conts_gest` and `conta_gest` of a location: both copy the
// account and its name from the chart of accounts.
static QList<CodeListPicker> managementAccountPickers() {
    // Source and target names differ here: picking the account with conts 371 writes 371 into
    // conts_gest and that row's conta into conta_gest. Swapping the sides of a pair would look for
    // the _gest columns in the chart of accounts.
    const QList<PickCopy> copy = {{QStringLiteral("conts"), QStringLiteral("conts_gest")},
                                  {QStringLiteral("conta"), QStringLiteral("conta_gest")}};
    // Both cells get the same copy list, so a pick from either one replaces the number and the
    // name together.
    return {listPicker(QStringLiteral("conts_gest"), win::TfrmConta, copy),
            listPicker(QStringLiteral("conta_gest"), win::TfrmConta, copy)};
}

// Reads the same table and key as the location list itself: a superior location is an ordinary row
// of loc. Edits made in this window therefore change locations that the other window shows too.
// The loc_sup column isn't among its columns.
static CodeListSpec locSupSpec() {
    CodeListSpec s(QStringLiteral("frmLoc_sup"), QStringLiteral("Loc superior"), QStringLiteral("Loc_sup"),
                   QStringLiteral("loc"), {QStringLiteral("loc")});
    s.columns = {{QStringLiteral("loc"), QStringLiteral("Loc"), 25},
                 {QStringLiteral("conts_gest"), QStringLiteral("ContsGest"), 7},
                 {QStringLiteral("conta_gest"), QStringLiteral("ContaGest"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.pickers = managementAccountPickers();
    return s;
}

TfrmLoc_sup::TfrmLoc_sup(QWidget* parent) : TCodeListWindow(locSupSpec(), parent) {}

static CodeListSpec locSpec() {
    CodeListSpec s(QStringLiteral("frmLoc"), QStringLiteral("Locuri"), QStringLiteral("Loc"), QStringLiteral("loc"),
                   {QStringLiteral("loc")});
    s.columns = {{QStringLiteral("loc"), QStringLiteral("Loc"), 25},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 30},
                 {QStringLiteral("loc_sup"), QStringLiteral("LocSuperior"), 25},
                 {QStringLiteral("loc_detalii"), QStringLiteral("LocDetalii"), 30},
                 {QStringLiteral("com_int"), QStringLiteral("ComInt"), 25},
                 {QStringLiteral("conts_gest"), QStringLiteral("ContsGest"), 7},
                 {QStringLiteral("conta_gest"), QStringLiteral("ContaGest"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    // In the loc_sup picker the picked row's key, loc, goes into the loc_sup of the row being
    // edited, whose own loc is unchanged. Picking Nord for the row Hala 2 gives loc Hala 2 with
    // loc_sup Nord.
    s.pickers = {
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
        listPicker(QStringLiteral("loc_sup"), win::TfrmLoc_sup, {{QStringLiteral("loc"), QStringLiteral("loc_sup")}}),
        listPicker(QStringLiteral("com_int"), win::TfrmCom_int,
                   {{QStringLiteral("com_int"), QStringLiteral("com_int")}})};
    // Appended after the assignment above, which replaces the whole picker list; in the opposite
    // order the two account pickers would be lost.
    s.pickers += managementAccountPickers();
    return s;
}

TfrmLoc::TfrmLoc(QWidget* parent) : TCodeListWindow(locSpec(), parent) {}

static CodeListSpec grCheltVenPostcSpec() {
    CodeListSpec s(QStringLiteral("frmGr_Chelt_Ven_Postc"), QStringLiteral("Grupe cheltuieli/venituri postcalcul"),
                   QStringLiteral("Gr_Chelt_Ven_Postc"), QStringLiteral("gr_chelt_ven_postc"),
                   {QStringLiteral("gr_chelt_ven_postc")});
    s.columns = {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("GrupaCheltVenpPostc"), 25},
                 {QStringLiteral("gr_chelt_ven_postc_sup"), QStringLiteral("GrupaCheltVenpPostcSup"), 25},
                 {QStringLiteral("da_nu_chelt_postc"), QStringLiteral("CheltPostc")},
                 {QStringLiteral("activitate"), QStringLiteral("Activitate"), 30},
                 {QStringLiteral("proc_deductibilitate"), QStringLiteral("%Ded")},
                 {QStringLiteral("detalii_gr_chelt_ven_postc"), QStringLiteral("detalii_gr_chelt_ven_postc"), 40},
                 {QStringLiteral("ordonare"), QStringLiteral("Ordonare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    s.search = SearchBoxKind::DropDown;
    // The search covers the group and its superior, so the operator can find a group by its own
    // name or by the one it belongs to.
    s.searchItems = {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("gr_chelt_ven_postc_sup")};
    s.focus = ShowFocus::SearchBox;
    // The tree is kept within one table: the key of the picked group becomes the superior of the
    // edited one, so the source and target names differ on purpose.
    s.pickers = {listPicker(QStringLiteral("gr_chelt_ven_postc_sup"), win::TfrmGr_Chelt_Ven_Postc_Sup,
                            {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("gr_chelt_ven_postc_sup")}})};
    return s;
}

TfrmGr_Chelt_Ven_Postc::TfrmGr_Chelt_Ven_Postc(QWidget* parent) : TCodeListWindow(grCheltVenPostcSpec(), parent) {}

// A second window over gr_chelt_ven_postc, with the same key but fewer columns. It has its own
// window name, and its gr_chelt_ven_postc_sup column is shown without a picker, so picking doesn't
// open a further level from here.
static CodeListSpec grCheltVenPostcSupSpec() {
    CodeListSpec s(QStringLiteral("frmGr_Chelt_Ven_Postc_Sup"), QStringLiteral("Grupa superioara"),
                   QStringLiteral("Gr_Chelt_Ven_Postc_Sup"), QStringLiteral("gr_chelt_ven_postc"),
                   {QStringLiteral("gr_chelt_ven_postc")});
    s.columns = {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("GrupaCheltuiala/Venit"), 25},
                 {QStringLiteral("da_nu_chelt_postc"), QStringLiteral("DaNuCheltPostc")},
                 {QStringLiteral("gr_chelt_ven_postc_sup"), QStringLiteral("gr_chelt_ven_postc_sup"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmGr_Chelt_Ven_Postc_Sup::TfrmGr_Chelt_Ven_Postc_Sup(QWidget* parent)
    : TCodeListWindow(grCheltVenPostcSupSpec(), parent) {}

// The registry takes one line for each window class; a list added above needs its own entry here.
QIR_REGISTER_WINDOW(TfrmBanca_centrala)
QIR_REGISTER_WINDOW(TfrmBanca)
QIR_REGISTER_WINDOW(TfrmTip_cont_banca)
QIR_REGISTER_WINDOW(TfrmSursaFinantare)
QIR_REGISTER_WINDOW(TfrmCasa)
QIR_REGISTER_WINDOW(TfrmJurnal)
QIR_REGISTER_WINDOW(TfrmTip_Jurnal_C)
QIR_REGISTER_WINDOW(TfrmTip_Contabilitate)
QIR_REGISTER_WINDOW(TfrmCurs)
QIR_REGISTER_WINDOW(TfrmLoc_sup)
QIR_REGISTER_WINDOW(TfrmLoc)
QIR_REGISTER_WINDOW(TfrmGr_Chelt_Ven_Postc)
QIR_REGISTER_WINDOW(TfrmGr_Chelt_Ven_Postc_Sup)

} // namespace qir
