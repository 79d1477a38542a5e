// The grid's filter pass into a row buffer the caller keeps between passes.
#pragma once
#include "core/grid/GridFilter.h"
#include <vector>

namespace qir::grid {

// filterRows into `rows` (replaced): the buffer keeps its storage, so that a
// grid filtering keystroke after keystroke allocates no row buffer per pass.
// The conditions read on libpq's bytes (below) are tested first, all in one
// pass row by row, then the others each in a pass over its packed column;
// the cheaper first within each (a number or flag before a text, a text
// compared before a text searched), which gives the same rows as any order.
void filterRows(const GridFilter::Compiled& f, const Dataset& ds, int editing, std::vector<int>& rows);

// Whether filterRows answers the condition on libpq's own bytes of the rows
// read from the database, without the column converted: a boolean column
// compared with a boolean, a text column against an ASCII LIKE pattern of
// one literal part at its start ('abc%') or the whole of it ('abc'). A cell
// whose bytes there are not ASCII is read as a value (QString's case
// folding decides it), as are rows that hold their own values.
bool readsSourceBytes(const GridFilter::Compiled::Cond& c, const Dataset& ds);

// The sign of x (-1, 0, 1); of the comparison of x with y.
inline int sign(int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
template <class T>
inline int cmp3(const T& x, const T& y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Whether a comparison whose result has the sign of r (below, equal, above)
// satisfies op; false for the operators that are not comparisons.
inline bool comparisonHolds(FilterOp op, int r) {
    switch (op) {
        case FilterOp::Equal:
            return r == 0;
        case FilterOp::NotEqual:
            return r != 0;
        case FilterOp::Less:
            return r < 0;
        case FilterOp::LessEqual:
            return r <= 0;
        case FilterOp::Greater:
            return r > 0;
        case FilterOp::GreaterEqual:
            return r >= 0;
        default:
            return false;
    }
}

} // namespace qir::grid
