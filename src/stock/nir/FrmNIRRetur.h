#pragma once
// The receipt's return checks, both read-only query windows opened by the
// receipt editor for its current note:
//  - TfrmStocMinus ("Oferta Stoc Minus", modal): for every line of the note
//    with a negative quantity of a stockable article, the current lots of the
//    note's warehouse at the line's price whose entry document has the
//    note's partner;
//  - TfrmVerificariReturNir ("Verificare retur posibil"): the stock
//    movements of the note's partner (view_stoc_misc, the report period set
//    to 01.01.1900 .. today first) for the articles the note returns, the
//    quantity signed by direction.
#include "app/families/QueryWindow.h"
#include "core/DocumentKey.h"

namespace qir {

class TfrmStocMinus : public TQueryWindow {
    Q_OBJECT
public:
    TfrmStocMinus();
    // The note the window lists (its key and warehouse).
    void setReceipt(const DocumentKey& k, const QString& magazieSursa);
};

class TfrmVerificariReturNir : public TQueryWindow {
    Q_OBJECT
public:
    TfrmVerificariReturNir();
    // The note the window follows (its key and partner).
    void setReceipt(const DocumentKey& k, const QString& partener);
};

} // namespace qir
