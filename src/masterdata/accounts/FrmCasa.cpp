/*
 * Sets up an editable list of cash desks on top of the shared code-list window. The spec names the
 * columns and ties five of them to pick lists, whose chosen row is copied into the desk being
 * edited. The constructor then hooks the creation of a new record to fill in the work point from
 * the profile.
 */
#include "masterdata/accounts/FrmCasa.h"
#include "core/Session.h"
#include "masterdata/codelists/ListPickers.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/company/FrmEu_Banca.h"
#include "masterdata/company/FrmEu_punct_lucru.h"
#include "masterdata/accounts/FrmJurnal.h"

namespace qir {

static CodeListSpec windowSpec() {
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
    // Both account columns share this copy list, so a pick from either one replaces the whole
    // pair. Copying only the column that was clicked could leave `conts` of one account beside
    // `conta` of another.
    const QList<PickCopy> pair = {{QStringLiteral("conts"), QStringLiteral("conts")},
                                  {QStringLiteral("conta"), QStringLiteral("conta")}};
    // Only the work point picker is wrapped in `withRight`; the currency, account and journal
    // pickers carry no such condition.
    s.pickers = {
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}}),
        listPicker(QStringLiteral("conts"), conta, pair), listPicker(QStringLiteral("conta"), conta, pair),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        withRight(listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                             {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
                  dreptSchimbarePunctLucru)};
    return s;
}

TfrmCasa::TfrmCasa(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    // The profile is read inside the handler, when a record is created, so a desk gets the work
    // point in force at that moment and not the one from when the window was built.
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru); };
}

QIR_REGISTER_WINDOW(TfrmCasa)

} // namespace qir
