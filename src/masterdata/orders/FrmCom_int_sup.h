#pragma once
// The superior-order picker: internal orders (`com_int`, `den_comanda`),
// read-only, searched like the order list (by code or name, open or all
// orders). The caller copies `com_int` into `com_int_sup` on "Ok".
#include "masterdata/orders/FrmCom_int.h"

namespace qir {

class TfrmCom_int_sup : public TComIntSearchWindow {
    Q_OBJECT
public:
    explicit TfrmCom_int_sup(QWidget* parent = nullptr);
    void cauta() override;
};

} // namespace qir
