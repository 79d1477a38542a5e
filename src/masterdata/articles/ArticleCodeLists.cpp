/*
 * Defines the code list windows around articles: groups, colours, taxes, nomenclatures,
 * per-article details and supplier prices. Each constructor passes a CodeListSpec with key, query,
 * columns and pickers to its base class, and handlers on the dataset ds() add what a description
 * cannot hold. Lists tied to one article read it from the query parameter articol, so
 * openOnArticle() must come before their rows are read, and new rows copy that parameter when the
 * query returns an articol column. Pickers join the windows: a row chosen in one list fills fields
 * of the row edited in another.
 */
#include "masterdata/articles/ArticleCodeLists.h"

#include "app/door/WindowRegistry.h"
#include "app/services/Utilities.h"
#include "core/DbErrorTexts.h"
#include "core/Decimal.h"
#include "core/Dialogs.h"
#include "core/NextNumber.h"
#include "core/Session.h"
#include "core/grid/GridWidget.h"
#include "masterdata/articles/ArticleService.h"
#include "masterdata/codelists/CodeListService.h"
#include "masterdata/codelists/ListPickers.h"
#include "masterdata/company/CompanyService.h"
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

namespace qir {

using S = QString;

// ---------------------------------------------------------------- groups: the group tree

static CodeListSpec grupaSpec() {
    // The key is the group's own name, and a parent is recorded by name in grupa_articol_sup of
    // the same table, so the groups form a tree inside grupa_articol.
    CodeListSpec s(S("frmGrupa_articol"), S("Grupa articol"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    // a group made inactive here is gone at the next refresh
    s.sql = S("select * from grupa_articol where not discontinued order by grupa_articol");
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30},
                 {S("grupa_articol_sup"), S("GrupaArticolSup"), 30},
                 {S("den_grupa_articol"), S("DenumireGrupaArticol"), 50},
                 {S("discontinued"), S("Inactiv")}};
    // The query keeps rows where "not discontinued" is true, and in SQL that test is not true for
    // a null. Without this starting value a new group saved with an empty mark would be missing at
    // the next read.
    s.newRow = {{S("discontinued"), Value(false)}};
    // The pair reads from picked field to own field: choosing a row whose grupa_articol is "A"
    // writes "A" into grupa_articol_sup of the edited group and leaves the edited group's own key
    // alone.
    s.pickers = {
        listPicker(S("grupa_articol_sup"), win::TfrmGrupa_articol_sup, {{S("grupa_articol"), S("grupa_articol_sup")}})};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol::TfrmGrupa_articol(QWidget* parent) : TCodeListWindow(grupaSpec(), parent) {}

// Works on the same table and key as grupaSpec(), with fewer columns. A row changed here is
// therefore a group of the tree itself, not an entry in a separate table of parents.
static CodeListSpec grupaSupSpec() {
    CodeListSpec s(S("frmGrupa_articol_sup"), S("Grupa articol superioara"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30}, {S("discontinued"), S("Inactiv")}};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol_sup::TfrmGrupa_articol_sup(QWidget* parent) : TCodeListWindow(grupaSupSpec(), parent) {}

static CodeListSpec grupaLookUpSpec() {
    CodeListSpec s(S("frmGrupa_articol_LookUp"), S("Grupe articol"), S("Grupa_articol_LookUp"), QString(),
                   {S("grupa_articol")});
    // Reads a view that adds the second level up, grupa_articol_sup_2, to each group. The list is
    // read-only; changes to groups go through the button that opens TfrmGrupa_articol.
    s.sql = S("select * from view_grupa_articol_nivele order by grupa_articol ;");
    s.readOnly = true;
    s.columns = {{S("grupa_articol"), S("grupa_articol"), 30},
                 {S("grupa_articol_sup"), S("grupa_articol_sup"), 30},
                 {S("den_grupa_articol"), S("den_grupa_articol"), 50},
                 {S("grupa_articol_sup_2"), S("grupa_articol_sup_2"), 30},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.closing = ClosingCheck::None;
    return s;
}
// Adds to the read-only list a way to the window where groups are edited. The button is a child of
// this window, so Qt deletes it with the window, and the stretch after it keeps it at the start of
// the bar.
TfrmGrupa_articol_LookUp::TfrmGrupa_articol_LookUp(QWidget* parent) : TCodeListWindow(grupaLookUpSpec(), parent) {
    auto* b = new QPushButton(S("Actualizari grupa_articol"), this);
    b->setObjectName(S("btnActualizari"));
    topBar()->addWidget(b);
    topBar()->addStretch();
    // The window is also the context object of the connection, so Qt drops the connection when the
    // window is destroyed and the captured pointer is not used after that.
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizari(); }); });
}

void TfrmGrupa_articol_LookUp::actualizari() { form<TfrmGrupa_articol>().showModal(); }

// ---------------------------------------------------------------- groups: at partners

static CodeListSpec grupaLaPartenerSpec() {
    // Partner and group together are the key, so the same group name can stand under several
    // partners, once for each.
    CodeListSpec s(S("frmGrupaLaPartener"), S("Grupe articol la partener"), S("GrPart"), S("site_gr_art"),
                   {S("partener"), S("gr_art")});
    s.sql = S("select * from site_gr_art");
    s.columns = {{S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmGrupaLaPartener::TfrmGrupaLaPartener(QWidget* parent) : TCodeListWindow(grupaLaPartenerSpec(), parent) {}

static CodeListSpec articolGrupaLaPartenerSpec() {
    CodeListSpec s(S("frmArticolGrupaLaPartener"), S("Grupa articolului la parteneri"), S("ArtGrPart"),
                   S("articol_site_gr_art"), {S("articol"), S("partener")});
    // The colon name is a query parameter: it must be set before the dataset opens. The key below
    // it is article and partner, which allows an article one group at each partner.
    s.sql = S("select * from articol_site_gr_art where articol = :articol order by partener");
    s.columns = {
        {S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}, {S("articol"), S("Articol"), 40}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    // the partner's group fills both the partner and the group; the group
    // list is read afresh at its next showing
    CodeListPicker p = listPicker(S("partener"), win::TfrmGrupaLaPartener,
                                  {{S("partener"), S("partener")}, {S("gr_art"), S("gr_art")}});
    // This hook admits every operator, since it returns true whatever the profile. It is used for
    // its side effect: marking the partner group list to be read again, so that a group added
    // meanwhile can be picked. Returning false here would refuse the pick instead.
    p.allowed = [](const OperatorProfile&) {
        form<TfrmGrupaLaPartener>().rereadAtNextShow();
        return true;
    };
    s.pickers = {p};
    return s;
}
TfrmArticolGrupaLaPartener::TfrmArticolGrupaLaPartener(QWidget* parent)
    : TCodeListWindow(articolGrupaLaPartenerSpec(), parent) {
    // The article of a new row comes from the query parameter, not from a neighbouring row, so it
    // is right even when the list is still empty. Without it the row would lack half of its key
    // and would not match the query's own condition.
    ds().onNewRecord += [](Dataset& d) { d.setValue(S("articol"), d.param(S("articol"))); };
}

// Points the list at another article. The parameter is changed while the dataset is closed, and
// the open that follows runs the query with the new value; new rows then take their articol from
// the same parameter.
void TfrmArticolGrupaLaPartener::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
    ds().open();
}

// The rows belong to one article, so they are let go with the window; the next openOnArticle()
// reads afresh.
void TfrmArticolGrupaLaPartener::FormClose() { ds().close(); }

// ---------------------------------------------------------------- groups: price, accounting, 394

static CodeListSpec grArticolPretSpec() {
    CodeListSpec s(S("frmGrArticolPret"), S("Grupe articol pret"), S("GrArticolPret"), S("gr_articol_pret"),
                   {S("gr_articol_pret")});
    // Besides the parent group the row carries two percentages, proc_abatere_pret_raft and
    // proc_adaos_preferat, whose captions are shorter than their field names. Code that reads or
    // writes them must use the field names, not the captions.
    s.columns = {{S("gr_articol_pret"), S("gr_articol_pret"), 30},
                 {S("gr_articol_pret_sup"), S("gr_articol_pret_sup"), 30},
                 {S("proc_abatere_pret_raft"), S("proc_abatere"), 10},
                 {S("proc_adaos_preferat"), S("proc_adaos"), 10},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    s.newRow = {{S("discontinued"), Value(false)}};
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
TfrmGrArticolPret::TfrmGrArticolPret(QWidget* parent) : TCodeListWindow(grArticolPretSpec(), parent) {}

static CodeListSpec grArtContareSpec() {
    CodeListSpec s(S("frmGr_art_contare"), S("Grupe articol contare"), S("Gr_art_contare"), S("gr_art_contare"),
                   {S("gr_art_contare")});
    s.columns = {{S("gr_art_contare"), S("GrupaArticolContare"), 30},
                 {S("conts_cump"), S("conts_cump"), 9},
                 {S("conta_cump"), S("conta_cump"), 14},
                 {S("conts_chelt"), S("conts_chelt"), 9},
                 {S("conta_chelt"), S("conta_chelt"), 14},
                 {S("conts_vanz"), S("conts_vanz"), 9},
                 {S("conta_vanz"), S("conta_vanz"), 14},
                 {S("da_nu_stocabil"), S("da_nu_stocabil")},
                 {S("da_nu_produs"), S("da_nu_produs")}};
    s.inactiv = InactivFilter::None;
    // Builds one account picker for each of the three field pairs. For "cump" the picker sits on
    // conts_cump and copies conts to conts_cump and conta to conta_cump; "chelt" and "vanz" follow
    // the same pattern. A new kind works here only if both of its columns follow this naming.
    for (const char* kind : {"cump", "chelt", "vanz"})
        s.pickers << listPicker(S("conts_") + kind, win::TfrmConta,
                                {{S("conts"), S("conts_") + kind}, {S("conta"), S("conta_") + kind}});
    return s;
}
TfrmGr_art_contare::TfrmGr_art_contare(QWidget* parent) : TCodeListWindow(grArtContareSpec(), parent) {}

static CodeListSpec grArticol394Spec() {
    CodeListSpec s(S("frmGr_articol_394"), S("Grupe articol 394"), S("Gr_articol_394"), S("gr_articol_394"),
                   {S("cod_gr_articol_394")});
    // The rows are sorted by the group text, while the key is cod_gr_articol_394, so the codes do
    // not have to appear in ascending order.
    s.sql = S("select * from gr_articol_394 order by gr_articol_394");
    s.columns = {{S("cod_gr_articol_394"), S("cod_gr_articol_394"), 10},
                 {S("gr_articol_394"), S("gr_articol_394"), 50},
                 {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.translate = false;
    s.filterRow = true;
    return s;
}
TfrmGr_articol_394::TfrmGr_articol_394(QWidget* parent) : TCodeListWindow(grArticol394Spec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGrupa_articol)
QIR_REGISTER_WINDOW(TfrmGrupa_articol_sup)
QIR_REGISTER_WINDOW(TfrmGrupa_articol_LookUp)
QIR_REGISTER_WINDOW(TfrmGrupaLaPartener)
QIR_REGISTER_WINDOW(TfrmArticolGrupaLaPartener)
QIR_REGISTER_WINDOW(TfrmGrArticolPret)
QIR_REGISTER_WINDOW(TfrmGr_art_contare)
QIR_REGISTER_WINDOW(TfrmGr_articol_394)

QIR_DB_ERROR_TEXT(grupa_articol_grupa_articol_sup_fkey,
                  "Grupa superioara nu exista, sau grupa are subgrupe si nu poate fi stearsa!")
QIR_DB_ERROR_TEXT(grupa_articol_nu_e_propria_sup, "O grupa nu poate fi propria grupa superioara!")
QIR_DB_ERROR_TEXT(articol_site_gr_art_grupa_fkey, "Grupa nu este definita la acest partener!")

// ---------------------------------------------------------------- article codes: colours

static CodeListSpec culoareSpec() {
    CodeListSpec s(S("frmCuloare"), S("Culori articol"), S("Culoare"), S("articol_culoare"), {S("cod_culoare")});
    s.sql = S("select * from articol_culoare");
    s.columns = {{S("cod_culoare"), S("CodCuloare"), 8},
                 {S("den_culoare"), S("DenumireCuloare"), 30},
                 {S("discontinued"), S("Inactiv")}};
    s.closing = ClosingCheck::None;
    s.search = SearchBoxKind::DropDown;
    // Colours can be looked for by name as well as by code, with the name listed first, and the
    // search box takes the focus when the window is shown.
    s.searchItems = {S("den_culoare"), S("cod_culoare")};
    s.focus = ShowFocus::SearchBox;
    return s;
}

// Adds a colour sample to the top bar. A QLabel paints its Window colour only when
// autoFillBackground is on, so without that call the palette set in paintPanel() would not show.
TfrmCuloare::TfrmCuloare(QWidget* parent) : TCodeListWindow(culoareSpec(), parent) {
    m_panel = new QLabel(this);
    m_panel->setObjectName(S("pnlCuloare"));
    m_panel->setMinimumSize(60, 24);
    m_panel->setAutoFillBackground(true);
    topBar()->addWidget(m_panel);
    // Both events are needed: moving to another row changes the sample, and an open sets it for
    // the first row or clears it when the list came back empty.
    ds().afterScroll += [this](Dataset&) { paintPanel(); };
    ds().afterOpen += [this](Dataset&) { paintPanel(); };
}

// Turns the current row's cod_culoare into the sample's background and keeps the number in
// m_color. There are three outcomes: no code gives -1 and the button colour, a readable code gives
// its colour, and an unreadable one shows an error and leaves both the sample and m_color as they
// were.
void TfrmCuloare::paintPanel() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so each set needs its own restore. The destructor does
    // that on every way out, including the early return in the catch block and an exception that
    // is not caught here.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The dataset is asked for a value only when it is open and has rows; a closed or empty list,
    // like a blank code, ends as an empty string and takes the first branch below.
    const QString code =
        ds().isActive() && ds().recordCount() > 0 ? ds().asString(S("cod_culoare")).trimmed() : QString();
    QPalette p = m_panel->palette();
    if (code.isEmpty()) {
        // The value -1 means no colour. It cannot be confused with black, which is 0.
        m_color = -1;
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    } else {
        int c = 0;
        try {
            // The conversion reports a bad code by throwing std::invalid_argument, which is caught
            // here because this runs from dataset events: one badly written row must not stop the
            // user from scrolling on.
            c = fncHexToColor(code);
        } catch (const std::invalid_argument& e) {
            dialogs().message(QString::fromStdString(e.what()), MessageKind::Error);
            return; // the panel keeps its colour
        }
        m_color = c;
        // The number holds red in its lowest byte, then green, then blue, while QColor takes them
        // as red, green, blue. For example, c = 0x0080FF gives 255, 128, 0, an orange. Reading the
        // bytes in the opposite order would swap red and blue.
        p.setColor(QPalette::Window, QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff));
    }
    m_panel->setPalette(p);
}

// ---------------------------------------------------------------- article codes: VAT, tariffs, brands

static CodeListSpec tipTratareTvaSpec() {
    CodeListSpec s(S("frmTip_tratare_tva"), S("Tip tratare TVA"), S("Tip_tratare_tva"), S("tip_tratare_tva"),
                   {S("tip_tratare_tva")});
    s.sql = S("select * from tip_tratare_tva order by tip_tratare_tva ;");
    // Rows can be looked at and picked but not edited here; the da_nu columns show which journals
    // and VAT rates each treatment is marked for.
    s.readOnly = true;
    s.columns = {
        {S("tip_tratare_tva"), S("TipTratareTVA"), 10}, {S("den_tip_tratare_tva"), S("DenumireTipTratareTVA"), 40},
        {S("da_nu_jurnal_cump"), S("JurnalCump")},      {S("da_nu_jurnal_vanz"), S("JurnalVanz")},
        {S("da_nu_tva_mare"), S("TVA Mare")},           {S("da_nu_tva_mic"), S("TVA Mic")},
        {S("da_nu_tva_zero"), S("TVA Zero")},           {S("discontinued"), S("Inactiv")}};
    return s;
}
TfrmTip_tratare_tva::TfrmTip_tratare_tva(QWidget* parent) : TCodeListWindow(tipTratareTvaSpec(), parent) {}

static CodeListSpec tipDeductibilitateSpec() {
    CodeListSpec s(S("frmTip_deductibilitate"), S("Tip deductibilitate"), S("Tip_deductibilitate"),
                   S("tip_deductibilitate"), {S("tip_deductibilitate")});
    s.columns = {{S("tip_deductibilitate"), S("TipDeductibilitate"), 4},
                 {S("den_tip_deductibilitate"), S("DenumireTipDeductibilitate"), 40}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmTip_deductibilitate::TfrmTip_deductibilitate(QWidget* parent) : TCodeListWindow(tipDeductibilitateSpec(), parent) {}

static CodeListSpec tarifVamalSpec() {
    CodeListSpec s(S("frmTarif_Vamal"), S("Tarif vamal"), S("Tarif_Vamal"), S("tarif_vamal"), {S("poz_tarifara")});
    s.columns = {{S("poz_tarifara"), S("PozTarifara"), 12},
                 {S("den_poz_tarifara"), S("DenumirePozTarifara"), 50},
                 {S("proc_taxa_vamala"), S("%TaxaVamala"), 8},
                 {S("saft_poz_tarifara"), S("SaftPozitieTarifara"), 15},
                 {S("discontinued"), S("Inactiv")}};
    // A new tariff position starts as active instead of with an empty mark.
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTarif_Vamal::TfrmTarif_Vamal(QWidget* parent) : TCodeListWindow(tarifVamalSpec(), parent) {}

static CodeListSpec comisSpec() {
    CodeListSpec s(S("frmComis_vandabilitate_articol"), S("Comision vandabilitate articol"),
                   S("Comis_vandabilitate_art"), S("comis_vandabilitate_art"), {S("comis_vandabilitate_art")});
    s.columns = {{S("comis_vandabilitate_art"), S("ComisVandabilitateArticol"), 25},
                 {S("proc_comis"), S("%Comis"), 8},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmComis_vandabilitate_articol::TfrmComis_vandabilitate_articol(QWidget* parent)
    : TCodeListWindow(comisSpec(), parent) {}

static CodeListSpec brandSpec() {
    CodeListSpec s(S("frmBrand"), S("Brand"), S("Brand"), S("brand"), {S("brand")});
    s.columns = {{S("brand"), S("brand"), 40}, {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmBrand::TfrmBrand(QWidget* parent) : TCodeListWindow(brandSpec(), parent) {}

// ---------------------------------------------------------------- article codes: activities

static CodeListSpec activitateSpec() {
    CodeListSpec s(S("frmActivitate"), S("Activitate"), S("Activitate"), S("activitate"), {S("activitate")});
    // The query already leaves out discontinued activities, so the inactive filter is switched off
    // and the mark is not among the columns.
    s.sql = S("select * from activitate where not discontinued order by activitate ;");
    s.columns = {{S("activitate"), S("Activitate"), 30}, {S("activitate_superioara"), S("ActivitateSuperioara"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::Shared;
    // The mark is not shown, so the user cannot fill it in. It has to be set here, because a null
    // would fail "not discontinued" and the new activity would not come back at the next read.
    s.newRow = {{S("discontinued"), Value(false)}};
    // The parent is chosen from a second list over the same table; the picked activity is written
    // to activitate_superioara and the edited activity keeps its own name.
    s.pickers = {listPicker(S("activitate_superioara"), win::TfrmActivitate_sup,
                            {{S("activitate"), S("activitate_superioara")}})};
    return s;
}
TfrmActivitate::TfrmActivitate(QWidget* parent) : TCodeListWindow(activitateSpec(), parent) {}

static CodeListSpec activitateSupSpec() {
    CodeListSpec s(S("frmActivitate_sup"), S("Activitate superioara"), S("Activitate_sup"), QString(),
                   {S("activitate")});
    // Takes the same active rows as the activity list, so an activity can become a parent as soon
    // as it is saved there. This list only serves for choosing: it is read-only and shows the name
    // alone.
    s.sql = S("select * from activitate where not discontinued order by activitate");
    s.role = ConnectionRole::ConQIR;
    s.readOnly = true;
    s.columns = {{S("activitate"), S("Activitate"), 30}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmActivitate_sup::TfrmActivitate_sup(QWidget* parent) : TCodeListWindow(activitateSupSpec(), parent) {}

// ---------------------------------------------------------------- article codes: CAEN

static CodeListSpec caenSpec() {
    CodeListSpec s(S("frmcaen"), S("CAEN"), S("caen"), S("caen"), {S("cod_caen")});
    s.columns = {{S("cod_caen"), S("cod_caen"), 6}, {S("descriere"), S("descriere"), 60}, {S("tarif"), S("tarif"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}
Tfrmcaen::Tfrmcaen(QWidget* parent) : TCodeListWindow(caenSpec(), parent) {}

static CodeListSpec euCaenSpec() {
    // The key joins the company's code with the CAEN code, so a CAEN code can be entered once for
    // each cod_cci.
    CodeListSpec s(S("frmEu_caen"), S("CAEN societate"), S("Eu_caen"), S("eu_caen"), {S("cod_cci"), S("cod_caen")});
    // The left join keeps a company row even when its code has no match in caen; descriere is then
    // empty. An inner join would hide such a row, and it could no longer be corrected or deleted
    // here.
    s.sql = S("select eu_caen.*,caen.descriere from eu_caen left join caen on eu_caen.cod_caen=caen.cod_caen order by "
              "eu_caen.cod_caen");
    // The description comes from the joined table caen and is not a column of eu_caen, the table
    // this list saves to. It is there to be read beside the code.
    s.columns = {{S("cod_cci"), S("cod_cci"), 14},
                 {S("cod_caen"), S("cod_caen"), 8},
                 {S("descriere"), S("descriere"), 60, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers = {listPicker(S("cod_caen"), win::Tfrmcaen, {{S("cod_caen"), S("cod_caen")}})};
    return s;
}

// Keeps cod_cci equal to the company's own fiscal code: a new row starts with it, and a later
// change to another value is put back.
TfrmEu_caen::TfrmEu_caen(QWidget* parent) : TCodeListWindow(euCaenSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) { d.setValue(S("cod_cci"), Value(ownCodCci())); };
    // If the own code is "123" and the user types "456", the field returns to "123" and the
    // warning appears. When the field already holds the own code, as after the assignment in
    // onNewRecord, the handler ends without a message. If the own code is empty, any typed code is
    // blanked, which is the case the warning text speaks of.
    ds().onFieldChange += [this](Dataset& d, const QString& f) {
        if (f != QLatin1String("cod_cci")) return;
        const QString own = ownCodCci();
        if (d.asString(S("cod_cci")) == own) return;
        d.setValueQuiet(S("cod_cci"), Value(own));
        dialogs().message(S("trebuie sa aveti cod_cci declarat in tabela eu"), MessageKind::Warning);
    };
}

// The code is asked for at each call and not stored, so a change in the company data is seen
// without reopening the window. Without a connection the result is an empty string.
QString TfrmEu_caen::ownCodCci() {
    Connection* c = ds().connection();
    return c ? CompanyService(*c).ownFiscalCode() : QString();
}

// ---------------------------------------------------------------- article codes: excise

static CodeListSpec accizaSpec() {
    CodeListSpec s(S("frmAcciza"), S("Acciza"), S("Acciza"), S("acciza"), {S("acciza_id")});
    s.sql = S("select * from acciza order by acciza_id ;");
    s.columns = {{S("acciza_id"), S("acciza_id"), 8},
                 {S("den_acciza"), S("den_acciza"), 30},
                 {S("cod_acciza_ro"), S("cod_acciza_ro"), 12},
                 {S("val_acciza_um"), S("val_acciza_um"), 10},
                 {S("um"), S("um"), 5},
                 {S("saft_acciza"), S("saft_acciza"), 10},
                 {S("conts"), S("conts"), 8},
                 {S("conta"), S("conta"), 12},
                 {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.newRow = {{S("discontinued"), Value(false)}};
    // The pickers on conts and conta open the same account list and each writes both fields, so
    // whichever of the two the user starts from, the pair comes from a single account row.
    s.pickers = {listPicker(S("um"), win::TfrmUm, {{S("um"), S("um")}}),
                 listPicker(S("saft_acciza"), win::TfrmSaftTaxe, {{S("cod_imp"), S("saft_acciza")}}),
                 listPicker(S("conts"), win::TfrmConta, {{S("conts"), S("conts")}, {S("conta"), S("conta")}}),
                 listPicker(S("conta"), win::TfrmConta, {{S("conts"), S("conts")}, {S("conta"), S("conta")}})};
    return s;
}

// A new excise row gets its identifier from CodeListService, which needs a connection; without one
// the field is left for the user to fill in.
TfrmAcciza::TfrmAcciza(QWidget* parent) : TCodeListWindow(accizaSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        Connection* c = d.connection();
        if (!c) return;
        // on an empty list the identifier stays empty
        d.setValue(S("acciza_id"), CodeListService(*c).nextExciseId());
    };
}

// ---------------------------------------------------------------- article codes: central nomenclatures

static CodeListSpec centralSpec(const char* name, const char* caption, const char* subject, const char* sql,
                                QList<CodeListColumn> columns) {
    // Shared description of the read-only nomenclatures. The first column given becomes the key,
    // so the list must not be empty and its order matters to callers. The field is read here,
    // before the columns are moved into the description further down; after that move the
    // parameter must not be used.
    CodeListSpec s(S(name), S(caption), S(subject), QString(), {columns.first().field});
    s.sql = S(sql);
    // These lists are read through a connection role of their own, not the one the other lists
    // here get by default, so their tables cannot be joined in a query with the article tables
    // without checking where each of them lives.
    s.role = ConnectionRole::PgConQirGen;
    s.readOnly = true;
    s.columns = std::move(columns);
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}

// The base class needs the finished description in the initializer list, before the constructor
// body runs. The lambda is called on the spot to take the shared description, switch exportOpen on
// for this list alone among the three, and return the result.
TfrmSaftTaxe::TfrmSaftTaxe(QWidget* parent)
    : TCodeListWindow(
          [] {
              CodeListSpec s =
                  centralSpec("frmSaftTaxe", "Taxe SAF-T", "SaftTaxe", "select * from saft_taxe order by cod_imp ;",
                              {{S("cod_imp"), S("cod_imp"), 8},
                               {S("denumire"), S("denumire"), 40},
                               {S("tax_description"), S("tax_description"), 40},
                               {S("categorie_buget"), S("categorie_buget"), 20}});
              s.exportOpen = true;
              return s;
          }(),
          parent) {}

// The key is cod_nc, the first column, while the rows are sorted by cnkey, a column that is read
// but not shown. The order on screen follows cnkey and need not follow the codes.
TfrmCodNC::TfrmCodNC(QWidget* parent)
    : TCodeListWindow(
          centralSpec("frmCodNC", "Nomenclatura combinata", "CodNC", "select * from nc order by cnkey ;",
                      {{S("cod_nc"), S("CodNC"), 12}, {S("dm_ro"), S("DmRo"), 50}, {S("dm_en"), S("DmEn"), 50}}),
          parent) {}

// Here the key and the sort column are the same, cod_cpv, and the Romanian name is the only text
// shown.
TfrmCodCPV::TfrmCodCPV(QWidget* parent)
    : TCodeListWindow(centralSpec("frmCodCPV", "Coduri CPV", "CodCPV", "select * from n_cpv order by cod_cpv ;",
                                  {{S("cod_cpv"), S("CodCPV"), 12}, {S("den_cpv_ro"), S("DenumireCPV RO"), 60}}),
                      parent) {}

// ---------------------------------------------------------------- article codes: green tax

static CodeListSpec taxaVerdeSpec() {
    CodeListSpec s(S("frmTaxa_verde"), S("Taxa verde"), S("Taxa_verde"), S("taxa_verde"), {S("taxa_verde")});
    s.columns = {{S("taxa_verde"), S("taxa_verde"), 20},
                 {S("den_taxa_verde"), S("den_taxa_verde"), 40},
                 {S("temei_legal"), S("temei_legal"), 30},
                 {S("um"), S("um"), 5},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.pickers = {listPicker(S("um"), win::TfrmUm, {{S("um"), S("um")}})};
    return s;
}

// Adds a second grid under the list with the dated values of the selected green tax. The detail
// dataset and its grid are children of the window, so Qt deletes them with it, and both use the
// connection of the main list.
TfrmTaxa_verde::TfrmTaxa_verde(QWidget* parent) : TCodeListWindow(taxaVerdeSpec(), parent) {
    m_valori = new Dataset(
        ds().connection(),
        S("select * from taxa_verde_val where taxa_verde = :taxa_verde order by taxa_verde, data_aplicare"), this);
    m_valori->setObjectName(S("dsTaxa_verde_val"));
    // A value is identified by its tax and the date it applies from, so one tax can have several
    // values over time but one for each date.
    m_valori->setUpdateTable(S("taxa_verde_val"), {S("taxa_verde"), S("data_aplicare")});
    // The master link ties the query parameter taxa_verde to the current row of the upper list, so
    // the values follow the selected tax.
    m_valori->setMaster(&ds(), {{S("taxa_verde"), S("taxa_verde")}});
    // The tax of a new value is copied from the upper row, since the user is inside one tax
    // already; without it the value would belong to no tax and would not match the detail query.
    m_valori->onNewRecord += [this](Dataset& d) { d.setValue(S("taxa_verde"), ds().value(S("taxa_verde"))); };
    auto* g = new grid::GridWidget(this);
    g->setObjectName(S("gridValori"));
    g->setDataset(m_valori);
    // The grid joins the window's own vertical layout below what is already there, with a stretch
    // of 1 so it takes a share of the spare height. Under another kind of layout the cast gives
    // null and the grid is not placed.
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->addWidget(g, 1);
}

// Reads the upper list first and the values after it, because the detail parameter comes from the
// row that is current once the upper list has been read.
void TfrmTaxa_verde::reopen() {
    TCodeListWindow::reopen();
    // A value still being edited is not thrown away by a refresh: the detail stays as it is until
    // the edit ends.
    if (m_valori->isEditing()) return;
    // With no tax in the list the parameter is null. In SQL "taxa_verde = null" is not true for
    // any row, so the lower grid comes back empty instead of keeping the values of an earlier tax.
    m_valori->setParam(S("taxa_verde"), ds().recordCount() > 0 ? ds().value(S("taxa_verde")) : Value());
    if (m_valori->isActive())
        m_valori->refresh();
    else
        m_valori->open();
}

QIR_REGISTER_WINDOW(TfrmCuloare)
QIR_REGISTER_WINDOW(TfrmTip_tratare_tva)
QIR_REGISTER_WINDOW(TfrmTip_deductibilitate)
QIR_REGISTER_WINDOW(TfrmTarif_Vamal)
QIR_REGISTER_WINDOW(TfrmComis_vandabilitate_articol)
QIR_REGISTER_WINDOW(TfrmBrand)
QIR_REGISTER_WINDOW(TfrmActivitate)
QIR_REGISTER_WINDOW(TfrmActivitate_sup)
QIR_REGISTER_WINDOW(Tfrmcaen)
QIR_REGISTER_WINDOW(TfrmEu_caen)
QIR_REGISTER_WINDOW(TfrmAcciza)
QIR_REGISTER_WINDOW(TfrmSaftTaxe)
QIR_REGISTER_WINDOW(TfrmCodNC)
QIR_REGISTER_WINDOW(TfrmCodCPV)
QIR_REGISTER_WINDOW(TfrmTaxa_verde)

QIR_DB_ERROR_TEXT(articol_culoare_cod_check, "Codul culorii trebuie sa aiba sase cifre hexazecimale (RRGGBB)!")
QIR_DB_ERROR_TEXT(eu_caen_cod_caen_fkey, "Codul CAEN nu exista in nomenclatorul CAEN!")

// ---------------------------------------------------------------- article details: the window the detail lists share

TArticolDetaliuWindow::TArticolDetaliuWindow(CodeListSpec spec, QWidget* parent)
    : TCodeListWindow(std::move(spec), parent) {
    // A new detail row belongs to the article the list was opened on, which is the current query
    // parameter. The field test is needed because a query sharing this base may not return
    // articol, as in the list of internal orders. Handlers added by the derived constructors come
    // after this one.
    ds().onNewRecord += [](Dataset& d) {
        if (d.hasField(S("articol"))) d.setValue(S("articol"), d.param(S("articol")));
    };
}

// Moves the list to another article. A row being edited is saved first, while the parameter still
// names its own article; then the dataset is closed, the parameter changed and the query run
// again. Closing before saving would give up the pending edit.
void TArticolDetaliuWindow::openOnArticle(const Value& a) {
    if (ds().isEditing()) ds().post();
    ds().close();
    ds().setParam(S("articol"), a);
    ds().open();
}

// ---------------------------------------------------------------- article details: the code lists they pick from

static CodeListSpec tipCheltPrSpec() {
    CodeListSpec s(S("frmTip_Chelt_Pr"), S("Tip cheltuieli productie"), S("Tip_Chelt_Pr"), S("tip_chelt_pr"),
                   {S("tip_chelt_pr")});
    s.columns = {{S("tip_chelt_pr"), S("TipCheltPr"), 15}, {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTip_Chelt_Pr::TfrmTip_Chelt_Pr(QWidget* parent) : TCodeListWindow(tipCheltPrSpec(), parent) {}

static CodeListSpec tipDealerSpec() {
    CodeListSpec s(S("frmTip_Dealer"), S("Tip dealer"), S("Tip_Dealer"), S("tip_dealer"), {S("tip_dealer")});
    // A dealer type holds a percentage and a price policy of its own; the list of an article's
    // dealer types below takes just the type name from here.
    s.columns = {{S("tip_dealer"), S("TipDealer"), 15},
                 {S("proc_dealer"), S("%Dealer"), 8},
                 {S("tip_politica_pret"), S("TipPoliticaPret"), 15},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}
TfrmTip_Dealer::TfrmTip_Dealer(QWidget* parent) : TCodeListWindow(tipDealerSpec(), parent) {}

static CodeListSpec langSpec() {
    CodeListSpec s(S("frmLang"), S("Limbi"), S("Lang"), S("lang"), {S("lang")});
    s.columns = {{S("lang"), S("lang"), 15}, {S("da_nu_traducere_articol"), S("da_nu_traducere_articol")}};
    s.inactiv = InactivFilter::None;
    return s;
}
TfrmLang::TfrmLang(QWidget* parent) : TCodeListWindow(langSpec(), parent) {}

static CodeListSpec categorieSpec() {
    CodeListSpec s(S("frmCategorie"), S("Categorii"), S("Categorie"), S("categorie"), {S("categorie")});
    s.columns = {{S("categorie"), S("categorie"), 40}};
    s.inactiv = InactivFilter::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmCategorie::TfrmCategorie(QWidget* parent) : TCodeListWindow(categorieSpec(), parent) {}

static CodeListSpec tipIesMifSpec() {
    CodeListSpec s(S("frmTip_ies_mif"), S("Tip Iesiri Mijloace Fixe"), S("Tip_ies_mif"), S("tip_ies_mif"),
                   {S("tip_ies_mif")});
    s.columns = {{S("tip_ies_mif"), S("tip_ies_mif"), 30}, {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.okCaption = S("OK");
    return s;
}
TfrmTip_ies_mif::TfrmTip_ies_mif(QWidget* parent) : TCodeListWindow(tipIesMifSpec(), parent) {}

static CodeListSpec drepturiSpec() {
    CodeListSpec s(S("frmDrepturiAutorRegCalcul"), S("Reguli calcul drepturi de autor"), S("DrepturiAutorRegCalcul"),
                   S("drepturi_autor_reguli_calcul"), {S("regula_calcul")});
    s.sql = S("select * from drepturi_autor_reguli_calcul order by regula_calcul ;");
    // The calculation rules can be chosen for an author but not changed in this window.
    s.readOnly = true;
    s.columns = {{S("regula_calcul"), S("RegulaCalcul"), 10},
                 {S("detalii_regula_calcul_drepturi_autor"), S("DetaliiRegulaCalculDrepturiAutor"), 50},
                 {S("discontinued"), S("Inactiv")}};
    s.inactivCaption = S("Inactiv");
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmDrepturiAutorRegCalcul::TfrmDrepturiAutorRegCalcul(QWidget* parent) : TCodeListWindow(drepturiSpec(), parent) {}

static CodeListSpec articolCSpec() {
    CodeListSpec s(S("frmArticolC"), S("Articole"), S("ArticolC"), S("articol"), {S("articol")});
    // The whole article table is read in key order, while four columns are shown. The caption
    // pret_cu_tva belongs to the field pret_amanunt.
    s.sql = S("select * from articol order by articol");
    s.columns = {{S("articol"), S("articol"), 40},
                 {S("pret_amanunt"), S("pret_cu_tva"), 12},
                 {S("cod_art"), S("cod_art"), 15},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    s.closing = ClosingCheck::None;
    s.translate = false;
    return s;
}

// Serves both as a plain article list and as the picker for components. In the second case m_model
// holds the article whose components are being edited, and a new article starts as a partial copy
// of it.
TfrmArticolC::TfrmArticolC(QWidget* parent) : TCodeListWindow(articolCSpec(), parent) {
    // a new article takes these columns of the article whose components are edited
    ds().onNewRecord += [this](Dataset& d) {
        // This value is set before the model is looked at, so a new article is active even when
        // there is no model to copy from.
        d.setValue(S("discontinued"), Value(false));
        if (m_model.isNull()) return;
        // The values and ArticleService::modelColumns() are matched by position: value 0 goes to
        // column 0, and so on. The two lists must keep the same order and the columns must be at
        // least as many as the values. An empty result copies nothing.
        const QList<Value> values = ArticleService(*d.connection()).modelValues(m_model);
        for (int i = 0; i < values.size(); ++i) d.setValue(ArticleService::modelColumns()[i], values[i]);
    };
}

// Receives the model from the picker request made by the component list. A request without an
// article leaves the model null, and new rows then get no copied columns.
void TfrmArticolC::applyPickParams(const PickParams& params) { m_model = params.articol; }

void TfrmArticolC::endPick() { m_model = Value(); } // shown for itself, a new article copies no model

// ---------------------------------------------------------------- article details: the detail lists

static CodeListSpec cheltPrSpec() {
    CodeListSpec s(S("frmArticol_chelt_pr"), S("Cheltuieli"), S("Articol_chelt_pr"), S("articol_chelt_pr"),
                   {S("articol"), S("tip_chelt_pr")});
    // Limited to one article by the parameter that TArticolDetaliuWindow::openOnArticle() sets.
    // The article is part of the key but is not shown, since it is the same on every row.
    s.sql = S("select * from articol_chelt_pr where articol = :articol order by tip_chelt_pr ;");
    s.columns = {{S("tip_chelt_pr"), S("tip_chelt_pr"), 15}, {S("proc_chelt_pr"), S("valoare"), 10}};
    s.inactiv = InactivFilter::None;
    s.pickers = {listPicker(S("tip_chelt_pr"), win::TfrmTip_Chelt_Pr, {{S("tip_chelt_pr"), S("tip_chelt_pr")}})};
    return s;
}
TfrmArticol_chelt_pr::TfrmArticol_chelt_pr(QWidget* parent) : TArticolDetaliuWindow(cheltPrSpec(), parent) {}

static CodeListSpec tipDealerArtSpec() {
    CodeListSpec s(S("frmArticol_Tip_Dealer"), S("Tipuri dealer ale articolului"), S("Articol_tip_dealer"),
                   S("articol_tip_dealer"), {S("articol"), S("tip_dealer")});
    s.sql = S("select * from articol_tip_dealer where articol = :articol");
    s.columns = {{S("tip_dealer"), S("TipDealer"), 15}, {S("proc_dealer"), S("%Dealer"), 8}};
    s.inactiv = InactivFilter::None;
    // Only the type is copied from the picked row. Its proc_dealer stays behind, so the percentage
    // on this article's row is independent of the one in the dealer type list.
    s.pickers = {listPicker(S("tip_dealer"), win::TfrmTip_Dealer, {{S("tip_dealer"), S("tip_dealer")}})};
    return s;
}
TfrmArticol_Tip_Dealer::TfrmArticol_Tip_Dealer(QWidget* parent) : TArticolDetaliuWindow(tipDealerArtSpec(), parent) {}

static CodeListSpec articolLangSpec() {
    CodeListSpec s(S("frmArticol_lang"), S("Limba"), S("Articol_lang"), S("articol_lang"), {S("articol"), S("lang")});
    // One row for each language of the article: articol and lang form the key, and the translated
    // name, detail and unit hang on that pair.
    s.sql = S("select * from articol_lang where articol = :articol");
    s.columns = {{S("lang"), S("lang"), 15},
                 {S("articol_lang"), S("articol_lang"), 40},
                 {S("detaliu_articol_lang"), S("detaliu_articol_lang"), 40},
                 {S("um_lang"), S("um_lang"), 8}};
    s.inactiv = InactivFilter::None;
    s.pickers = {listPicker(S("lang"), win::TfrmLang, {{S("lang"), S("lang")}})};
    return s;
}
TfrmArticol_lang::TfrmArticol_lang(QWidget* parent) : TArticolDetaliuWindow(articolLangSpec(), parent) {}

static CodeListSpec componentSpec() {
    CodeListSpec s(S("frmArticol_component"), S("Componenta"), S("Articol_component"), S("articol_component"),
                   {S("articol"), S("scv")});
    s.sql = S("select * from articol_component where articol = :articol order by articol, scv ;");
    s.columns = {
        {S("scv"), S("Scv"), 5}, {S("articol_component"), S("ArticolComponent"), 40}, {S("cant"), S("Cant"), 10}};
    s.inactiv = InactivFilter::None;
    // the article list, told which article a new one copies its columns from
    CodeListPicker component =
        listPicker(S("articol_component"), win::TfrmArticolC, {{S("articol"), S("articol_component")}});
    // Replaces the fixed choice of window with a request made at the moment of picking, because
    // the article is known only then. The cast holds because this description is given to
    // TfrmArticol_component and to no other window; reusing it elsewhere would break that.
    component.request = [](TCodeListWindow& w) {
        return PickRequest{win::TfrmArticolC, {.articol = static_cast<TfrmArticol_component&>(w).articol()}};
    };
    s.pickers = {component};
    return s;
}
// Adds to the base handler, which has already put the article on the row, the two other starting
// values of a component.
TfrmArticol_component::TfrmArticol_component(QWidget* parent) : TArticolDetaliuWindow(componentSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        // The number scv is the second half of the key, so a new component needs one that this
        // article does not use yet. It is worked out from the rows in the dataset, which hold the
        // components of this article alone.
        d.setValue(S("scv"), Value(nextAfterLargest(d, S("scv"))));
        // A component starts with quantity one, the user changing it where more are needed.
        d.setValue(S("cant"), Value(Decimal(1)));
    };
}

static CodeListSpec codEanSpec() {
    // The key is the pair of article and code, so one article can carry several EAN codes but not
    // the same one twice.
    CodeListSpec s(S("frmArticolCodEAN"), S("Articole Cod EAN"), S("ArticolCodEAN"), S("articol_cod_ean"),
                   {S("articol"), S("cod_ean")});
    s.sql = S("select * from articol_cod_ean where articol = :articol ;");
    s.columns = {{S("cod_ean"), S("cod_ean"), 20}, {S("detalii_cod_ean"), S("detalii_cod_ean"), 50}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
TfrmArticolCodEAN::TfrmArticolCodEAN(QWidget* parent) : TArticolDetaliuWindow(codEanSpec(), parent) {}
// Gives up the rows of the article when the window closes; the next use goes through
// openOnArticle(), which opens the dataset with a new parameter.
void TfrmArticolCodEAN::FormClose() { ds().close(); }

static CodeListSpec baxareSpec() {
    // The lot belongs to the key, so an article can have different packing data for each lot.
    CodeListSpec s(S("frmArticol_baxare"), S("Baxare"), S("Articol_baxare"), S("articol_baxare"),
                   {S("articol"), S("lot")});
    s.sql = S("select * from articol_baxare where articol = :articol order by articol ;");
    s.inactiv = InactivFilter::None;
    s.translate = false;
    // The order of this array is the order of the columns in the grid. Each name must be a column
    // of articol_baxare, since it is used as the field name unchanged.
    const char* fields[] = {"lot",
                            "greutate_neta_box",
                            "greutate_bruta_box",
                            "lungime_cm_box",
                            "adancime_cm_box",
                            "inaltime_cm_box",
                            "volum_box",
                            "uv_box",
                            "cod_ean_box",
                            "box_pe_rand_palet",
                            "randuri_pe_palet",
                            "uv_pe_strat_palet",
                            "uv_pe_palet",
                            "box_pe_palet",
                            "indicativ_h_strat_palet",
                            "inaltime_h_palet",
                            "volum_mc_palet",
                            "masa_bruta_palet",
                            "greutate_sticla",
                            "greutate_aluminiu",
                            "greutate_lemn",
                            "greutate_metal",
                            "greutate_plastic",
                            "greutate_pet",
                            "greutate_carton",
                            "pet",
                            "palet_lung",
                            "palet_lat",
                            "palet_h",
                            "palet_volum",
                            "palet_gross",
                            "package_type",
                            "lung_mm",
                            "lat_mm",
                            "h_mm",
                            "volum_ml",
                            "net_weight_in_kg",
                            "gross_weight_in_kg",
                            "box_lung",
                            "box_lat",
                            "box_h",
                            "box_net",
                            "box_gross",
                            "cases_layer",
                            "layers_pallet",
                            "casse_palet",
                            "units_palet",
                            "composite",
                            "cork"};
    // Each field name also serves as its caption, except that layers_pallet is shown as
    // layers_palet. The comparison touches the caption alone; the field keeps its spelling, which
    // the query result has to match.
    for (const char* f : fields)
        s.columns << CodeListColumn{S(f), S(f) == QLatin1String("layers_pallet") ? S("layers_palet") : S(f), 0};
    return s;
}
TfrmArticol_baxare::TfrmArticol_baxare(QWidget* parent) : TArticolDetaliuWindow(baxareSpec(), parent) {}

static CodeListSpec autoriSpec() {
    CodeListSpec s(S("frmArtAutoriCarte"), S("Autori"), S("ArtAutoriCarte"), S("articol_autor_carte"),
                   {S("articol"), S("autor_carte")});
    // The columns are named one by one here, so a new column of the table must be added to this
    // select before it can be shown. tip_plata and proc_deducere_editor are read but not
    // displayed.
    s.sql = S("SELECT articol, autor_carte, drept_autor_pe_carte, proc_drept_autor_pret_net, tip_plata, obs, "
              "avans_autor, proc_deducere_editor, moneda, regula_calcul, tiraj_contractat FROM articol_autor_carte "
              "where articol = :articol order by articol, autor_carte ;");
    s.columns = {{S("autor_carte"), S("AutorCarte"), 30},
                 {S("regula_calcul"), S("RegCalc"), 10},
                 {S("proc_drept_autor_pret_net"), S("PondereDAcarte"), 10},
                 {S("avans_autor"), S("Avans"), 10},
                 {S("drept_autor_pe_carte"), S("SumaFixa"), 10},
                 {S("tiraj_contractat"), S("TirajContractat"), 10},
                 {S("moneda"), S("Mon"), 5},
                 {S("obs"), S("Obs"), 30}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    // the chosen author also writes the row's article, even on a new row
    CodeListPicker autor = partnerPicker(S("autor_carte"), S("autor_carte"));
    s.pickers = {
        autor,
        listPicker(S("regula_calcul"), win::TfrmDrepturiAutorRegCalcul, {{S("regula_calcul"), S("regula_calcul")}}),
        listPicker(S("moneda"), win::TfrmMoneda, {{S("moneda"), S("moneda")}})};
    return s;
}
// The base handler puts the article on a row created through onNewRecord. This one writes it again
// whenever the author changes, so the row has its full key of article and author by the time an
// author is chosen.
TfrmArtAutoriCarte::TfrmArtAutoriCarte(QWidget* parent) : TArticolDetaliuWindow(autoriSpec(), parent) {
    ds().onFieldChange += [](Dataset& d, const QString& f) {
        if (f == QLatin1String("autor_carte")) d.setValueQuiet(S("articol"), d.param(S("articol")));
    };
}
void TfrmArtAutoriCarte::FormClose() { ds().close(); }

static CodeListSpec comIntSpec() {
    CodeListSpec s(S("frmArticolComInt"), S("Articole comenzi interne tipografie"), S("ArticolComInt"), QString(),
                   {S("com_int")});
    // The left join keeps a printing order that has no match in com_int, with data_emitere empty.
    // The name articol in the condition has no table in front of it, so it works as long as just
    // one of the two tables has such a column.
    s.sql = S("select com_int.data_emitere, com_int_tipografie.com_int, com_int_tipografie.tiraj from "
              "com_int_tipografie left outer join com_int on com_int_tipografie.com_int = com_int.com_int where "
              "articol = :articol order by com_int.data_emitere, com_int_tipografie.com_int ;");
    s.readOnly = true;
    // The query returns no articol column, which is why the base handler for new rows tests for
    // the field before writing it.
    s.columns = {
        {S("data_emitere"), S("data_emitere"), 10}, {S("com_int"), S("com_int"), 25}, {S("tiraj"), S("tiraj"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}
TfrmArticolComInt::TfrmArticolComInt(QWidget* parent) : TArticolDetaliuWindow(comIntSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Chelt_Pr)
QIR_REGISTER_WINDOW(TfrmTip_Dealer)
QIR_REGISTER_WINDOW(TfrmLang)
QIR_REGISTER_WINDOW(TfrmCategorie)
QIR_REGISTER_WINDOW(TfrmTip_ies_mif)
QIR_REGISTER_WINDOW(TfrmDrepturiAutorRegCalcul)
QIR_REGISTER_WINDOW(TfrmArticolC)
QIR_REGISTER_WINDOW(TfrmArticol_chelt_pr)
QIR_REGISTER_WINDOW(TfrmArticol_Tip_Dealer)
QIR_REGISTER_WINDOW(TfrmArticol_lang)
QIR_REGISTER_WINDOW(TfrmArticol_component)
QIR_REGISTER_WINDOW(TfrmArticolCodEAN)
QIR_REGISTER_WINDOW(TfrmArticol_baxare)
QIR_REGISTER_WINDOW(TfrmArtAutoriCarte)
QIR_REGISTER_WINDOW(TfrmArticolComInt)

QIR_DB_ERROR_TEXT(articol_cod_ean_cifra_control, "Codul EAN nu este corect: cifra de control este gresita!")
QIR_DB_ERROR_TEXT(articol_cod_ean_pkey, "Codul EAN este deja trecut la acest articol!")
QIR_DB_ERROR_TEXT(articol_component_articol_component_fkey, "Articolul component nu exista!")

// ---------------------------------------------------------------- article details: supplier prices

static CodeListSpec pretLaFurnSpec() {
    // Currency is part of the key: a partner can have one price in Lei and another in EUR for the
    // same article, but not two in the same currency.
    CodeListSpec s(S("frmArticolPretLaFurn"), S("Preturi la furnizori"), S("Partener_articol"), S("partener_articol"),
                   {S("partener"), S("articol"), S("moneda")});
    s.sql = S("select * from partener_articol where articol = :articol order by partener");
    s.columns = {{S("partener"), S("partener"), 30},
                 {S("cod_art_la_furnizor"), S("cod_art_la_furn"), 15},
                 {S("pret_la_furnizor"), S("pret_la_furn"), 12},
                 {S("pret_la_furnizor_lei"), S("pret_la_furn_lei"), 12},
                 {S("um_la_furnizor"), S("um_la_furn"), 6},
                 {S("coef_um_coresp_furn"), S("coef_um_coresp_furn"), 10},
                 {S("cod_bare"), S("cod2_art"), 15},
                 {S("moneda"), S("moneda"), 5},
                 {S("curs"), S("curs"), 10},
                 {S("data_pret"), S("data_pret"), 10},
                 {S("emitent"), S("emitent"), 10}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.exportOpen = true;
    // the partner's default currency, when it has one, becomes the row's
    CodeListPicker furnizor = partnerPicker(S("partener"), S("partener"), S("furnizor"),
                                            {{S("moneda_default"), S("moneda"), CopyWhen::SourceNotEmpty}});
    s.pickers = {furnizor, listPicker(S("um_la_furnizor"), win::TfrmUm, {{S("um"), S("um_la_furnizor")}}),
                 listPicker(S("moneda"), win::TfrmMoneda, {{S("moneda"), S("moneda")}})};
    return s;
}

// Prepares new price rows and keeps pret_la_furnizor_lei in step as a calculated field. The class
// derives from TCodeListWindow directly, so it sets the article of a new row itself instead of
// getting it from the detail base.
TfrmArticolPretLaFurn::TfrmArticolPretLaFurn(QWidget* parent) : TCodeListWindow(pretLaFurnSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) {
        // The row records who entered the price and on which day, the day being that of the local
        // computer clock.
        d.setValue(S("emitent"), Value(profile().gEmitent));
        d.setValue(S("data_pret"), Value(QDate::currentDate()));
        d.setValue(S("articol"), d.param(S("articol")));
        // Currency and rate start as a matching pair, Lei at rate 1, so a price typed straight
        // away has the same amount in both price fields, apart from rounding.
        d.setValue(S("moneda"), Value(S("Lei")));
        d.setValue(S("curs"), Value(Decimal(1)));
    };
    // Recalculates the price in Lei after a change of the price or of the rate. Other fields are
    // passed over at once, and an emptied price empties the Lei amount too, so no old amount stays
    // behind.
    ds().onFieldChange += [](Dataset& d, const QString& f) {
        if (f != QLatin1String("pret_la_furnizor") && f != QLatin1String("curs")) return;
        if (d.isNull(S("pret_la_furnizor"))) {
            d.setValueQuiet(S("pret_la_furnizor_lei"), Value());
            return;
        }
        Decimal lei = d.asDecimal(S("pret_la_furnizor"));
        // For Lei the price is taken as it is and the rate is not looked at. For other currencies
        // it is multiplied by the rate, and a missing rate gives a default Decimal instead of an
        // error. The comparison is exact, so "lei" or "LEI" would count as another currency.
        if (d.asString(S("moneda")) != QLatin1String("Lei"))
            lei = d.isNull(S("curs")) ? Decimal() : d.asDecimal(S("curs")) * lei;
        // Half-even rounding sends an exact half to the even last digit. A price of 10.50 at rate
        // 4.97 is 52.185 and becomes 52.18, while 52.195 would become 52.20. Code that compares or
        // recomputes this amount must round the same way to get the same result.
        d.setValueQuiet(S("pret_la_furnizor_lei"), Value(lei.rounded(2, Decimal::Rounding::HalfEven)));
    };
}

// Sets the article but leaves the dataset closed, unlike the other openOnArticle() methods here;
// the rows are read when reopen() runs. Because the parameter stays set, later calls of reopen()
// show the same article.
void TfrmArticolPretLaFurn::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
}

// Reads the prices again with a full close and open, so the query always runs with the parameter
// last set by openOnArticle(). During an edit it does nothing, since closing would lose the
// unsaved row.
void TfrmArticolPretLaFurn::reopen() {
    if (ds().isEditing()) return;
    ds().close();
    ds().open();
}

static CodeListSpec catalogSpec() {
    // A catalogue line is identified by the partner and the partner's cod_art, not by articol, so
    // several codes of a partner may carry the same article name. The rows are nevertheless sorted
    // by partner and articol.
    CodeListSpec s(S("frmCatalog_pret_furn"), S("Catalog preturi furnizori"), S("Catalog_pret_furn"),
                   S("catalog_pret_furn"), {S("partener"), S("cod_art")});
    s.sql = S("select * from catalog_pret_furn order by partener, articol");
    // Field names double as captions, and the order written here is the order of the columns. Each
    // name has to exist in catalog_pret_furn, since the query takes all columns of that table and
    // nothing else.
    for (const char* f : {"partener", "cod_art", "articol", "articol_romana", "detaliu_articol",
                          "detaliu_articol_romana", "um", "grupa_articol", "greutate_neta", "greutate_bruta", "pret",
                          "moneda", "producator", "discount", "cod_bare", "tip_cod_bare"})
        s.columns << CodeListColumn{S(f), S(f), 0};
    s.inactiv = InactivFilter::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmCatalog_pret_furn::TfrmCatalog_pret_furn(QWidget* parent) : TCodeListWindow(catalogSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmArticolPretLaFurn)
QIR_REGISTER_WINDOW(TfrmCatalog_pret_furn)

QIR_DB_ERROR_TEXT(partener_articol_pkey, "Partenerul are deja pret pentru acest articol in aceasta moneda!")

} // namespace qir
