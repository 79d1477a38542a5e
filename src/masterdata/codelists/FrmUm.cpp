/*
 * Describes the list of units of measure, where the unit's text is the key and `um_inf`, `putere`
 * and two flags stand beside it, and registers the window.
 */
#include "masterdata/codelists/FrmUm.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec umSpec() {
    CodeListSpec s(QStringLiteral("frmUm"), QStringLiteral("UM"), QStringLiteral("Um"), QStringLiteral("um"),
                   {QStringLiteral("um")});
    s.columns = {{QStringLiteral("um"), QStringLiteral("UM"), 5},
                 {QStringLiteral("um_inf"), QStringLiteral("UM inf"), 5},
                 {QStringLiteral("putere"), QStringLiteral("Putere")},
                 {QStringLiteral("da_nu_nr_etichete_cb"), QStringLiteral("NrEticheteCb")},
                 {QStringLiteral("da_nu_cant_intreg"), QStringLiteral("CantIntreg")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.filterRow = true;
    // The cursor starts in the filter row, so that a unit can be typed at once; this relies on
    // `filterRow` being switched on just above.
    s.focus = ShowFocus::FilterRow;
    return s;
}

TfrmUm::TfrmUm(QWidget* parent) : TCodeListWindow(umSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmUm)

} // namespace qir
