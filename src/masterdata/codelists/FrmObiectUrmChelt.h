#pragma once
// The cost-tracking objects (vehicles, machines, metered devices...: the
// `nr_obiect` of document lines), their list, editor and pick list; and the
// pick lists of an object's columns: its class (with tariff and currency,
// stamped with who changed it last and when), its group, its subgroup, and
// the fixed assets still in use (read only; an asset with an exit document
// is not offered). Inactive rows are hidden in each list.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmObiect_urm_chelt : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmObiect_urm_chelt(QWidget* parent = nullptr);
};

class TfrmTip_obiect_urm_chelt : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmTip_obiect_urm_chelt(QWidget* parent = nullptr);
};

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
