/*
 * Compares typed amounts and derives a rate; the zero test keeps divide from a zero divisor, and
 * 497 lei for 100 gives 4.97.
 */
#include "core/AmountRate.h"

namespace qir {

bool sameAmount(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a.asDecimal() == b.asDecimal();
}

Decimal rateOf(const Value& lei, const Value& amount, Decimal::Rounding mode) {
    const Decimal a = amount.asDecimal();
    if (a.isZero()) return Decimal(0);
    return Decimal::divide(lei.asDecimal(), a, 2, mode);
}

} // namespace qir
