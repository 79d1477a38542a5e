#pragma once
// Kinds of tax beneficiary (`tip_benef_taxe`). Callers read `tip_benef_taxe`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_Benef_taxe : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Benef_taxe(QWidget* parent = nullptr);
};

} // namespace qir
