/*
 * Configures the list from which a location's superior is picked, and defines the management
 * account pickers used both here and by the full location list.
 */
#include "masterdata/accounts/FrmLoc_sup.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/accounts/FrmConta.h"

namespace qir {

// Not `static`, because the location list calls it too. Each column has its own picker, but both
// use one copy list: a pick from either writes `conts_gest` and `conta_gest` together, so the pair
// stays that of one account.
QList<CodeListPicker> managementAccountPickers() {
    const QList<PickCopy> copy = {{QStringLiteral("conts"), QStringLiteral("conts_gest")},
                                  {QStringLiteral("conta"), QStringLiteral("conta_gest")}};
    return {listPicker(QStringLiteral("conts_gest"), win::TfrmConta, copy),
            listPicker(QStringLiteral("conta_gest"), win::TfrmConta, copy)};
}

// Built on `loc`, the same name the full location list uses, with fewer columns.
static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmLoc_sup"), QStringLiteral("Loc superior"), QStringLiteral("Loc_sup"),
                   QStringLiteral("loc"), {QStringLiteral("loc")});
    s.columns = {{QStringLiteral("loc"), QStringLiteral("Loc"), 25},
                 {QStringLiteral("conts_gest"), QStringLiteral("ContsGest"), 7},
                 {QStringLiteral("conta_gest"), QStringLiteral("ContaGest"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.pickers = managementAccountPickers();
    return s;
}

TfrmLoc_sup::TfrmLoc_sup(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmLoc_sup)

} // namespace qir
