// The grid's filter pass into a row buffer the caller keeps between passes.
#pragma once
#include "core/grid/GridFilter.h"
#include <vector>

namespace qir::grid {

// filterRows into `rows` (replaced): the buffer keeps its storage, so that a
// grid filtering keystroke after keystroke allocates no row buffer per pass.
void filterRows(const GridFilter::Compiled& f, const Dataset& ds, int editing, std::vector<int>& rows);

} // namespace qir::grid
