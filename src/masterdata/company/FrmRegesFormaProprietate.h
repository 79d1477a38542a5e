#pragma once
// Forms of ownership of the employee register (browse only); callers read `reges_cod_forma_proprietate`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmRegesFormaProprietate : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmRegesFormaProprietate(QWidget* parent = nullptr);
};

} // namespace qir
