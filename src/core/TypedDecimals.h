#pragma once
// A number the operator types into a grid cell or a box must be kept as
// typed: the database rounds a numeric(p, s) column to s decimals, so a value
// with more decimals than its column keeps ("0,0000001" in a column of six)
// would be stored changed (here: as 0) without a word. Such a value is
// refused before it enters the row, with a text naming the field.
#include "core/Value.h"
#include <QString>

namespace qir {

class Dataset;

// The decimals the column `field` of the dataset's update table keeps; -1
// when the dataset writes no table, the column is not a numeric with a
// declared scale, or it cannot be read. Read once per database, table and
// column.
int columnDecimals(const Dataset& ds, const QString& field);

// The operator's text when `typed` has more decimals than the column of
// `field` keeps, naming the field as the operator sees it (`shownName`, else
// the field's name); empty when the value fits.
QString typedDecimalsRefusal(const Dataset& ds, const QString& field, const Value& typed,
                             const QString& shownName = {});

} // namespace qir
