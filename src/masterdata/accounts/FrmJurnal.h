#pragma once
// Accounting journals (`jurnal`). Callers read `jurnal`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmJurnal : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmJurnal(QWidget* parent = nullptr);
};

} // namespace qir
