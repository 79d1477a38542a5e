#pragma once
// Stock-discharge methods (`metoda_stoc`); callers read `metoda_stoc`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmMetoda_Stoc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMetoda_Stoc(QWidget* parent = nullptr);
};

} // namespace qir
