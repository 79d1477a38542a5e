#pragma once
// The lots offered for one line of a document, as the windows that correct or
// re-operate a line in stock show them: the line's article and number shown
// read-only above the grid of lots ("cxGridOferta", rows of
// aoferta_stoc_pe_lot), the quantity needed the only column edited and
// summed in the footer.
#include <QString>
#include <functional>

class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace qir {
class Connection;
class Dataset;
namespace grid {
class GridWidget;
}

struct LotOfferPanel {
    QLineEdit* articol = nullptr;
    QLineEdit* scv = nullptr;
    grid::GridWidget* grid = nullptr;
};

// The dataset of the offered lots ("dsOferta"), saved back by id.
Dataset* lotOfferDataset(Connection* conn, const QString& sql, QWidget* owner);
// The article and line number row and the grid, added to `root`.
LotOfferPanel addLotOfferPanel(QWidget* owner, QVBoxLayout* root);
// The line shown, its lots prepared (`prepare`) and opened in the grid with
// only "cant_necesar" edited and its sum in the footer (`sumFormat`).
void openLotOffer(const LotOfferPanel& p, Dataset& ds, const QString& articol, int scv,
                  const std::function<void()>& prepare, const QString& sumFormat = {});
// A quantity still in edit: the operator is told and the grid focused.
bool lotOfferPending(const LotOfferPanel& p, Dataset& ds);

} // namespace qir
