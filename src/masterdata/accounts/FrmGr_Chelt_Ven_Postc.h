#pragma once
// Expense and revenue groups of post-calculation (`gr_chelt_ven_postc`, a tree). Callers read `gr_chelt_ven_postc`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmGr_Chelt_Ven_Postc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Chelt_Ven_Postc(QWidget* parent = nullptr);
};

} // namespace qir
