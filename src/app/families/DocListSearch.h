#pragma once
// A search window over one editor's documents built by hand (not a query
// window): the "from" date box with its magnifier, its own read-only list and
// grid; a double click shows the editor on the row. The window adds its
// columns, captions and buttons.
#include "app/families/DocSearchWindow.h"
#include "core/Window.h"
#include <QDate>
#include <QString>

class QBoxLayout;
class QDateEdit;
class QHBoxLayout;

namespace qir {
class Connection;
class Dataset;
namespace grid {
class GridWidget;
}

class TDocListSearch : public Form {
    Q_OBJECT
public:
    void setFrom(const QDate& d);
    QDate from() const;
    // The magnifier: the search's list and the editor's read from the date box.
    void cauta();
    grid::GridWidget& gridWidget() { return *m_grid; }
    // A double click: the editor shown on the selected document.
    void chooseCurrent() { m_list.choose(); }

protected:
    // The list (`dataset` its object name) reads `sql` on `conn`.
    TDocListSearch(const QString& name, Connection& conn, const QString& sql, const QString& dataset,
                   DocSearchList::Editor editor);
    // The date bar added to `root`; its row is returned for what the window adds.
    QHBoxLayout* addDateBar(QBoxLayout* root);
    // The grid (`name`) on the list, its columns added by the window.
    grid::GridWidget* addGrid(const QString& name);
    // Once the grid is laid out: a double click chooses the row.
    void chooseOnDoubleClick();

    QDateEdit* m_from = nullptr;
    grid::GridWidget* m_grid = nullptr;
    Dataset* m_ds = nullptr;
    DocSearchList m_list;
};

} // namespace qir
