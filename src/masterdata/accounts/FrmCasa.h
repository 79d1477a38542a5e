#pragma once
// Cash desks (`casa`). A new cash desk belongs to the operator's work point;
// moving one to another work point needs the operator's right. Callers read
// `casa` (and `moneda`, `conts`, `conta`).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmCasa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCasa(QWidget* parent = nullptr);
};

} // namespace qir
