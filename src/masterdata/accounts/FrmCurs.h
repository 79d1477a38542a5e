#pragma once
// The rates of one currency (`curs`), read-only. The caller sets the
// parameter `moneda` of dsCurs before showing it.
#include "app/CodeListWindow.h"

namespace qir {

class TfrmCurs : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCurs(QWidget* parent = nullptr);
};

} // namespace qir
