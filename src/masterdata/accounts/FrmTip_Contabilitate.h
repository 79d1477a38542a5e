#pragma once
// The kinds of bookkeeping (`tip_contabilitate`); callers read `tip_contabilitate`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_Contabilitate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Contabilitate(QWidget* parent = nullptr);
};

} // namespace qir
