#pragma once
// The gross weights of a document's stockable lines (TfrmGreutatePoz), which
// the client-order, delivery-note and invoice editors open beside their
// courier functions ("GreutatiArticole"): one row per line with the unit and
// total gross weight, the total in the footer.
#include "app/door/WindowContracts.h"
#include "core/Dataset.h"
#include "core/Window.h"

namespace qir {
namespace grid {
class GridWidget;
}

class TfrmGreutatePoz : public Form, public DocumentSideWindow {
    Q_OBJECT
public:
    explicit TfrmGreutatePoz(QWidget* parent = nullptr);
    void openOn(const DocumentLineRef& ref) override;
    DocumentLineRef doc; // pDataDoc, pTipDoc, pNrDoc
    Dataset dsGreutate;
    grid::GridWidget& gridWidget() { return *m_grid; }

protected:
    void FormShow() override;

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
