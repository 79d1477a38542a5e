#pragma once
// The processing work point's pick list of `TfrmEu_punct_lucru`: a plain
// list of work points on the older connection `conQIR`, re-read at each
// showing. Callers read `eu_punct_lucru`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmEu_punct_lucru_lookup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmEu_punct_lucru_lookup(QWidget* parent = nullptr);
};

} // namespace qir
