#pragma once
// Kinds of own bank account (`tip_cont_banca`). Callers read `tip_cont_banca`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_cont_banca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_cont_banca(QWidget* parent = nullptr);
};

} // namespace qir
