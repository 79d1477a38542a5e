/*
 * Scans the source rows for the largest value, starting from 0, so negative numbers alone also
 * give 1.
 */
#include "core/NextNumber.h"
#include "core/Dataset.h"
#include <algorithm>

namespace qir {

qint64 nextAfterLargest(const Dataset& ds, const QString& field) {
    const int col = ds.fieldIndex(field);
    qint64 top = 0;
    for (int r = 0; col >= 0 && r < ds.sourceRowCount(); ++r) {
        const Value v = ds.sourceValue(r, col);
        if (!v.isNull()) top = std::max(top, qint64(v.asInt64()));
    }
    return top + 1;
}

} // namespace qir
