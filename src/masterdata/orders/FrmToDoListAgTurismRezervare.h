#pragma once
// The to-do list of a reservation (an internal order): its operations, the
// deadline of each and who solved it when. Shown for the current order of the
// order list; a new row belongs to that order.
#include "core/Dataset.h"
#include "core/Window.h"
#include "core/grid/GridFwd.h"

class QLabel;

namespace qir {

class TfrmToDoListAgTurismRezervare : public Form {
    Q_OBJECT
public:
    explicit TfrmToDoListAgTurismRezervare(QWidget* parent = nullptr);

    Dataset dsto_do_list_ag_turism_rezervare;
    QLabel* lblAgent = nullptr;

    // Shows the to-do items of `comInt` (non-modal).
    void showFor(const Value& comInt);
    // The "..." of the operation column: the operation catalogue's picker.
    bool pickOperatie();

    grid::GridView& grid();

private:
    grid::GridWidget* m_grid = nullptr;
    Value m_comInt;
};

} // namespace qir
