#pragma once
// Kinds of accounting journal (`tip_jurnal_c`). Callers read `tip_jurnal_c`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_Jurnal_C : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Jurnal_C(QWidget* parent = nullptr);
};

} // namespace qir
