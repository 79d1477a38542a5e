/*
 * Shows the holiday-pay formulas as a read-only list. The spec built here is its whole behaviour,
 * as the constructor only passes it on.
 */
#include "masterdata/codelists/FrmFormulaCalcul_CO.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specFormulaCalcul_CO() {
    CodeListSpec s(QStringLiteral("frmFormulaCalcul_CO"), QStringLiteral("Formula calcul CO"),
                   QStringLiteral("FormulaCalcul_CO"), QStringLiteral("formula_calcul_co"),
                   {QStringLiteral("formula_calcul_co")});
    // No "order by" here either: the database decides the order of the rows.
    s.sql = QStringLiteral("select * from formula_calcul_co");
    s.columns = {{QStringLiteral("formula_calcul_co"), QStringLiteral("FormulaCalculCO"), 30},
                 {QStringLiteral("obs"), QStringLiteral("Obs"), 100}};
    // A browse-only list has no edits to check at closing, and these columns hold no
    // "discontinued" to filter on.
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmFormulaCalcul_CO::TfrmFormulaCalcul_CO(QWidget* parent) : TCodeListWindow(specFormulaCalcul_CO(), parent) {}

QIR_REGISTER_WINDOW(TfrmFormulaCalcul_CO)

} // namespace qir
