#pragma once
// The current stock of one article: its lots with a balance, in one warehouse
// or in all, with the custody partner and work point whose warehouse holds
// them, the retail price and the discount of the stock price below the
// article's selling price. Opened by the article list (every warehouse) and
// by the document editors (one warehouse) through CurrentStockWindow.
#include "app/families/QueryWindow.h"
#include "app/door/WindowContracts.h"

namespace qir {

class TfrmQZ_Stoc_Curent : public TQueryWindow, public CurrentStockWindow, public ArticleWindow {
    Q_OBJECT
public:
    TfrmQZ_Stoc_Curent();
    // CurrentStockWindow: loaded and shown without waiting.
    void showCurrentStock(const Value& articol, const QString& magazie) override;
    // ArticleWindow: the article in every warehouse (the caller shows it).
    void openOnArticle(const Value& articol) override;
    // The warehouse the rows are limited to (empty: all).
    QString magazie() const { return m_magazie; }

protected:
    QString statement() const override;

private:
    QString m_magazie;
};

} // namespace qir
