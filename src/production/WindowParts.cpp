#include "production/WindowParts.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "core/Dataset.h"
#include <QDate>
#include <QDateEdit>
#include <QPushButton>

namespace qir::production {

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name,
                           const QList<QPair<QString, QString>>& cols) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(name);
    g->setDataset(ds, false);
    for (const auto& c : cols) g->grid().addColumn(c.first, c.second);
    emit g->grid().columnsChanged();
    return g;
}

grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name, const QStringList& cols) {
    QList<QPair<QString, QString>> pairs;
    for (const QString& c : cols) pairs << qMakePair(c, c);
    return gridOver(parent, ds, name, pairs);
}

} // namespace qir::production
