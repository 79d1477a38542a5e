#pragma once
// Warehouses (`magazie`; `magazie_sup` is the superior warehouse, a cycle is refused by the database). Callers read `magazie` (a few also `jurnal` and `gestionar`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmMagazie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMagazie(QWidget* parent = nullptr);
};

} // namespace qir
