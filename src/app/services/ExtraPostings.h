#pragma once
// The save steps of a row of a document's extra postings (`doc_contare`),
// alike in every window that edits them (the stock's side window of a
// document, the delivery note's "Alte Contari"); each window keeps its own
// rounding of the rates.
#include "core/Decimal.h"

namespace qir {

class Dataset;

// Before the row of `d` is saved: `aplicatie` emptied, `dbcr` "DB"; when
// both currencies are "Lei", both rates 1 and the value in lei must be the
// debit's and the credit's; none of the three values may be empty; then each
// rate is the value in lei over its side's value in cents by `rateRounding`
// (0 for a value of 0). A refusal is a UserError with the operator's text,
// the row left as it was typed.
void prepareExtraPostingRow(Dataset& d, Decimal::Rounding rateRounding);

} // namespace qir
