#pragma once
// Company kinds of the employee register (browse only); callers read `reges_cod_tip_societate`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmRegesTipSocietate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesTipSocietate(QWidget* parent = nullptr);
};

} // namespace qir
