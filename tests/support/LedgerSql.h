#pragma once
// The ledgers' own SQL for what a line is worth: they never call the
// database's value functions, whose results they check.
#include <QString>

namespace qir::test {

// `e` (a numeric expression) rounded to the ban, a half to the even ban
// (2.345 -> 2.34, 2.355 -> 2.36, -2.345 -> -2.34).
inline QString centsSql(const QString& e) {
    return QStringLiteral("((round((%1) * 100) - case when abs((%1) * 100 - trunc((%1) * 100)) = 0.5 "
                          "and mod(trunc((%1) * 100), 2) = 0 then sign(%1) else 0 end) / 100)")
        .arg(e);
}

// A line's value and its VAT (quantity, price and VAT rate as SQL
// expressions; a missing one counts as 0), each rounded as an invoice's total
// counts it.
inline QString lineValueSql(const QString& cant, const QString& pret) {
    return centsSql(QStringLiteral("coalesce(%1, 0) * coalesce(%2, 0)").arg(cant, pret));
}
inline QString lineVatSql(const QString& cant, const QString& pret, const QString& procTva) {
    return centsSql(QStringLiteral("coalesce(%1, 0) * coalesce(%2, 0) * coalesce(%3, 0) / 100").arg(cant, pret, procTva));
}

// The totals of the document `doc` (an alias of a row of doc) summed from its
// lines, as a lateral subquery `alias` with the header's columns val_mon,
// val_mon_marfa, val_mon_tva, val_mon_avans, val_mon_avans_tva,
// val_mon_acciza.
inline QString totalsFromLinesSql(const QString& doc, const QString& alias) {
    const QString v = lineValueSql(QStringLiteral("q.cant"), QStringLiteral("q.pret"));
    const QString t = lineVatSql(QStringLiteral("q.cant"), QStringLiteral("q.pret"), QStringLiteral("q.proc_tva"));
    return QStringLiteral("lateral (select coalesce(sum(%1 + %2), 0) as val_mon, coalesce(sum(%1), 0) as val_mon_marfa, "
                          "coalesce(sum(%2), 0) as val_mon_tva, "
                          "coalesce(sum(%1) filter (where q.da_nu_avans), 0) as val_mon_avans, "
                          "coalesce(sum(%2) filter (where q.da_nu_avans), 0) as val_mon_avans_tva, "
                          "coalesce(sum(coalesce(q.val_lei_acciza, 0)), 0) as val_mon_acciza "
                          "from doc_poz q where (q.data_doc, q.tip_doc, q.nr_doc) = (%3.data_doc, %3.tip_doc, %3.nr_doc)) %4")
        .arg(v, t, doc, alias);
}

} // namespace qir::test
