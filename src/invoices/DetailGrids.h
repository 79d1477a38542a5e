#pragma once
// The small grids of an invoice's side windows (guarantees, subcontractors,
// due dates, components, serial numbers, source lines): a dataset on the
// document's key, its grid, and the new rows keyed from the dataset's
// parameters.
#include "app/door/Pick.h"
#include "app/families/WindowDataset.h"
#include "core/Dataset.h"
#include "core/DatasetShow.h"
#include "core/Window.h"
#include "core/grid/GridWidget.h"
#include <QString>
#include <QStringList>

namespace qir::invoices {

// A new row of `ds` takes `fields` from the dataset's parameters of the same names.
void keyNewRowsFromParams(Dataset& ds, const QStringList& fields);
// A grid named `name` on `ds`, with `columns` captioned by their field names
// (every field of the dataset when `allFields`).
grid::GridWidget* addGrid(QWidget* parent, const QString& name, Dataset* ds, const QStringList& columns = {},
                          bool allFields = false);
// The row picked through `request` copied into the current row of `ds` (a
// new row when there is none); false when nothing was picked, or when the
// row picked has no `required` field (when one is named).
bool pickIntoRow(Dataset& ds, const PickRequest& request, const QList<PickCopy>& copy, const QString& required = {});

} // namespace qir::invoices
