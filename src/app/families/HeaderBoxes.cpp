/*
 * Moves the widgets of named header fields out of the header panel's own grid layout and into
 * titled group boxes under it. The one function asks the editor for each field's widget, finds
 * that widget's cell, and carries it over with its two neighbours. It needs a header panel with a
 * grid layout whose editors are already placed, and returns without change when there is none.
 */
#include "app/families/HeaderBoxes.h"
#include "app/families/DocEditorWindow.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QLayoutItem>
#include <QWidget>
#include <algorithm>

namespace qir {

void putHeaderInBoxes(TDocEditorWindow& w, const QList<HeaderBox>& boxes) {
    QWidget* panel = w.headerPanel();
    auto* grid = panel ? qobject_cast<QGridLayout*>(panel->layout()) : nullptr;
    if (!grid) return;
    // The row count is taken before a widget leaves, so the holder goes into the first row after
    // the existing ones.
    const int below = grid->rowCount();
    const int span = grid->columnCount();
    auto* holder = new QWidget(panel);
    holder->setObjectName(QStringLiteral("pnlCasete"));
    auto* holderGrid = new QGridLayout(holder);
    holderGrid->setContentsMargins(0, 0, 0, 0);
    int b = 0;
    for (const HeaderBox& hb : boxes) {
        auto* box = new QGroupBox(hb.caption, holder);
        box->setObjectName(QStringLiteral("grpCaseta") + QString::number(b));
        auto* boxGrid = new QGridLayout(box);
        boxGrid->setContentsMargins(4, 4, 4, 4);
        int n = 0;
        for (const QString& f : hb.fields) {
            QWidget* ed = w.headerEditor(f);
            const int at = ed ? grid->indexOf(ed) : -1;
            if (at < 0) continue;
            int row = 0, col = 0, rowSpan = 0, colSpan = 0;
            grid->getItemPosition(at, &row, &col, &rowSpan, &colSpan);
            // the label before the box, the "..." or date picker after it: two fields to a row
            const int r = n / 2, c = (n % 2) * 3;
            // Takes the cell before the editor, the editor and the cell after it: an editor in
            // column 4 brings columns 3, 4 and 5. Empty cells and a column below zero are skipped.
            // In the box the third field (n = 2) lands in row 1, column 0.
            for (int k = 0; k < 3; ++k) {
                QLayoutItem* item = col - 1 + k >= 0 ? grid->itemAtPosition(row, col - 1 + k) : nullptr;
                QWidget* x = item ? item->widget() : nullptr;
                if (!x) continue;
                grid->removeWidget(x);
                boxGrid->addWidget(x, r, c + k);
            }
            boxGrid->setColumnStretch(c + 1, 1);
            ++n;
        }
        holderGrid->addWidget(box, b / 2, b % 2);
        ++b;
    }
    grid->addWidget(holder, below, 0, 1, std::max(span, 1));
}

} // namespace qir
