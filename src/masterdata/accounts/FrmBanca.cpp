/*
 * Defines the bank list as a spec over the table banca and hands it to the base list window. The
 * spec sets the columns, a filter row, a search on the key and two pickers; the constructor then
 * retitles the search box, and the macro at the end registers the window.
 */
#include "masterdata/accounts/FrmBanca.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include <QGroupBox>
#include "masterdata/accounts/FrmBanca_centrala.h"

namespace qir {

static CodeListSpec windowSpec() {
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
    // Each pair copies a column of the picked row into the bank being edited; swift, cod_bic and
    // cod_bnr have no picker and are typed.
    s.pickers = {listPicker(QStringLiteral("banca_centrala"), win::TfrmBanca_centrala,
                            {{QStringLiteral("banca_centrala"), QStringLiteral("banca_centrala")}}),
                 listPicker(QStringLiteral("localit"), win::TfrmLocalitate,
                            {{QStringLiteral("localit"), QStringLiteral("localit")}})};
    return s;
}

TfrmBanca::TfrmBanca(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    // Needs the widgets made by the base constructor; with no group box found, nothing is
    // retitled.
    if (auto* box = findChild<QGroupBox*>()) box->setTitle(QStringLiteral(" Caut Banca "));
}

QIR_REGISTER_WINDOW(TfrmBanca)

} // namespace qir
