#pragma once
// Kinds of guarantee (`tip_garantie`). Callers read `tip_garantie`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_Garantie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_Garantie(QWidget* parent = nullptr);
};

} // namespace qir
