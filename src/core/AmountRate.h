#pragma once
// Amounts of a row as the operator typed them (either may be empty) and the
// exchange rate that joins an amount in a currency to its value in lei.
#include "core/Decimal.h"
#include "core/Value.h"

namespace qir {

// The same amount: both empty, or both the same number (1.50 and 1.5 are);
// an empty amount is never the same as a filled one. A value that is not a
// number is refused (std::invalid_argument naming it).
bool sameAmount(const Value& a, const Value& b);

// The rate of `amount` in lei: lei / amount rounded to 2 decimals by `mode`,
// 0 when the amount is 0 or empty.
Decimal rateOf(const Value& lei, const Value& amount, Decimal::Rounding mode);

} // namespace qir
