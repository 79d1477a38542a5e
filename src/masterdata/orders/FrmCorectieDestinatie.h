#pragma once
// Bulk correction of the orders' group and destination.
//
// start() builds the work table `temp_cordest` (a temporary table of the
// `pgConn` session) with one row per distinct (group, country, town) of the
// orders, and shows it; the operator types the corrected group, country and
// town of the rows to change. "Corecteaza" rewrites every matching order in
// one transaction: either every corrected row is applied or, when one fails
// (an unknown group, say), no order changes and the window stays open.
#include "core/Dataset.h"
#include "core/Window.h"

class QPushButton;

namespace qir {
namespace grid {
class GridWidget;
class GridView;
} // namespace grid

class TfrmCorectieDestinatie : public Form {
    Q_OBJECT
public:
    explicit TfrmCorectieDestinatie(QWidget* parent = nullptr);

    Dataset dstemp_cordest;

    // Builds and fills the work table, opens the list and shows the window.
    void start();
    // "Corecteaza".
    void corecteaza();

    grid::GridView& grid();
    QPushButton* btnCorecteaza = nullptr;

    static const char* const kMesajIncomplet;

private:
    grid::GridWidget* m_grid = nullptr;
};

} // namespace qir
