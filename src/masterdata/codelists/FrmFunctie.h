#pragma once
// Job functions (`functie`), with their occupation code and superior function.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmFunctie : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie(QWidget* parent = nullptr);
};

} // namespace qir
