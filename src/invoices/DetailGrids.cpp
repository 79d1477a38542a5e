#include "invoices/DetailGrids.h"
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir::invoices {

void openOrRefresh(Dataset& ds) {
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

void keyNewRowsFromParams(Dataset& ds, const QStringList& fields) {
    ds.onNewRecord += [fields](Dataset& d) {
        for (const QString& f : fields) d.setValue(f, d.param(f));
    };
}

grid::GridWidget* addGrid(QWidget* parent, const QString& name, Dataset* ds, const QStringList& columns,
                          bool allFields) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(name);
    g->setDataset(ds, allFields);
    for (const QString& c : columns) g->grid().addColumn(c, c);
    return g;
}

} // namespace qir::invoices
