#pragma once
// Every column a copy or a generation writes, checked at once: the columns
// in which one row differs from another (the source and what was made from
// it), so that a test lists what must differ and every other column is
// checked to be the source's.
#include "core/Connection.h"
#include "core/Result.h"
#include <QMap>
#include <QString>
#include <QStringList>

namespace qir::test {

// The columns of `table` whose values differ between the row that `whereA`
// picks and the one `whereB` picks (conditions over the table's columns,
// with `params`), each with its two values as text ("null" for null). Both
// conditions must pick exactly one row. The stamps of when a row was written
// (data_crono, ultima_modif_data, data_stoc, to the second or finer) differ
// only by being set on one row and not on the other: two rows written in the
// same second or in two seconds are the same to a test.
inline QMap<QString, QString> differingColumns(Connection& db, const QString& table, const QString& whereA,
                                               const QString& whereB, const Params& params = {}) {
    QMap<QString, QString> out;
    // a condition that picks no row (or several) is a difference of its own
    const Result n = db.exec(QStringLiteral("select (select count(*) from %1 where %2), (select count(*) from %1 where %3)")
                                 .arg(table, whereA, whereB),
                             params);
    if (n.value(0, 0).asInt64() != 1 || n.value(0, 1).asInt64() != 1) {
        out.insert(QStringLiteral("<rows>"), n.value(0, 0).asString() + QStringLiteral(" -> ") + n.value(0, 1).asString());
        return out;
    }
    const Result r = db.exec(QStringLiteral("with a as (select to_jsonb(t) j from %1 t where %2), "
                                            "b as (select to_jsonb(t) j from %1 t where %3) "
                                            "select e.key, coalesce(e.value::text, 'null'), "
                                            "coalesce(((select j from b) -> e.key)::text, 'null') "
                                            "from jsonb_each((select j from a)) e "
                                            "where case when e.key in ('data_crono', 'ultima_modif_data', 'data_stoc') "
                                            "then (e.value = 'null'::jsonb) is distinct from "
                                            "(coalesce((select j from b) -> e.key, 'null'::jsonb) = 'null'::jsonb) "
                                            "else e.value is distinct from (select j from b) -> e.key end "
                                            "order by e.key")
                                 .arg(table, whereA, whereB),
                             params);
    for (int i = 0; i < r.rowCount(); ++i)
        out.insert(r.value(i, 0).asString(), r.value(i, 1).asString() + QStringLiteral(" -> ") + r.value(i, 2).asString());
    return out;
}

// The same as text for a test's message: "column: a -> b" per line.
inline QString describe(const QMap<QString, QString>& diff) {
    QStringList lines;
    for (auto it = diff.begin(); it != diff.end(); ++it) lines << it.key() + QStringLiteral(": ") + it.value();
    return lines.join(QLatin1Char('\n'));
}

} // namespace qir::test
