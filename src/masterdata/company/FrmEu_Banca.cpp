/*
 * Describes the own bank accounts as a CodeListSpec and then adjusts the window that
 * TCodeListWindow builds from it. The query has a `:puser` parameter, which reopen() fills from
 * the operator's profile before it opens the dataset, so the name must stay the same in both
 * places. The constructor gives two columns fixed choices and adds dataset hooks that fill the
 * work point of a new row and check the IBAN.
 */
#include "masterdata/company/FrmEu_Banca.h"
#include "core/Session.h"
#include "masterdata/codelists/ListPickers.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/company/FrmEu_punct_lucru.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartener_Banca.h"
#include "masterdata/partners/FrmPartenerForma.h"

namespace qir {

// Passed by name to withRight() for the work point's pick list below. The message is shown here,
// so a caller only has to stop on false.
bool dreptSchimbarePunctLucru(const OperatorProfile& profile) {
    if (profile.gDaNuSchimbarePL) return true;
    dialogs().message(QStringLiteral("Sunteti utilizator fara drept schimbare punct de lucru!"), MessageKind::Warning);
    return false;
}

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmEu_Banca"), QStringLiteral("Conturi bancare proprii"), QStringLiteral("Eu_Banca"),
                   QStringLiteral("eu_banca"), {QStringLiteral("banca"), QStringLiteral("cont_banca")});
    // An account is left out when its bank and IBAN together are listed for `:puser`; the same
    // IBAN under another bank stays in the list. A null `:puser` matches nothing in the inner
    // query, so no account would be left out: the parameter must be set before the dataset is
    // opened.
    s.sql = QStringLiteral(
        "select * from eu_banca where (banca,cont_banca) not in "
        "(select banca,cont_banca from emitent_eu_banca_interzis where emitent=:puser) order by banca, cont_banca");
    s.columns = {{QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                 {QStringLiteral("conts"), QStringLiteral("Conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("Conta"), 20},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("da_nu_implicit"), QStringLiteral("Implicit")},
                 {QStringLiteral("da_nu_implicit_pos"), QStringLiteral("ImplicitPOS")},
                 {QStringLiteral("nr_zile_medie_an_default"), QStringLiteral("NrZileAn")},
                 {QStringLiteral("zile_decalaj_dobinda_finala"), QStringLiteral("DecalajDobanda")},
                 {QStringLiteral("tip_cont_banca"), QStringLiteral("TipContBanca"), 10},
                 {QStringLiteral("partener_dividende"), QStringLiteral("PartenerDividende"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("banca"), QStringLiteral("cont_banca")};
    s.focus = ShowFocus::SearchBox;
    s.exportOpen = true;
    const auto conta = win::TfrmConta;
    // The account is made of two fields, and a click on either one copies both, so one pick cannot
    // leave `conts` and `conta` from different rows.
    const QList<PickCopy> pair = {{QStringLiteral("conts"), QStringLiteral("conts")},
                                  {QStringLiteral("conta"), QStringLiteral("conta")}};
    s.pickers = {
        listPicker(QStringLiteral("banca"), win::TfrmBanca, {{QStringLiteral("banca"), QStringLiteral("banca")}}),
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}}),
        withRight(listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                             {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                  dreptSchimbarePunctLucru),
        listPicker(QStringLiteral("conts"), conta, pair), listPicker(QStringLiteral("conta"), conta, pair),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        listPicker(QStringLiteral("tip_cont_banca"), win::TfrmTip_cont_banca,
                   {{QStringLiteral("tip_cont_banca"), QStringLiteral("tip_cont_banca")}}),
        // the partner list: its "Ok" opens the partner card on the chosen row
        partnerPicker(QStringLiteral("partener_dividende"), QStringLiteral("partener_dividende"))};
    return s;
}

TfrmEu_Banca::TfrmEu_Banca(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    grid::GridView& g = grid();
    // The base constructor has already made the columns from the specification. column() is tested
    // for null, so a column dropped from the specification is skipped here.
    if (grid::GridColumn* c = g.column(QStringLiteral("nr_zile_medie_an_default"))) {
        c->kind = grid::ColumnKind::DropDown;
        c->items = {QStringLiteral("360"), QStringLiteral("365")};
    }
    if (grid::GridColumn* c = g.column(QStringLiteral("zile_decalaj_dobinda_finala"))) {
        c->kind = grid::ColumnKind::DropDown;
        c->items = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1")};
    }
    // The columns were changed in place through their pointers, so the grid is told once, after
    // both changes.
    emit g.columnsChanged();
    // A new account belongs to the operator's work point (empty when none).
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru); };
    // The IBAN is checked as it is entered; a wrong one is only reported.
    ds().onFieldChange += [](Dataset& d, const QString& field) {
        // The hook gets the name of the changed field, so everything except `cont_banca` leaves at
        // once. The result of the check is not used, and the value stays as typed.
        if (field.compare(QStringLiteral("cont_banca"), Qt::CaseInsensitive) != 0) return;
        verificaIban(*d.connection(), d.value(QStringLiteral("cont_banca")));
    };
}

// Runs without calling the base version: the query is closed and opened again for the current
// operator, then the row that was current before is looked up by its IBAN.
void TfrmEu_Banca::reopen() {
    if (ds().isEditing()) return; // a pending row survives a refused close
    // the operator's hidden accounts may have changed since the last showing
    const Value current = ds().isActive() && !ds().isEmpty() ? ds().value(QStringLiteral("cont_banca")) : Value();
    // The IBAN is taken above, while there is still a current row, and the parameter is set before
    // open() because the query uses it there.
    ds().close();
    ds().setParam(QStringLiteral("puser"), Value(profile().gEmitent));
    ds().open();
    // A null means the list was closed or empty, or the row had no IBAN, so there is no row to go
    // back to.
    if (!current.isNull()) ds().locate(QStringLiteral("cont_banca"), current);
}

// The work point window uses this list as win::TfrmEu_Banca and copies `banca` and `cont_banca`
// from it.
QIR_REGISTER_WINDOW(TfrmEu_Banca)

} // namespace qir
