#pragma once
// Supplier prices of one article (`partener_articol`, card button
// "PretLaFurnizor") and the suppliers' price catalogue (`catalog_pret_furn`,
// "Preluare din catalog"). The articles of one partner are listed by the
// invoice editors (TfrmArticolPartener_articol).
//
// Supplier price in lei: a change of `pret_la_furnizor` or `curs` sets
// `pret_la_furnizor_lei` to the price (in "Lei") or to rate x price (another
// currency), rounded to 2 decimals, halves to the even digit. A change of the
// currency alone recomputes nothing.
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"

namespace qir {

class TfrmArticolPretLaFurn : public TCodeListWindow, public ArticleWindow {
    Q_OBJECT
public:
    explicit TfrmArticolPretLaFurn(QWidget* parent = nullptr);
    void openOnArticle(const Value& articol) override;

protected:
    void reopen() override; // closed and opened again at every showing
};

class TfrmCatalog_pret_furn : public TCodeListWindow {
    Q_OBJECT
public:
    explicit TfrmCatalog_pret_furn(QWidget* parent = nullptr);
};

} // namespace qir
