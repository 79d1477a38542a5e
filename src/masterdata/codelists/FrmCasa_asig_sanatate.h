#pragma once
// Health-insurance houses (`casa_asig_sanatate`); callers read `casa_asig_sanatate`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmCasa_asig_sanatate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCasa_asig_sanatate(QWidget* parent = nullptr);
};

} // namespace qir
