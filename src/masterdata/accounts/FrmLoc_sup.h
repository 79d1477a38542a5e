#pragma once
// The superior-location pick list of `TfrmLoc`. Callers read `loc`.
#include "app/families/CodeListWindow.h"

namespace qir {

class TfrmLoc_sup : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmLoc_sup(QWidget* parent = nullptr);
};

} // namespace qir
