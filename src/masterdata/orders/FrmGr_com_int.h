#pragma once
// Groups of internal orders (`gr_com_int`): editor and pick list; the caller
// copies `gr_com_int` into the order on "Ok".
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmGr_com_int : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_com_int(QWidget* parent = nullptr);
};

} // namespace qir
