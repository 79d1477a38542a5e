#pragma once
// Kinds of warehouse (`tip_mag`). Callers read `tip_mag`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_mag : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_mag(QWidget* parent = nullptr);
};

} // namespace qir
