#pragma once
// The stock sheet of an article over view_qz_fisamag: every document line
// that moved or followed it, entries first, with what was supplied, bought,
// delivered, sold, returned, on the way and without invoice.
//  - TfrmQZFisa_mag: one article in one warehouse, opened by the document
//    editors ("Fisa Titlu") for the current line; footer sums of the
//    quantities.
//  - TfrmQZ_FisaMag_art: one article in every warehouse, opened by the
//    article list ("FisaMagTitlu"), with the document's operator and the
//    sales value of each line.
#include "app/door/WindowContracts.h"
#include "app/families/QueryWindow.h"

namespace qir {

class TfrmQZFisa_mag : public TQueryWindow, public CurrentStockWindow {
    Q_OBJECT
public:
    TfrmQZFisa_mag();
    // The article in the warehouse, shown without waiting (re-read when shown
    // already).
    void showCurrentStock(const Value& articol, const QString& magazie) override;
};

class TfrmQZ_FisaMag_art : public TQueryWindow, public ArticleWindow {
    Q_OBJECT
public:
    TfrmQZ_FisaMag_art();
    // The article the next showing reads (the caller shows the window).
    void openOnArticle(const Value& articol) override;
};

} // namespace qir
