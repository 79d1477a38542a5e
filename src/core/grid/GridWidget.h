#pragma once
// The grid widget every window uses: a tree view over a GridModel with a
// group-by box, a filter row under the headers, a footer of summaries, a
// filter panel, a navigator bound to the dataset's states and the record
// counter "Inreg. n din m". The logic lives in GridView (see grid()); the
// widget adds the operator's gestures on top of it.
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include <QPointer>
#include <QTreeView>
#include <QWidget>

class QLabel;
class QLineEdit;
class QCheckBox;
class QToolButton;
class QPrinter;
class QHBoxLayout;
class QKeyEvent;
class QMenu;

namespace qir::grid {

enum NavButton : unsigned {
    NavFirst = 1,
    NavPrior = 2,
    NavNext = 4,
    NavLast = 8,
    NavInsert = 16,
    NavDelete = 32,
    NavEdit = 64,
    NavPost = 128,
    NavCancel = 256,
    NavRefresh = 512,
    NavAll = 1023
};

class GridTreeView;
class GridDelegate;

class GridWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridWidget(QWidget* parent = nullptr);
    ~GridWidget() override;

    GridView& grid() { return *m_grid; }
    GridModel& model() { return *m_model; }
    QTreeView* view() const;
    void setDataset(Dataset* ds, bool createColumns = true);

    // Options of the view.
    void setFilterRowVisible(bool on);
    // The filter row's editor of a column (model column, as shown), or null.
    QLineEdit* filterRowEditor(int modelColumn) const { return m_filterEdits.value(modelColumn, nullptr); }
    bool filterRowVisible() const { return m_filterRowOn; }
    void setGroupByBoxVisible(bool on);
    void setFooterVisible(bool on);
    void setNavigatorButtons(unsigned buttons); // NavButton flags; 0 hides the navigator
    unsigned navigatorButtons() const { return m_navButtons; }
    void setAppendAllowed(bool on) { m_appendAllowed = on; }
    // The column a new row ("+", or past the last row) is typed from; by
    // default the focused column when it can be typed in, else the first
    // column that can.
    void setNewRowColumn(const QString& column) { m_newRowColumn = column; }
    bool appendAllowed() const { return m_appendAllowed; }
    void setEnterMovesToNextCell(bool on) { m_enterNext = on; }
    // Shift+Enter: the previous cell, from the first the previous row's last.
    void setShiftEnterMovesBack(bool on) { m_shiftEnterBack = on; }
    bool shiftEnterMovesBack() const { return m_shiftEnterBack; }
    void setMultiSelect(bool on);
    // Read-only grids search as the operator types (GridView's incremental
    // search) unless told otherwise; editable grids only when asked, since
    // typing there starts editing the cell.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setIncSearch(bool on);
    bool incSearch() const { return m_grid->incSearchEnabled(); }
    // A key pressed in the view, as the incremental search sees it: true
    // when the search used it.
    bool incSearchKey(QKeyEvent* e);
    // A tick column over a boolean field: each tick is posted at once.
    GridColumn& addTickColumn(const QString& field, const QString& caption = {});

    // Operator gestures, callable without showing the widget.
    void headerClicked(int modelColumn, bool addToSort);
    void setFilterRowCell(int modelColumn, const QString& text);
    // The cell editor open in the grid, if any: its text is written to the
    // row (commit) or thrown away (discard). Every path that posts, moves,
    // cancels, prints, exports or closes does one of the two first.
    void commitEditor();
    void discardEditor();
    void moveToNextCell(); // Enter: next cell, next row, a new row past the last
    void moveToPreviousCell(); // Shift+Enter: previous cell, the previous row's last
    void navigatorAction(NavButton b);
    bool isNavEnabled(NavButton b) const;
    QString recordCounter() const { return m_grid->recordCounterText(); }
    QString filterPanelText() const;
    // The header's menu of a column (model column; -1: the menu of no column):
    // sorting, grouping, totals, columns shown, the filter row and "Filtru...".
    void fillHeaderMenu(QMenu& menu, int modelColumn);
    // "Filtru...": the grid's conditions in a dialog (columns by their
    // headers); what it holds when accepted is the grid's filter, in force.
    void editFilter();
    // The "..." or drop-down button drawn in a cell (viewport coordinates):
    // shown in the focused row of an editable "..." / drop-down column,
    // empty elsewhere. A click on it opens the list.
    QRect cellButtonRect(int row, int gridCol) const;
    // Widens the named columns (every visible one when none is named) so that
    // their caption and the texts of the rows now loaded fit, up to
    // `maxWidth` pixels; a column is never made narrower. Returns the width
    // the visible columns take together.
    int fitColumnsToContents(const QStringList& columns = {}, int maxWidth = 420);
    // Prints the grid with a title, its pages numbered: to the printer (the
    // page enlarged by `scale`: texts, rules and spacing), or to a PDF file.
    void print(QPrinter& printer, const QString& title, double scale = 1.0);
    void exportPdf(const QString& fileName, const QString& title);
    QString toHtml(const QString& title) const;

signals:
    void focusedRowChanged(int row);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    friend class GridDelegate; // refreshes the navigator when a cell editor opens
    void rebuildChrome(); // filter row, footer, navigator state after changes
    void layoutOverlays(); // filter-row editors and footer cells under the sections
    void updateNavigator();
    void syncSelection();
    void focusNewRow();
    void applyExpansion();
    void headerMenu(const QPoint& pos);

    GridView* m_grid;
    GridModel* m_model;
    GridTreeView* m_view;
    GridDelegate* m_delegate;
    QLabel* m_groupBox;
    QWidget* m_filterRow;
    QList<QLineEdit*> m_filterEdits;
    QWidget* m_footer;
    QList<QLabel*> m_footerCells;
    QWidget* m_filterPanel;
    QCheckBox* m_filterActive;
    QLabel* m_filterLabel;
    QWidget* m_nav;
    QList<QToolButton*> m_navBtns;
    QLabel* m_counter;
    bool m_filterRowOn = false, m_footerOn = true;
    unsigned m_navButtons = NavAll;
    bool m_appendAllowed = true, m_enterNext = true, m_readOnly = false, m_shiftEnterBack = false;
    bool m_inReset = false;
    bool m_incSearchSet = false; // setIncSearch was called: setReadOnly leaves it
    QMetaObject::Connection m_dsState;
    QString m_newRowColumn;
};

} // namespace qir::grid
