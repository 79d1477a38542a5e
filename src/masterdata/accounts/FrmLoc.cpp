/*
 * Configures the editable list of locations, which can be nested through a superior location. Its
 * pick lists fill in the work point, the superior, `com_int` and the management account. The
 * account pickers come from a function shared with the superior-location list, so both windows
 * fill the pair in the same way.
 */
#include "masterdata/accounts/FrmLoc.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/company/FrmEu_punct_lucru.h"
#include "masterdata/accounts/FrmLoc_sup.h"

namespace qir {

static CodeListSpec windowSpec() {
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
    // The names differ only for the superior: `loc` of the picked row goes into `loc_sup` here.
    // Picking "Depozit" sets `loc_sup` to "Depozit" and leaves the row's own `loc` as it was.
    s.pickers = {
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
        listPicker(QStringLiteral("loc_sup"), win::TfrmLoc_sup, {{QStringLiteral("loc"), QStringLiteral("loc_sup")}}),
        listPicker(QStringLiteral("com_int"), win::TfrmCom_int,
                   {{QStringLiteral("com_int"), QStringLiteral("com_int")}})};
    // Has to follow the assignment above, which replaces the whole list and would drop these
    // pickers if they were added first.
    s.pickers += managementAccountPickers();
    return s;
}

TfrmLoc::TfrmLoc(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmLoc)

} // namespace qir
