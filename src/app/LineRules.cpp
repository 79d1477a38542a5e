#include "app/LineRules.h"

namespace qir {

std::optional<Boxes> roundToBoxes(const Decimal& cant, const std::optional<Decimal>& coef) {
    if (!coef || coef->isZero()) return std::nullopt;
    // numeric(18,2) of the division rounds half away from zero
    const Decimal perBox = Decimal::divide(cant, *coef, 2, Decimal::Rounding::HalfUp);
    long long boxes = perBox.toLongLong();
    if (perBox > Decimal(boxes)) ++boxes;
    return Boxes{(Decimal(boxes) * *coef).rounded(4, Decimal::Rounding::HalfUp), boxes};
}

} // namespace qir
