/*
 * The common parts of a card list window are built here, one method for each part, and the derived
 * window calls them from top to bottom: rows, bar, grid, its own columns, finishGrid(), then "Ok".
 * The grid pointer is null until addGrid() has run, so grid() and finishGrid() must not be called
 * earlier.
 */
#include "masterdata/cards/CardList.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

grid::GridView& TMasterListWindow::grid() { return m_grid->grid(); }

TMasterListWindow::Rows TMasterListWindow::addRows() {
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    root->addLayout(top);
    return {root, top};
}

QHBoxLayout* TMasterListWindow::addBar(QVBoxLayout* root) {
    auto* bar = new QHBoxLayout;
    root->addLayout(bar);
    return bar;
}

QPushButton* TMasterListWindow::addBarButton(QBoxLayout* bar, const QString& text, const QString& objectName,
                                             const std::function<void()>& fn) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(objectName);
    // Qt makes push buttons in a dialog auto-default, so without this Enter could press a bar
    // button.
    b->setAutoDefault(false);
    // The function is copied into the connection, so whatever it captures must live as long as the
    // button.
    connect(b, &QPushButton::clicked, this, [fn] { runGuarded(fn); });
    bar->addWidget(b);
    return b;
}

grid::GridView& TMasterListWindow::addGrid(QVBoxLayout* root, Dataset* rows, const QString& objectName) {
    m_grid = new grid::GridWidget(this);
    // the grid's layouts are saved and restored under this name
    m_grid->setObjectName(objectName);
    // The grid alone gets a stretch factor and so takes the spare height.
    root->addWidget(m_grid, 1);
    m_grid->setDataset(rows, false);
    return m_grid->grid();
}

void TMasterListWindow::finishGrid() {
    grid::GridView& g = m_grid->grid();
    // Announces the columns that the window added after addGrid(), before the list's options are
    // set.
    emit g.columnsChanged();
    m_grid->setReadOnly(true);
    m_grid->setFilterRowVisible(true);
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavRefresh);
    g.filter().setCaseInsensitive(true);
}

QPushButton* TMasterListWindow::addOk(QVBoxLayout* root, bool isDefault) {
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    if (isDefault)
        ok->setDefault(true);
    else
        ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
    bottom->addWidget(ok);
    root->addLayout(bottom);
    return ok;
}

} // namespace qir
