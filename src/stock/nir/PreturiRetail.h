#pragma once
// The retail price of one article while a receipt's shelf labels are
// prepared (TfrmNir_PreturiRetail).
//
// The article's entries of the last twelve months give the average cost of
// the stock still on hand; the shelf price over that cost is the current
// markup, which is compared with the preferred markup of the article's price
// group (within its tolerance) to recommend one. A new sale price is a unit
// cost with a markup; it is written into the article catalogue.
//
// The label list hands the window its current row (article, shelf price,
// the receipt line's unit cost) and how to refresh itself, as a
// RetailPriceHandover; the window reads nothing of the caller.
//
// Every rounding here takes halves to the even neighbour.
#include "core/Decimal.h"
#include "core/Window.h"
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace qir {

namespace grid {
class GridWidget;
}

// ----------------------------------------------------------------- pure parts

struct StockEntryBalance {
    Decimal pret; // the entry's unit cost (NULL as 0)
    Decimal cantSold; // what is left of it (NULL as 0)
};

struct RetailMarkupAdvice {
    enum class Recommendation { None, NoPreferredMarkup, Change, Keep };
    // C: Σ left × cost ÷ Σ left, to 2 decimals; none when nothing is left
    std::optional<Decimal> averageCost;
    // M: (shelf price − C) × 100 ÷ C, to 2 decimals; none when nothing is
    // left or the stock on hand cost nothing (a markup over 0 has no value:
    // then there is no recommendation either)
    std::optional<Decimal> averageMarkup;
    Recommendation recommendation = Recommendation::None;
    Decimal recommendedMarkup; // the preferred markup, with Change
};

// The window's computation on show: the entries' balances, the caller's
// shelf price and the price group's preferred markup and tolerance.
RetailMarkupAdvice adviseRetailMarkup(const QList<StockEntryBalance>& entries, const Decimal& shelfPrice,
                                      const Decimal& preferredMarkup, const Decimal& tolerance);

// The recommendation's caption ("" without one) and the text "Adaos" takes
// (none: "Adaos" keeps what it shows; "": cleared).
QString adviceCaption(const RetailMarkupAdvice& a);
std::optional<QString> adviceMarkupText(const RetailMarkupAdvice& a);

// A sale price from a unit cost and a markup in percent: the cost to 4
// decimals × (100 + the markup to 2 decimals) ÷ 100, to 2 decimals.
Decimal retailSalePrice(const Decimal& unitCost, const Decimal& markup);

// A number as the operator reads and types it (the local decimal point, no
// trailing zeros); parsing raises UserError for a text that is not a number.
QString localNumberText(const Decimal& d);
Decimal parseLocalNumber(const QString& text);

// What "Intrari/ModifPret" does for a receipt's work point.
enum class ModifPretOutcome {
    OwnPricePolicy, // the work point prices on its own: the message
    OpenWindow, // the retail-price window
    NoRight, // "Nu aveti drepturi de acces la politica de pret !"
};
// `ownPricePolicy`: the work point's da_nu_pret_pe_punct_lucru, none when the
// look-up failed (which counts as true). The head office never has its own.
ModifPretOutcome modifPretOutcome(const QString& workPoint, const std::optional<bool>& ownPricePolicy,
                                  bool rightToPricePolicy);
extern const QString kSediulCentral;
extern const QString kTextPoliticaPunctLucru;
extern const QString kTextFaraDrepturiPolitica;

// ----------------------------------------------------------------- window

struct RetailPriceHandover {
    QString articol; // pvs_articol
    Decimal pretRaft; // the caller's shelf price
    Decimal pret; // the receipt line's unit cost
    std::function<void()> refreshCaller; // after the price is saved
};

class Dataset;

class TfrmNir_PreturiRetail : public Form {
    Q_OBJECT
public:
    TfrmNir_PreturiRetail();
    void setHandover(RetailPriceHandover h) { m_in = std::move(h); }

    Dataset& dsIntrari() { return *m_intrari; }
    grid::GridWidget& gridIntrari() { return *m_grid; }
    QLineEdit* adaosBox() const { return m_adaos; }
    QLineEdit* adaosMediuBox() const { return m_adaosMediu; }
    QLineEdit* priceBox() const { return m_pret; }
    QLabel* recommendationLabel() const { return m_recomandare; }
    QLabel* periodLabel() const { return m_perioada; }
    const RetailMarkupAdvice& advice() const { return m_advice; }

    // "Aplica": the markup over the selected entry's cost, with the operator.
    void aplica();
    // Enter in "Adaos": the markup over the receipt line's cost.
    void aplicaAdaosPeLinie();
    // "Modifica Pret": the typed price, with the operator.
    void modificaPret();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void save(const Decimal& price, bool withOperator);
    RetailPriceHandover m_in;
    RetailMarkupAdvice m_advice;
    Dataset* m_intrari = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLabel* m_articol = nullptr;
    QLabel* m_perioada = nullptr;
    QLabel* m_recomandare = nullptr;
    QLineEdit* m_pret = nullptr;
    QLineEdit* m_adaos = nullptr;
    QLineEdit* m_adaosMediu = nullptr;
};

} // namespace qir
