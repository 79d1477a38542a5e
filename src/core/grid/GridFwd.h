#pragma once
// The grid's classes by name, for a header that only holds pointers and
// references to them.
namespace qir::grid {
class GridWidget;
class GridView;
} // namespace qir::grid
