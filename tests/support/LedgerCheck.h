#pragma once
// The ledger check that ends every stock and documents test: written from the
// raw tables, independently of the stock views and functions.
#include "core/Connection.h"
#include <QStringList>

namespace qir::test {

// Every violation, one text each (empty when the ledger holds):
//  * a lot whose receipts minus takes is below 0;
//  * a take whose lot is not a positive line of an operated entering
//    document, of a stockable article; a take of another article than its
//    line; a take (not a return) from a lot outside the taker's warehouse set;
//  * a line holding more than it asks, or the other way round;
//  * a document marked as discharged in full with a remainder;
//  * an unoperated document with takes;
//  * a header whose kept totals differ from their sources: the line totals
//    (kinds with tip_doc.val_din_pozitii), the settlements of doc_fin (of
//    financial documents not cancelled) and
//    the storno links of doc_dimin.
QStringList ledgerViolations(Connection& c);

} // namespace qir::test
