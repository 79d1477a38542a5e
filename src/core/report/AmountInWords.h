#pragma once
// The amount of a receipt or invoice written in Romanian words, as the
// report parameter `SumaInLitere` prints it: the number words run together
// in lower case without diacritics, then a blank, the currency, a blank,
// the two decimals and " %" ("osutadouazecisitrei Lei 45 %").
#include "core/Decimal.h"
#include <QString>

namespace qir {

// The words of one group of three digits with its group name attached
// (index 1 units, 2 thousands, 3 millions, 4 thousands of millions);
// the empty text for "000". A group that is not three digits or an index
// outside 1..4 raises UserError.
QString TripletInLitere(const QString& group, int index);

// The amount is rounded to two decimals (halves to even) before it is split
// into the whole part and the decimals, so 5.999 is written as six with
// "00". A negative amount (a storno) is written "minus" and the words of its
// size. Amounts beyond +-2147483647.99 raise UserError.
//
// The words are correct Romanian: the thousands, millions and thousands of
// millions count a feminine plural ("douamii", "douasprezecemii",
// "douamilioane", "douamiliarde"), sixty is "saizeci".
QString NumarInLitere(const Decimal& amount, const QString& currency);
// For amounts held as doubles: taken at the nearest value with six decimals.
QString NumarInLitere(double amount, const QString& currency);

} // namespace qir
