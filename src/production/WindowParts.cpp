/*
 * Builders for date editors, a period search bar and dataset grids, with shared formats and object
 * names set in one place. The widgets are created under the parent passed in, which owns them, and
 * the caller places the returned widget or layout.
 */
#include "production/WindowParts.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Today.h"
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qir::production {

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    d->setDate(today());
    return d;
}

// Both editors are handed back through from and to, whose earlier values are overwritten. Unlike
// dateEdit, no date is set here, so the caller sets the period. The layout is created without a
// parent and must be installed by the caller.
QHBoxLayout* periodSearchBar(QWidget* parent, QDateEdit*& from, QDateEdit*& to, std::function<void()> search,
                             const QString& fromLabel, const QString& toLabel) {
    auto* bar = new QHBoxLayout;
    from = new QDateEdit(parent);
    from->setObjectName(QStringLiteral("deDataIncep"));
    to = new QDateEdit(parent);
    to->setObjectName(QStringLiteral("deDataSf"));
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        d->setCalendarPopup(true);
    }
    auto* b = new QPushButton(QStringLiteral("cauta"), parent);
    b->setObjectName(QStringLiteral("btnCauta"));
    b->setToolTip(QStringLiteral("cauta"));
    // With parent as context object, the connection ends when the parent is destroyed.
    QObject::connect(b, &QPushButton::clicked, parent, [search = std::move(search)] { runGuarded(search); });
    if (!fromLabel.isEmpty()) bar->addWidget(new QLabel(fromLabel, parent));
    bar->addWidget(from);
    if (!toLabel.isEmpty()) bar->addWidget(new QLabel(toLabel, parent));
    bar->addWidget(to);
    bar->addWidget(b);
    bar->addStretch();
    return bar;
}

grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name,
                           const QList<QPair<QString, QString>>& cols) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(name);
    g->setDataset(ds, false);
    for (const auto& c : cols) g->grid().addColumn(c.first, c.second);
    // Emitted after the last column, so that listeners find the full set at this point.
    emit g->grid().columnsChanged();
    return g;
}

grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name, const QStringList& cols) {
    QList<QPair<QString, QString>> pairs;
    // Each field name doubles as its caption.
    for (const QString& c : cols) pairs << qMakePair(c, c);
    return gridOver(parent, ds, name, pairs);
}

} // namespace qir::production
