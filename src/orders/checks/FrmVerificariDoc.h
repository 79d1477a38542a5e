#pragma once
// Two checks of the order editor on its current document, shown modally:
// - TfrmVerifStocDoc ("VerifStocDoc si Echivalente"): the document's stocked
//   articles against the stock of its source warehouse, what is missing, and
//   for the current article its equivalents with their stock;
// - TfrmDocVerificaPret ("VerificaPret"): each line's price against the
//   partner's policy price today; the ticked lines (first those whose price
//   differs) take the policy price through the database, all or none.
#include "core/Window.h"
#include <QDateTime>

class QLabel;

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

class TfrmVerifStocDoc : public Form {
    Q_OBJECT
public:
    TfrmVerifStocDoc();
    QDateTime pDataDoc;
    QString pTipDoc, pNrDoc;
    Dataset& stock() { return *m_stock; }
    Dataset& equivalents() { return *m_echiv; }
    QString title() const;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    Dataset *m_stock = nullptr, *m_echiv = nullptr;
    QLabel* m_title = nullptr;
};

class TfrmDocVerificaPret : public Form {
    Q_OBJECT
public:
    TfrmDocVerificaPret();
    QDateTime pDataDoc;
    QString pTipDoc, pNrDoc;
    // The lines (a memory copy: `selectat` is the operator's tick).
    Dataset& lines() { return *m_ds; }
    grid::GridWidget& gridWidget() { return *m_grid; }
    QString title() const;
    // "Modifica preturi la pozitiile selectate": true when the prices were written.
    bool modificaPreturi();
    // Called after the prices changed (the editor re-reads its document).
    std::function<void()> afterChange;

protected:
    void FormShow() override;

private:
    void reload();
    Dataset* m_ds = nullptr;
    grid::GridWidget* m_grid = nullptr;
    QLabel* m_title = nullptr;
};

} // namespace qir
