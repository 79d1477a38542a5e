#pragma once
// Sort keys of the grid, prepared once per sort: each key column becomes an
// array of ranks (0 for null, then 1, 2, ... in the column's order; equal
// values share a rank), so sorting and finding group boundaries compare
// integers instead of values.
//
// The order is the grid's: texts case-insensitively exactly as
// QString::compare(..., Qt::CaseInsensitive) orders them, decimals exactly,
// dates and times by their moment, booleans false before true, nulls first
// (a descending key reverses the whole order, nulls included). A column
// holding values of another kind than its field's compares them with
// compareValues.
#include "core/Dataset.h"
#include <QStringView>
#include <cstdint>
#include <string>
#include <vector>

namespace qir::grid {

// The case folding of the sort keys (core/PackedRows.h): comparing two
// folded texts code unit by code unit gives the order of
// QString::compare(a, b, Qt::CaseInsensitive).
using qir::appendCaseFolded;

struct RankedKey {
    std::vector<uint32_t> rank; // one per row given to rankColumn
    uint32_t count = 1; // ranks in use (0 .. count-1)
    bool desc = false;
};

// Ranks of a dataset field over the dataset's visible rows `rows`.
RankedKey rankColumn(const Dataset& ds, const std::vector<int>& rows, int field, bool descending);

// Whether rankColumn reads the field on libpq's own bytes of the rows read
// from the database (a text, decimal or integer column not kept converted):
// the caller need not keep it converted for the ranks alone.
bool ranksSourceBytes(const Dataset& ds, int field);

// The positions 0..n-1 in the stable order of the keys (first key first).
std::vector<int> orderByKeys(const std::vector<RankedKey>& keys, size_t n);

} // namespace qir::grid
