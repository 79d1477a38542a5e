/*
 * Builds a read-only grid window from a name, a statement and a column list, and reads its rows
 * anew whenever it is shown. Parameters are only stored by the setters and reach the dataset in
 * FormShow, so they must be set before showing.
 */
#include "orders/OrderKeyGrid.h"
#include "app/families/WindowDataset.h"
#include "core/ConnectionRole.h"
#include "core/Dataset.h"
#include "core/DocumentKeyParams.h"
#include "core/grid/GridWidget.h"
#include <QLabel>
#include <QVBoxLayout>

namespace qir {

TOrderKeyGrid::TOrderKeyGrid(const QString& name, const QString& caption, const QString& sql, const Columns& columns)
    : Form(name) {
    setWindowTitle(caption);
    // Dropping the first three characters of the name gives the other names: "frmRest" yields the
    // dataset "dsRest" and the grid "Rest".
    m_ds = windowDataset(*this, QStringLiteral("ds") + name.mid(3), sql);
    m_root = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitlu"));
    m_root->addWidget(m_title);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(name.mid(3));
    m_grid->setDataset(m_ds, false);
    for (const auto& [f, cap] : columns) m_grid->grid().addColumn(QString::fromLatin1(f), QString::fromLatin1(cap));
    emit m_grid->grid().columnsChanged();
    m_grid->setReadOnly(true);
    m_root->addWidget(m_grid, 1);
    resize(800, 450);
}

void TOrderKeyGrid::setTitle(const QString& t) { m_title->setText(t); }
QString TOrderKeyGrid::title() const { return m_title->text(); }

void TOrderKeyGrid::setOrderKey(const DocumentKey& k) {
    // Parameters stored earlier are dropped, so the statement receives the order's key alone.
    m_params.clear();
    const Params key = keyParams(k, kProcDocKeyNames);
    for (const auto& [name, value] : key.items()) m_params.insert(name, value);
    setTitle(k.tipDoc + QStringLiteral(", nr.Doc ") + k.nrDoc + QStringLiteral(" din ") +
             k.dataDoc.toString(QStringLiteral("dd.MM.yyyy")));
}

void TOrderKeyGrid::FormShow() {
    BusyCursor busy;
    m_ds->close();
    // Values are set while the dataset is closed, so that the opening below runs with them.
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) m_ds->setParam(it.key(), it.value());
    m_ds->open();
}

void TOrderKeyGrid::FormClose() { m_ds->close(); }

} // namespace qir
