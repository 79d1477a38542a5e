#pragma once
// What the operator does with the mouse and the keyboard, through the widgets
// themselves (QTest events), never through the dataset underneath: a row
// clicked in a grid, a cell's "..." pressed with the cell editor open, a
// button of a window pressed, keys typed into a box.
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

namespace qir::test {

// The navigator button `b` (insert, delete, post...) of a grid; null when it has none.
inline QToolButton* navButton(grid::GridWidget& g, grid::NavButton b) {
    for (QToolButton* t : g.findChildren<QToolButton*>())
        if (t->property("navButton").toUInt() == uint(b)) return t;
    return nullptr;
}

// The grid row (as shown) whose `field` reads `text`; -1 when none does.
inline int shownRowOf(grid::GridWidget& g, const QString& field, const QString& text) {
    const int col = g.grid().columnIndex(field);
    if (col < 0) return -1;
    for (int r = 0; r < g.grid().rowCount(); ++r)
        if (g.grid().cell(r, col).asString() == text) return r;
    return -1;
}

// The cell of a shown row and a column, as the view has it.
inline QModelIndex cellIndex(grid::GridWidget& g, int row, const QString& field) {
    const int col = g.grid().columnIndex(field);
    const int mc = col < 0 ? 0 : std::max(0, g.model().modelColumn(col));
    return g.model().indexOfDataRow(row, mc);
}

// A click on the row whose `field` reads `text` (its `field` cell). False when
// the grid shows no such row.
inline bool clickRow(grid::GridWidget& g, const QString& field, const QString& text) {
    const int row = shownRowOf(g, field, text);
    if (row < 0) return false;
    const QModelIndex idx = cellIndex(g, row, field);
    QTreeView* v = g.view();
    v->scrollTo(idx);
    const QRect r = v->visualRect(idx);
    // the left part of the cell: a "..." at its right edge is not pressed
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(r.left() + 4, r.center().y()));
    return g.grid().focusedRow() == row;
}

// The cell editor of `field` on the shown `row`, opened as a double click or
// a typed key opens it; null when the cell opens none.
inline QWidget* openCellEditor(grid::GridWidget& g, int row, const QString& field) {
    const QModelIndex idx = cellIndex(g, row, field);
    QTreeView* v = g.view();
    v->scrollTo(idx);
    v->setCurrentIndex(idx);
    v->edit(idx);
    return v->indexWidget(idx);
}

// The cell editor of `field` on the shown `row` opened (as a double click or a
// typed key does), its "..." button clicked. False when the cell has no "...".
inline bool clickCellButton(grid::GridWidget& g, int row, const QString& field) {
    QWidget* ed = openCellEditor(g, row, field);
    if (!ed) return false;
    QToolButton* b = nullptr;
    for (QToolButton* t : ed->findChildren<QToolButton*>())
        if (t->text() == QLatin1String("...")) b = t;
    if (!b) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The cell editor of `field` on the shown `row` opened, `text` typed over
// what it shows (as a keyboard or a scanner types it) and Enter pressed, which
// commits the cell. False when the cell opens no text editor.
inline bool typeInCell(grid::GridWidget& g, int row, const QString& field, const QString& text) {
    QWidget* ed = openCellEditor(g, row, field);
    if (!ed) return false;
    QLineEdit* box = qobject_cast<QLineEdit*>(ed);
    if (!box) box = ed->findChild<QLineEdit*>();
    if (!box) return false;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    return true;
}

// The "..." beside a document editor's header box `field` (btn_<field>),
// clicked as the operator does. False when the box has none.
inline bool clickHeaderButton(QWidget& editor, const QString& field) {
    auto* b = editor.findChild<QToolButton*>(QStringLiteral("btn_") + field);
    if (!b || !b->isVisible() || !b->isEnabled()) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The visible button of `w` captioned `caption` (accelerator marks ignored), clicked.
inline bool clickButton(QWidget& w, const QString& caption) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (QString(b->text()).remove(QLatin1Char('&')) != caption || !b->isVisible() || !b->isEnabled()) continue;
        QTest::mouseClick(b, Qt::LeftButton);
        return true;
    }
    return false;
}

} // namespace qir::test
