#pragma once
// Units of measure (`um`). Callers read `um`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmUm : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmUm(QWidget* parent = nullptr);
};

} // namespace qir
