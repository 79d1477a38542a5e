#pragma once
// Holiday-pay formulas (`formula_calcul_co`), a browse-only list; callers read `formula_calcul_co`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmFormulaCalcul_CO : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFormulaCalcul_CO(QWidget* parent = nullptr);
};

} // namespace qir
