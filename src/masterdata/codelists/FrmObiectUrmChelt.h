#pragma once
// The pick lists of a cost-tracking object's columns: its group, its
// subgroup, and the fixed assets still in use (read only; an asset with an
// exit document is not offered).
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmTip_obiect_urm_chelt_grupa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt_grupa(QWidget* parent = nullptr);
};

class TfrmTip_obiect_urm_chelt_subgrupa : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt_subgrupa(QWidget* parent = nullptr);
};

class TfrmMifix : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmMifix(QWidget* parent = nullptr);
};

} // namespace qir
