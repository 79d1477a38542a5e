#pragma once
// Rules of a document line shared by the document editors, as pure
// functions (exact decimals).
#include "core/Decimal.h"
#include <optional>

namespace qir {

// A quantity in square metres rounded up to whole boxes of `coef` square
// metres: boxes = ceil(cant / coef rounded to 2 decimals), quantity = boxes *
// coef (4 decimals). Nothing when there is no coefficient (or it is 0).
struct Boxes {
    Decimal cant;
    long long boxes = 0;
};
std::optional<Boxes> roundToBoxes(const Decimal& cant, const std::optional<Decimal>& coef);

} // namespace qir
