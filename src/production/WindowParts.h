#pragma once
// The small widgets the production windows build their forms from.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QDateEdit;
class QPushButton;
class QWidget;

namespace qir {
class Dataset;
namespace grid {
class GridWidget;
}

namespace production {

// A push button that is never the default button of its window.
QPushButton* button(QWidget* parent, const QString& caption, const QString& name);
// A date editor (dd.MM.yyyy, calendar) showing today.
QDateEdit* dateEdit(QWidget* parent, const QString& name);
// A grid over a dataset with the given columns: (field, caption) pairs, or
// fields captioned by their names.
grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name,
                           const QList<QPair<QString, QString>>& cols);
grid::GridWidget* gridOver(QWidget* parent, Dataset* ds, const QString& name, const QStringList& cols);

} // namespace production
} // namespace qir
