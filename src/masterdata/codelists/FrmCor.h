#pragma once
// The occupation nomenclature (`cor`). Callers read `cod_cor`, `den_ocupatie`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmCor : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCor(QWidget* parent = nullptr);
};

} // namespace qir
