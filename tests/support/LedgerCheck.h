#pragma once
// The ledger check that ends every stock and documents test: written from the
// raw tables, independently of the stock views and functions.
#include "core/Connection.h"
#include <QStringList>

namespace qir::test {

// Every violation, one text each (empty when the ledger holds):
//  * a lot whose receipts minus takes is below 0, in quantity or in value
//    (every take at its lot's value: the entry line's price, the price fixed
//    on the own link of a lot made by a return);
//  * a document made from takes that does not carry their value (to the ban):
//    a receipt whose lines name, as origin and base, a line that took stock
//    (reservation, transfer, offer), the receipts of a disassembled line
//    against what its voucher took, the red copy of a receipt against what it
//    sent back; a negative receipt line naming an entry line of its article
//    that takes from another lot;
//  * a return naming an origin that took stock (or is a lot) and goes back
//    elsewhere than to that origin's lots, or to a lot of its own while the
//    origin's lots could still take it back;
//  * a take whose lot is not a positive line of an operated entering
//    document, of a stockable article; a take of another article than its
//    line; a take (not a return) from a lot outside the taker's warehouse set
//    (a client order that holds nothing reserved keeps its old takes);
//  * a line holding more than it asks, or the other way round;
//  * a client order's line holding, in its reservation warehouse, more than
//    it still has to deliver there, or less than nothing, counted here from
//    the raw tables: what its reservation receipts received (a NIR based on
//    the order, its lines naming the order's line) less the takes from them,
//    each for the order line its taker names (directly, or through the note
//    line a return names), against its rest to deliver (none once the order
//    is closed) and what the order's documents there still ask; an order
//    whose lines together hold other than the raw balances of its
//    reservation lots;
//  * a document marked as discharged in full with a remainder;
//  * an unoperated document with takes;
//  * a header whose kept totals differ from their sources: the line totals
//    (kinds with tip_doc.val_din_pozitii), the settlements of doc_fin (of
//    financial documents not cancelled) and
//    the storno links of doc_dimin.
QStringList ledgerViolations(Connection& c);

} // namespace qir::test
