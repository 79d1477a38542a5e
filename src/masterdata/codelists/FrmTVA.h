#pragma once
// VAT rates (`tva`, keyed by the percentage). Callers read `proc_tva`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTVA : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTVA(QWidget* parent = nullptr);
};

} // namespace qir
