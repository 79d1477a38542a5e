#pragma once
// The stock windows' plain grids: a grid over a dataset with one column per
// field, the field's name as its caption. The caller sets what differs
// (read-only, the filter row, appending) and places it.
#include <initializer_list>

class QWidget;

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

grid::GridWidget* fieldGrid(QWidget* parent, Dataset* ds, const char* name, std::initializer_list<const char*> fields);

} // namespace qir
