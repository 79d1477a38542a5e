#pragma once
// A document's amounts counted as a person counts them, on the client, from
// the lines read as they are stored: each line's quantity times price to the
// ban, half to even, then summed. Tests compare the database's totals with
// these, never with the database's own rounding functions.
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include <QDate>
#include <QString>

namespace qir::test {

inline Decimal handLineValue(const Decimal& cant, const Decimal& pret) {
    return (cant * pret).rounded(2, Decimal::Rounding::HalfEven);
}

inline Decimal handLineVat(const Decimal& cant, const Decimal& pret, const Decimal& procTva) {
    return Decimal::divide(cant * pret * procTva, Decimal(100), 12).rounded(2, Decimal::Rounding::HalfEven);
}

// The goods value of a document: its lines' values, each counted by hand.
inline Decimal handGoodsValue(Connection& db, const QDate& data, const QString& tip, const QString& nr) {
    const Result r = db.exec("select cant, pret from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n",
                             {{"d", Value(data)}, {"t", Value(tip)}, {"n", Value(nr)}});
    Decimal sum;
    for (int i = 0; i < r.rowCount(); ++i)
        sum += handLineValue(r.value(i, 0).asDecimal(), r.value(i, 1).asDecimal());
    return sum;
}

} // namespace qir::test
