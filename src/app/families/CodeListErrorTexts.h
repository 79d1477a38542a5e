#pragma once
// Operator texts for the database's refusals on the code lists (VAT rates,
// units, guarantee and tax-beneficiary kinds, COR, job functions, tickets):
// one row per constraint (or not-null column) the operator can run into,
// instead of the server's English text. The rows are registered in
// DbErrorTexts at program start, so the default error dialog shows them.
#include "core/Connection.h"
#include <QString>
#include <vector>

namespace qir {

struct CodeListErrorText {
    const char* sqlState; // 23502 not null, 23503 foreign key, 23505 unique, 23514 check
    const char* object; // the constraint's name; for 23502 "table.column"
    bool referenced; // 23503 only: the refused change is to the referenced row (delete)
    const char* text; // what the operator reads
};

const std::vector<CodeListErrorText>& codeListErrorTexts();

// The operator's text for a database error on a code list, or empty when
// the table has none for it.
QString codeListErrorText(const DbError& e);

} // namespace qir
