#pragma once
// Kinds of own work point (`tip_punct_lucru`). Callers read `tip_punct_lucru`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_punct_lucru : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_punct_lucru(QWidget* parent = nullptr);
};

} // namespace qir
