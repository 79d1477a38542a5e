#pragma once
// Small widgets the production windows build their bars and forms from;
// their grids' "..." are declared pickers (app/families/FormGrid.h).
#include "app/families/FormGrid.h"
#include <QList>
#include <functional>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QDateEdit;
class QHBoxLayout;
class QWidget;

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

// A command button named for tests and layouts, never the dialog's default.
inline QPushButton* commandButton(QWidget* parent, const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

namespace production {

// A push button that is never the default button of its window.
inline QPushButton* button(QWidget* parent, const QString& caption, const QString& name) {
    return commandButton(parent, caption, name);
}
// A date editor (dd.MM.yyyy, calendar) showing today.
QDateEdit* dateEdit(QWidget* parent, const QString& name);
// The bar of a search by period: the two dates (deDataIncep, deDataSf;
// dd.MM.yyyy, calendar) and the "cauta" button (btnCauta) that runs search,
// each date after its label when one is given.
QHBoxLayout* periodSearchBar(QWidget* parent, QDateEdit*& from, QDateEdit*& to, std::function<void()> search,
                             const QString& fromLabel = {}, const QString& toLabel = {});
// A grid over a dataset with the given columns: (field, caption) pairs, or
// fields captioned by their names.
grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name,
                           const QList<QPair<QString, QString>>& cols);
grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name, const QStringList& cols);

} // namespace production
} // namespace qir
