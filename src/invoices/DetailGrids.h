#pragma once
// The small grids of an invoice's side windows (guarantees, subcontractors,
// due dates, components, serial numbers, source lines): a dataset on the
// document's key, its grid, and the new rows keyed from the dataset's
// parameters.
#include <QString>
#include <QStringList>

class QWidget;

namespace qir {

class Dataset;
namespace grid {
class GridWidget;
}

namespace invoices {

// Opens the dataset, or re-reads it when it is open already.
void openOrRefresh(Dataset& ds);
// A new row of `ds` takes `fields` from the dataset's parameters of the same names.
void keyNewRowsFromParams(Dataset& ds, const QStringList& fields);
// A grid named `name` on `ds`, with `columns` captioned by their field names
// (every field of the dataset when `allFields`).
grid::GridWidget* addGrid(QWidget* parent, const QString& name, Dataset* ds, const QStringList& columns = {},
                          bool allFields = false);

} // namespace invoices
} // namespace qir
