/*
 * Builds a plain grid over a dataset, with one column per listed field in the order given.
 */
#include "stock/StockGrid.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir {

grid::GridWidget* fieldGrid(QWidget* parent, Dataset* ds, const char* name, std::initializer_list<const char*> fields) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setDataset(ds, false);
    for (const char* f : fields) g->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    // Sent once, after all the columns are in, not once per column.
    emit g->grid().columnsChanged();
    return g;
}

} // namespace qir
