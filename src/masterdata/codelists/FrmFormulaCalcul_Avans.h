#pragma once
// Advance-pay formulas (`formula_calcul_avans_q`), a browse-only list; callers read `formula_calcul_avans_q`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmFormulaCalcul_Avans : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFormulaCalcul_Avans(QWidget* parent = nullptr);
};

} // namespace qir
