#pragma once
// The "..." of a grid on a plain window (a Form with grids of its own, not a
// member of a family): the pickers of the grid are declared as the families
// declare theirs - a Picker per column, with its request, its copy and its
// hooks - and run the one way:
//
//   new FormGridButtons({this, gp, m_prod},
//       {listPicker<FormGrid>(DocPart::None, "produs", win::TfrmProdusCauta, {{"produs", "produs"}})});
//
// Pressing a column's "..." makes its row the current one and runs the
// picker (its errors shown): `refuse` (a text: shown, nothing opens),
// nothing opens either while the grid has no row to fill; then the request,
// the list's answer, `allowed`, the row put in edit and the copy, then `after`;
// `afterCancel` when the list closed without a choice. A picker whose work
// is not a copy declares no copy and does it in `after`. An article typed
// into the cell of an article's picker (its column `articol`, or its copy
// taking the chosen `articol` into its column: a product, a component)
// fills the row the same way.
#include "app/door/Pick.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace qir {

class Dataset;
class Form;
namespace grid {
class GridView;
class GridWidget;
} // namespace grid

// The site of a grid's pickers: the window, the grid and the dataset it
// shows.
struct FormGrid {
    Form* form = nullptr;
    grid::GridWidget* grid = nullptr;
    Dataset* ds = nullptr;
    // Whether a pick has a row to fill; by default the dataset is open and
    // has a row, or a row is being added.
    std::function<bool()> hasRow = nullptr;
};
using FormGridPicker = Picker<FormGrid>;

// The "..." buttons of one grid: its declared pickers, run the one way;
// owned by the grid.
class FormGridButtons : public QObject {
public:
    // Gives each picker's column of the grid a "..." (a picker without its
    // column is kept, for `run`, but shows nothing).
    FormGridButtons(FormGrid site, QList<FormGridPicker> pickers);

    // Runs the picker of `field` (the current row); true when a row was
    // chosen and taken. Errors are the caller's (the "..." shows them).
    bool run(const QString& field);
    // The article typed or scanned into the current row's cell `field` (an
    // article's picker's column): the row filled as the picker fills it
    // (app/families/TypedArticle.h); false, the refusal said and the row as
    // it was, for a text that names no article the picker offers.
    bool typeArticle(const QString& text, const QString& field = QStringLiteral("articol"));

    const FormGrid& site() const { return m_site; }
    const QList<FormGridPicker>& pickers() const { return m_pickers; }

private:
    FormGrid m_site;
    QList<FormGridPicker> m_pickers;
};

// The columns of `g` named in `fields` (those it has) become "..." buttons: a
// press makes the button's row the current one, then runs `run` with the
// column's field. Every family's "..." of a grid cell is made so.
void setPickerButtons(grid::GridView& g, const QStringList& fields, const std::function<void(const QString&)>& run);

} // namespace qir
