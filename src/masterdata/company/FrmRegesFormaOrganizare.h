#pragma once
// Forms of organisation of the employee register (browse only); callers read `reges_cod_forma_organizare`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmRegesFormaOrganizare : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesFormaOrganizare(QWidget* parent = nullptr);
};

} // namespace qir
