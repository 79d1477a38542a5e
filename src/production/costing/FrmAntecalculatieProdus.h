#pragma once
// The costing windows of one product, opened from the structures window on
// its current product:
// - TfrmAntecalculatieProdus: the ante-calculation by warehouse, every leaf
//   component of the product priced from the stock of one warehouse (the
//   price of its latest entry, its highest price, its average price; an
//   operation at its sale price) and valued, with the sums in the footer;
// - TfrmProductie_AntecalculatieProdus: the cost tree of the product, with
//   VAT-inclusive prices and values and the mass of each component.
// Both are query windows; the product (and the warehouse) come in a typed
// call and every showing reads them again.
#include "app/families/QueryWindow.h"

namespace qir {

class TfrmAntecalculatieProdus : public TQueryWindow {
    Q_OBJECT
public:
    explicit TfrmAntecalculatieProdus(QWidget* parent = nullptr);
    // The ante-calculation of `produs` from the stock of `magazie`, shown modally.
    int showFor(const QString& produs, const QString& magazie);
    QString produs() const { return m_produs; }
    QString magazie() const { return m_magazie; }

protected:
    void FormClose() override;

private:
    QString m_produs, m_magazie;
};

class TfrmProductie_AntecalculatieProdus : public TQueryWindow {
    Q_OBJECT
public:
    explicit TfrmProductie_AntecalculatieProdus(QWidget* parent = nullptr);
    // The cost tree of `produs`, shown (not modal) and read again.
    void showFor(const QString& produs);
    QString produs() const { return m_produs; }

protected:
    void FormShow() override;

private:
    QString m_produs;
};

} // namespace qir
