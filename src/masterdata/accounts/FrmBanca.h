#pragma once
// Banks (`banca`), with the key-only search box " Caut Banca ". Callers read `banca`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmBanca : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmBanca(QWidget* parent = nullptr);
};

} // namespace qir
