#pragma once
// The grid's "Filtru..." dialog worked as the operator works it: opened from
// the grid, acted on while it is open, then answered Ok or Renunta.
#include "core/grid/GridWidget.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace qir::test {

// The open "Filtru..." dialog of `g`, or null.
inline QDialog* openFilterDialog(grid::GridWidget& g) {
    auto* d = g.findChild<QDialog*>(QStringLiteral("dlgFiltru"));
    return d && d->isVisible() ? d : nullptr;
}

// Opens "Filtru..." of `g` and runs `act` on it once it shows; the dialog is
// then accepted (`ok`) or rejected. False when it never showed.
inline bool inFilterDialog(grid::GridWidget& g, const std::function<void(QDialog&)>& act, bool ok = true) {
    bool seen = false;
    auto look = std::make_shared<std::function<void()>>();
    QPointer<grid::GridWidget> grid(&g);
    *look = [&seen, &act, ok, grid, weak = std::weak_ptr<std::function<void()>>(look)] {
        QDialog* d = grid ? openFilterDialog(*grid) : nullptr;
        if (!d) { // not shown yet: looked for again
            if (auto again = weak.lock())
                QTimer::singleShot(10, [again] {
                    if (*again) (*again)();
                });
            return;
        }
        seen = true;
        act(*d);
        ok ? d->accept() : d->reject();
    };
    QTimer::singleShot(0, [look] {
        if (*look) (*look)();
    });
    g.editFilter();
    *look = nullptr;
    return seen;
}

// The columns the dialog's condition rows offer (a row added to read them).
inline QStringList filterDialogColumns(QDialog& d) {
    for (QToolButton* b : d.findChildren<QToolButton*>())
        if (b->text() == QLatin1String("Adauga")) b->click();
    QStringList out;
    auto* t = d.findChild<QTableWidget*>(QStringLiteral("tblConditii"));
    if (!t || t->rowCount() == 0) return out;
    if (auto* c = qobject_cast<QComboBox*>(t->cellWidget(t->rowCount() - 1, 0)))
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
}

} // namespace qir::test
