/*
 * Shows the gross weight of a document's lines in a read-only grid with a footer total. The
 * constructor builds the query and the grid, openOn stores which document to show, and FormShow
 * binds that key and runs the query, so openOn has to come before the window is shown.
 */
#include "integrations/courier/FrmGreutatePoz.h"
#include "app/door/WindowRegistry.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QLabel>
#include <QVBoxLayout>

namespace qir {

TfrmGreutatePoz::TfrmGreutatePoz(QWidget* parent) : Form(QStringLiteral("frmGreutatePoz"), parent) {
    setWindowTitle(QStringLiteral("Greutate Articole"));
    dsGreutate.setParent(this);
    dsGreutate.setObjectName(QStringLiteral("dsGreutate"));
    // Only lines whose article has da_nu_stocabil set are listed, so a line with no articol row
    // drops out too. A quantity of 3 at 2.5 each gives a total of 7.5.
    dsGreutate.setSql(QStringLiteral(
        "select scv, doc_poz.articol, cant, articol.greutate_bruta as greutate_bruta_unitara, cant * "
        "articol.greutate_bruta as greutate_bruta_totala from doc_poz left outer join articol on doc_poz.articol = "
        "articol.articol where data_doc = :pDataDoc and tip_doc = :pTipDoc and nr_doc = :pNrDoc and "
        "articol.da_nu_stocabil order by scv"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("GreutateArticole"), this));
    m_grid = new grid::GridWidget(this);
    m_grid->setDataset(&dsGreutate, false);
    m_grid->setReadOnly(true);
    m_grid->setIncSearch(true);
    m_grid->setFilterRowVisible(true);
    m_grid->setFooterVisible(true);
    grid::GridView& g = m_grid->grid();
    g.addColumn(QStringLiteral("scv"), QStringLiteral("Scv"));
    g.addColumn(QStringLiteral("articol"), QStringLiteral("Articol"));
    g.addColumn(QStringLiteral("cant"), QStringLiteral("Cantitate"));
    g.addColumn(QStringLiteral("greutate_bruta_unitara"), QStringLiteral("GreutateBruta"));
    g.addColumn(QStringLiteral("greutate_bruta_totala"), QStringLiteral("TotalGreutateBruta"));
    g.addFooterSummary(QStringLiteral("greutate_bruta_totala"), grid::SummaryKind::Sum, QStringLiteral(",0.00;-,0.00"));
    // Sent after the columns and the footer sum are in place, so listeners see the finished
    // layout.
    emit g.columnsChanged();
    root->addWidget(m_grid, 1);
    resize(640, 420);
}

// Stores the key only; the rows change at the next FormShow.
void TfrmGreutatePoz::openOn(const DocumentLineRef& ref) { doc = ref; }

void TfrmGreutatePoz::FormShow() {
    // Closed first so that each showing runs the query again with the current connection and
    // document key.
    dsGreutate.close();
    dsGreutate.setConnection(roleConnection(ConnectionRole::PgConn));
    dsGreutate.setParam(QStringLiteral("pDataDoc"), Value(doc.dataDoc));
    dsGreutate.setParam(QStringLiteral("pTipDoc"), Value(doc.tipDoc));
    dsGreutate.setParam(QStringLiteral("pNrDoc"), Value(doc.nrDoc));
    dsGreutate.open();
}

QIR_REGISTER_WINDOW(TfrmGreutatePoz)

} // namespace qir
