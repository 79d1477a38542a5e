/*
 * Wires a dataset to its grid, keys its new rows and fills a row from a picked record.
 */
#include "invoices/DetailGrids.h"
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"

namespace qir::invoices {

void keyNewRowsFromParams(Dataset& ds, const QStringList& fields) {
    // The handler outlives this call, so it holds its own copy of the names; the parameters are
    // read when a row is added.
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

bool pickIntoRow(Dataset& ds, const PickRequest& request, const QList<PickCopy>& copy, const QString& required) {
    const std::optional<PickedRow> row = pick(request);
    if (!row || (!required.isEmpty() && row->value(required).asString().isEmpty())) return false;
    // Appending waits until the pick is accepted, so a cancelled one leaves no blank row.
    if (ds.isEmpty() && !ds.isEditing()) ds.append();
    copyPicked(*row, copy, ds);
    return true;
}

} // namespace qir::invoices
