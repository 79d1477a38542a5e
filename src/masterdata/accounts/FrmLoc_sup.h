#pragma once
// The superior-location pick list of `TfrmLoc`. Callers read `loc`.
#include "app/families/CodeListWindow.h"

namespace qir {

// The "..." of `conts_gest` and `conta_gest` of a location: both copy the
// account and its name from the chart of accounts.
QList<CodeListPicker> managementAccountPickers();

class TfrmLoc_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc_sup(QWidget* parent = nullptr);
};

} // namespace qir
