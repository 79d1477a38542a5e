#pragma once
// The VAT deduction pro-rata history (`eu_prorata`), audited like the turnover
// history (see TfrmEuCifraAfaceri).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmEuPRORATA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEuPRORATA(QWidget* parent = nullptr);
};

} // namespace qir
