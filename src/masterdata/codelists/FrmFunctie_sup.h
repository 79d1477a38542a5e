#pragma once
// Pick list of the superior function of a job function (over `functie`). Callers read `functie`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmFunctie_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmFunctie_sup(QWidget* parent = nullptr);
};

} // namespace qir
