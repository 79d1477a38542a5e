#pragma once
// Payroll workplaces (`locm`). Callers read `cod_locm`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmLocm : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLocm(QWidget* parent = nullptr);
};

} // namespace qir
