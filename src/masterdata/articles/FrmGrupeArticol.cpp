/*
 * Eight code lists for grouping articles are built almost wholly from data: a static function
 * fills a CodeListSpec, and the matching constructor passes it to TCodeListWindow, which works
 * from it. Pickers link the lists, each opening another window and copying fields of the chosen
 * row into the current one. Only two windows add behaviour of their own: the look-up list has a
 * button for the group editor, and the list of an article's groups at partners is opened with the
 * article as its query parameter. The entries at the end register the windows and give readable
 * texts for database constraints.
 */
#include "masterdata/articles/FrmGrupeArticol.h"

#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "masterdata/codelists/ListPickers.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

using S = QString;

// ---------------------------------------------------------------- the group tree

static CodeListSpec grupaSpec() {
    // The last argument lists the key fields, and the one before it names the table. Here the
    // table and its key column share one name, which is not so in the lists for partners and for
    // 394.
    CodeListSpec s(S("frmGrupa_articol"), S("Grupa articol"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    // a group made inactive here is gone at the next refresh
    s.sql = S("select * from grupa_articol where not discontinued order by grupa_articol");
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30},
                 {S("grupa_articol_sup"), S("GrupaArticolSup"), 30},
                 {S("den_grupa_articol"), S("DenumireGrupaArticol"), 50},
                 {S("discontinued"), S("Inactiv")}};
    // The statement above keeps a row only when `not discontinued` is true. A null flag would make
    // that condition null, and the new group would be missing from the next read, so it starts as
    // false.
    s.newRow = {{S("discontinued"), Value(false)}};
    // Each pair reads from the picked row to the edited row: the chosen row's grupa_articol is
    // written to grupa_articol_sup here. Swapping the two names would look for the wrong field on
    // both sides.
    s.pickers = {
        listPicker(S("grupa_articol_sup"), win::TfrmGrupa_articol_sup, {{S("grupa_articol"), S("grupa_articol_sup")}})};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol::TfrmGrupa_articol(QWidget* parent) : TCodeListWindow(grupaSpec(), parent) {}

static CodeListSpec grupaSupSpec() {
    CodeListSpec s(S("frmGrupa_articol_sup"), S("Grupa articol superioara"), S("Grupa_articol"), S("grupa_articol"),
                   {S("grupa_articol")});
    s.columns = {{S("grupa_articol"), S("GrupaArticol"), 30}, {S("discontinued"), S("Inactiv")}};
    s.filterRow = true;
    return s;
}
TfrmGrupa_articol_sup::TfrmGrupa_articol_sup(QWidget* parent) : TCodeListWindow(grupaSupSpec(), parent) {}

// A list for choosing only: it reads a view, passes an empty table name and is read-only. Changes
// to groups go through the separate editor behind the button added in the constructor.
static CodeListSpec grupaLookUpSpec() {
    CodeListSpec s(S("frmGrupa_articol_LookUp"), S("Grupe articol"), S("Grupa_articol_LookUp"), QString(),
                   {S("grupa_articol")});
    s.sql = S("select * from view_grupa_articol_nivele order by grupa_articol ;");
    s.readOnly = true;
    s.columns = {{S("grupa_articol"), S("grupa_articol"), 30},
                 {S("grupa_articol_sup"), S("grupa_articol_sup"), 30},
                 {S("den_grupa_articol"), S("den_grupa_articol"), 50},
                 {S("grupa_articol_sup_2"), S("grupa_articol_sup_2"), 30},
                 {S("discontinued"), S("inactiv")}};
    // Repeats the caption of the discontinued column above, which is lower case here, unlike in
    // the group editor. Change both texts together.
    s.inactivCaption = S("inactiv");
    s.closing = ClosingCheck::None;
    return s;
}
TfrmGrupa_articol_LookUp::TfrmGrupa_articol_LookUp(QWidget* parent) : TCodeListWindow(grupaLookUpSpec(), parent) {
    auto* b = new QPushButton(S("Actualizari grupa_articol"), this);
    b->setObjectName(S("btnActualizari"));
    topBar()->addWidget(b);
    topBar()->addStretch();
    // The click handler runs guarded, so an error raised while the editor opens or works is dealt
    // with there and does not escape into Qt's event loop.
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizari(); }); });
}

void TfrmGrupa_articol_LookUp::actualizari() { form<TfrmGrupa_articol>().showModal(); }

// ---------------------------------------------------------------- groups at partners

static CodeListSpec grupaLaPartenerSpec() {
    // The key takes both columns, since one partner can have several groups and the same group
    // name can occur at several partners.
    CodeListSpec s(S("frmGrupaLaPartener"), S("Grupe articol la partener"), S("GrPart"), S("site_gr_art"),
                   {S("partener"), S("gr_art")});
    s.sql = S("select * from site_gr_art");
    s.columns = {{S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}};
    // The columns of this list hold no discontinued flag, so there is nothing for an inactive
    // filter to test.
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.pickers = {partnerPicker(S("partener"), S("partener"))};
    return s;
}
TfrmGrupaLaPartener::TfrmGrupaLaPartener(QWidget* parent) : TCodeListWindow(grupaLaPartenerSpec(), parent) {}

static CodeListSpec articolGrupaLaPartenerSpec() {
    // The group is not part of the key: a row is identified by article and partner. Choosing
    // another group for the same partner therefore changes the existing row and does not add a
    // second one.
    CodeListSpec s(S("frmArticolGrupaLaPartener"), S("Grupa articolului la parteneri"), S("ArtGrPart"),
                   S("articol_site_gr_art"), {S("articol"), S("partener")});
    // The :articol parameter is set by openOnArticle() before the rows are opened, and the
    // constructor's new-record handler reads it back.
    s.sql = S("select * from articol_site_gr_art where articol = :articol order by partener");
    s.columns = {
        {S("partener"), S("Partener"), 40}, {S("gr_art"), S("GrupaArticol"), 30}, {S("articol"), S("Articol"), 40}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    // the partner's group fills both the partner and the group; the group
    // list is read afresh at its next showing
    CodeListPicker p = listPicker(S("partener"), win::TfrmGrupaLaPartener,
                                  {{S("partener"), S("partener")}, {S("gr_art"), S("gr_art")}});
    // The answer is always true, so no operator is refused. The callback serves to close the group
    // list's rows, so that groups added for a partner in the meantime can be picked.
    p.allowed = [](const OperatorProfile&) {
        form<TfrmGrupaLaPartener>().rereadAtNextShow();
        return true;
    };
    s.pickers = {p};
    return s;
}
TfrmArticolGrupaLaPartener::TfrmArticolGrupaLaPartener(QWidget* parent)
    : TCodeListWindow(articolGrupaLaPartenerSpec(), parent) {
    // A new row takes the article from the query parameter, not from the operator. With the
    // parameter at "A1" the row starts with articol "A1", which is what the where clause needs to
    // find it again.
    ds().onNewRecord += [](Dataset& d) { d.setValue(S("articol"), d.param(S("articol"))); };
}

// The order matters: the rows of the previous article are dropped, the parameter is changed, and
// only then does the query run with the new value.
void TfrmArticolGrupaLaPartener::openOnArticle(const Value& articol) {
    ds().close();
    ds().setParam(S("articol"), articol);
    ds().open();
}

void TfrmArticolGrupaLaPartener::FormClose() { ds().close(); }

// ---------------------------------------------------------------- price, accounting, 394

static CodeListSpec grArticolPretSpec() {
    CodeListSpec s(S("frmGrArticolPret"), S("Grupe articol pret"), S("GrArticolPret"), S("gr_articol_pret"),
                   {S("gr_articol_pret")});
    s.columns = {{S("gr_articol_pret"), S("gr_articol_pret"), 30},
                 {S("gr_articol_pret_sup"), S("gr_articol_pret_sup"), 30},
                 {S("proc_abatere_pret_raft"), S("proc_abatere"), 10},
                 {S("proc_adaos_preferat"), S("proc_adaos"), 10},
                 {S("discontinued"), S("inactiv")}};
    s.inactivCaption = S("inactiv");
    // The list shows a discontinued column but asks for no inactive filter, so the flag is
    // something to read and set here, not a condition on the rows.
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
    // Makes three pickers, one for each pair of account columns. For "cump" the picker sits on
    // conts_cump and fills conts_cump from conts and conta_cump from conta, so one choice keeps
    // the two halves of an account together.
    for (const char* kind : {"cump", "chelt", "vanz"})
        s.pickers << listPicker(S("conts_") + kind, win::TfrmConta,
                                {{S("conts"), S("conts_") + kind}, {S("conta"), S("conta_") + kind}});
    return s;
}
TfrmGr_art_contare::TfrmGr_art_contare(QWidget* parent) : TCodeListWindow(grArtContareSpec(), parent) {}

static CodeListSpec grArticol394Spec() {
    // The key is the code column, while the statement sorts by gr_articol_394, the column that
    // shares the table's name.
    CodeListSpec s(S("frmGr_articol_394"), S("Grupe articol 394"), S("Gr_articol_394"), S("gr_articol_394"),
                   {S("cod_gr_articol_394")});
    s.sql = S("select * from gr_articol_394 order by gr_articol_394");
    s.columns = {{S("cod_gr_articol_394"), S("cod_gr_articol_394"), 10},
                 {S("gr_articol_394"), S("gr_articol_394"), 50},
                 {S("discontinued"), S("discontinued")}};
    s.inactivCaption = S("discontinued");
    // The captions are the column names themselves, and translation is switched off for this list.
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

} // namespace qir
