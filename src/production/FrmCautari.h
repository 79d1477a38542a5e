#pragma once
// The production pick and search lists built as query windows: the products
// that have a structure (TfrmProdusCauta, picked from the launch lines and
// the needs products) and the launches of an internal order
// (TfrmLansare_Cauta_ComInt, shown from the launch window). Both are
// registered by name; callers reach them through the window registry.
#include "app/families/QueryWindow.h"

namespace qir::production {

QueryWindowSpec produsCautaSpec();
QueryWindowSpec lansareCautaComIntSpec();

// Supplier invoices without a goods receipt leave the stock short: the
// operator is told (twice) and the analysis goes on.
void warnInvoicesWithoutReceipt(Connection& c);

} // namespace qir::production
