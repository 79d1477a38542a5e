#pragma once
// Partner groups (`gr_partener`, two levels): the pick list of the partner
// card and of the work points (`gr_partener`), and the parent-group pick of
// its own "GrupaSuperioara" column (TfrmGr_partener_sup, the same rows
// without the parent column). Inactive groups are hidden.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmGr_Partener : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_Partener(QWidget* parent = nullptr);
};

class TfrmGr_partener_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmGr_partener_sup(QWidget* parent = nullptr);
};

} // namespace qir
