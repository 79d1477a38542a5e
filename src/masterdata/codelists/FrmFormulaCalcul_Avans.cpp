/*
 * Shows the advance-pay formulas as a read-only list, set up wholly by the spec its constructor
 * hands to TCodeListWindow.
 */
#include "masterdata/codelists/FrmFormulaCalcul_Avans.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specFormulaCalcul_Avans() {
    CodeListSpec s(QStringLiteral("frmFormulaCalcul_Avans"), QStringLiteral("Formula calcul avans"),
                   QStringLiteral("FormulaCalcul_Avans"), QStringLiteral("formula_calcul_avans_q"),
                   {QStringLiteral("formula_calcul_avans_q")});
    // The query has no "order by", so it leaves the order of the rows to the database.
    s.sql = QStringLiteral("select * from formula_calcul_avans_q");
    s.columns = {{QStringLiteral("formula_calcul_avans_q"), QStringLiteral("FormulaCalculAvans"), 30},
                 {QStringLiteral("obs"), QStringLiteral("Obs"), 100}};
    // Nothing can be edited, so there is nothing to check at closing, and with no "discontinued"
    // column there is no inactive filter.
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmFormulaCalcul_Avans::TfrmFormulaCalcul_Avans(QWidget* parent)
    : TCodeListWindow(specFormulaCalcul_Avans(), parent) {}

QIR_REGISTER_WINDOW(TfrmFormulaCalcul_Avans)

} // namespace qir
