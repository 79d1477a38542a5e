#pragma once
// Locations, the cost centres (`loc`, a tree). Callers read `loc` (some callers also `com_int`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmLoc : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc(QWidget* parent = nullptr);
};

} // namespace qir
