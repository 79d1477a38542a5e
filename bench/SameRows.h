#pragma once
// The check a pair makes once, before timing: our side's rows against the
// rows the baseline read through bare libpq, cell by cell. Each column of
// the baseline's result is looked up by name on our side (a dataset may
// carry more columns than the statement the baseline runs) and each libpq
// cell is read as a value of its column's type, so 1.50 and 1.5 or two
// spellings of a date are the same answer. The first difference is printed.
#include "core/Dataset.h"
#include "core/Result.h"
#include "core/Value.h"
#include <QString>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>

namespace qir::bench {

// ours: the rows' count, a column's index by name (-1: absent), a cell.
inline bool sameRows(int ourRows, const std::function<int(const QString&)>& ourColumn,
                     const std::function<Value(int, int)>& ourCell, const PGresult* base) {
    if (PQresultStatus(base) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "baseline: %s\n", PQresultErrorMessage(base));
        return false;
    }
    const int rows = PQntuples(base), cols = PQnfields(base);
    if (rows != ourRows) {
        std::fprintf(stderr, "ours %d rows, baseline %d\n", ourRows, rows);
        return false;
    }
    for (int c = 0; c < cols; ++c) {
        const QString name = QString::fromUtf8(PQfname(base, c));
        const int ours = ourColumn(name);
        if (ours < 0) {
            std::fprintf(stderr, "ours has no column %s\n", qPrintable(name));
            return false;
        }
        const FieldType type = fieldTypeFromOid(PQftype(base, c));
        for (int r = 0; r < rows; ++r) {
            const Value b = PQgetisnull(base, r, c)
                                ? Value()
                                : valueFromPgText(PQgetvalue(base, r, c), PQgetlength(base, r, c), type);
            const Value o = ourCell(r, ours);
            if (o != b) {
                std::fprintf(stderr, "row %d column %s: ours %s, baseline %s\n", r + 1, qPrintable(name),
                             qPrintable(o.asString()), qPrintable(b.asString()));
                return false;
            }
        }
    }
    return true;
}

inline bool sameRows(const Dataset& ours, const PGresult* base) {
    return sameRows(
        ours.recordCount(), [&](const QString& n) { return ours.fieldIndex(n); },
        [&](int r, int c) { return ours.valueAt(r, c); }, base);
}

inline bool sameRows(const Result& ours, const PGresult* base) {
    return sameRows(
        ours.rowCount(), [&](const QString& n) { return ours.columnIndex(n); },
        [&](int r, int c) { return ours.value(r, c); }, base);
}

} // namespace qir::bench
