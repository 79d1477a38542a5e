#pragma once
// A window's dataset shown again: opened the first time, re-read after
// (keeping the current row by key, as Dataset::refresh does).
#include "core/Dataset.h"

namespace qir {

inline void openOrRefresh(Dataset& ds) {
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

} // namespace qir
