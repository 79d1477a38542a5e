/*
 * Supplies the common parts of a hand-built document search window: a date bar, a grid and a
 * document list sharing one Dataset owned by the window. The date box drives reading, and the
 * selected row drives the editor. A derived window must call addDateBar before using the date, and
 * addGrid before chooseOnDoubleClick.
 */
#include "app/families/DocListSearch.h"
#include "app/families/FromDateBar.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QTreeView>

namespace qir {

TDocListSearch::TDocListSearch(const QString& name, Connection& conn, const QString& sql, const QString& dataset,
                               DocSearchList::Editor editor)
    : Form(name), m_ds(new Dataset(&conn, sql, this)), m_list(*m_ds, std::move(editor)) {
    m_ds->setObjectName(dataset);
}

QHBoxLayout* TDocListSearch::addDateBar(QBoxLayout* root) {
    const FromDateBar bar = addFromDateBar(this, root, [this] { cauta(); });
    m_from = bar.from;
    return bar.layout;
}

grid::GridWidget* TDocListSearch::addGrid(const QString& name) {
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(name);
    m_grid->setDataset(m_ds, false);
    return m_grid;
}

void TDocListSearch::chooseOnDoubleClick() {
    // Without a tree view inside the grid nothing is connected, and double clicks then choose
    // nothing.
    if (auto* view = m_grid->findChild<QTreeView*>())
        connect(view, &QTreeView::doubleClicked, this, [this] { runGuarded([this] { chooseCurrent(); }); });
}

void TDocListSearch::setFrom(const QDate& d) { m_from->setDate(d); }
QDate TDocListSearch::from() const { return m_from->date(); }
void TDocListSearch::cauta() { m_list.read(m_from->date()); }

} // namespace qir
