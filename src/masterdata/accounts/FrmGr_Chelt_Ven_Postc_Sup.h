#pragma once
// The superior-group pick list of `TfrmGr_Chelt_Ven_Postc`. Callers read `gr_chelt_ven_postc`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmGr_Chelt_Ven_Postc_Sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Chelt_Ven_Postc_Sup(QWidget* parent = nullptr);
};

} // namespace qir
