#pragma once
// The number of a new row of a numbered list (a document's lines, a
// partner's contacts, an article's components): one after the largest number
// the dataset holds, never the count of its rows, which a deleted row would
// make fall back onto a number another row still has.
#include <QString>
#include <QtGlobal>

namespace qir {

class Dataset;

// One after the largest non-null value of `field` over every row the dataset
// read (filtered ones too); 1 when there is none.
qint64 nextAfterLargest(const Dataset& ds, const QString& field);

} // namespace qir
