/*
 * Binds one order's to-do rows to an editable grid through a single joined dataset. The
 * constructor sets up the dataset, its hooks and the grid, but the rows are loaded in showFor,
 * which stores the order's key, sets it as the query's parameter and reopens. That stored key,
 * m_comInt, is also what the two hooks put into new rows, so it has to match the order on screen.
 * The button of the operation column leads to pickOperatie, which writes the chosen code into the
 * same dataset.
 */
#include "masterdata/orders/FrmToDoListAgTurismRezervare.h"

#include "core/Session.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "app/families/CodeListWindow.h"
#include "masterdata/orders/FrmCom_int.h"
#include <QLabel>
#include <QVBoxLayout>

namespace qir {

// Both joins are outer, so an item still shows when its operation is not in the catalogue or its
// order is not found; scv or the order's columns are then null.
TfrmToDoListAgTurismRezervare::TfrmToDoListAgTurismRezervare(QWidget* parent)
    : Form(QStringLiteral("frmToDoListAgTurismRezervare"), parent),
      dsto_do_list_ag_turism_rezervare(
          roleConnection(ConnectionRole::PgConn),
          QStringLiteral(
              "select to_do_list_ag_turism_rezervare.*, to_do_list_tip_op_rezervare.scv, com_int.den_comanda, "
              "com_int.data_incep, com_int.data_sf from to_do_list_ag_turism_rezervare left outer join "
              "to_do_list_tip_op_rezervare on to_do_list_ag_turism_rezervare.operatie = "
              "to_do_list_tip_op_rezervare.operatie left outer join com_int on "
              "to_do_list_ag_turism_rezervare.com_int = com_int.com_int where to_do_list_ag_turism_rezervare.com_int "
              "= :com_int order by to_do_list_ag_turism_rezervare.com_int, to_do_list_tip_op_rezervare.scv")) {
    setWindowTitle(QStringLiteral("ToDoList AgTurismRezervare"));
    setCloseText(CloseText::ApasatiCommit);
    Dataset& d = dsto_do_list_ag_turism_rezervare;
    d.setParent(this);
    d.setObjectName(QStringLiteral("dsto_do_list_ag_turism_rezervare"));
    // The query reads three tables but edits go to this one alone, its rows identified by order
    // and operation together.
    d.setUpdateTable(QStringLiteral("to_do_list_ag_turism_rezervare"),
                     {QStringLiteral("com_int"), QStringLiteral("operatie")});
    // scv comes through the join on operatie, so after a change of operation only a re-read brings
    // the matching number.
    d.setRefreshAfterPost(true);
    // A new item belongs to the order the list was shown for.
    d.onNewRecord += [this](Dataset& ds) { ds.setValue(QStringLiteral("com_int"), m_comInt); };
    // Second check on the key, for a row that reaches the post with com_int still null. m_comInt
    // is itself null until showFor has been given an order; the post is then aborted after the
    // message.
    d.beforePost += [this](Dataset& ds) {
        if (ds.isNull(QStringLiteral("com_int"))) {
            if (m_comInt.isNull()) {
                dialogs().message(QStringLiteral("Alegeti intai o comanda in lista comenzilor."), MessageKind::Warning);
                throw AbortSilently();
            }
            ds.setValue(QStringLiteral("com_int"), m_comInt);
        }
    };

    auto* root = new QVBoxLayout(this);
    lblAgent = new QLabel(this);
    lblAgent->setObjectName(QStringLiteral("lblAgent"));
    root->addWidget(lblAgent);
    m_grid = orderGrid(this, QStringLiteral("gridToDoList"), d,
                       {{"com_int", "com_int", true, 100},
                        {"scv", "scv", true, 40},
                        {"operatie", "de rezolvat", false, 220},
                        {"data_limita_rezolvare", "data limita rezolvare", false, 110},
                        {"data_rezolvare", "rezolvat", false, 130},
                        {"agent_rezolvat", "cine a rezolvat", false, 120},
                        {"obs", "observatii", false, 200},
                        {"den_comanda", "rezervare", true, 200},
                        {"data_incep", "plecare", true, 90},
                        {"data_sf", "sosire", true, 90}});
    grid::GridView& g = m_grid->grid();
    // The query is limited to one order, so this column would show the same value in each row.
    g.column(QStringLiteral("com_int"))->visible = false;
    grid::GridColumn* op = g.column(QStringLiteral("operatie"));
    op->kind = grid::ColumnKind::Button;
    // pickOperatie takes no row argument and copies into the dataset, so the clicked row has to
    // get the focus first.
    op->onButton = [this](grid::GridView& gv, int row) {
        gv.setFocusedRow(row);
        pickOperatie();
    };
    emit g.columnsChanged();
    root->addWidget(m_grid, 1);
    watchDataset(&d, m_grid->view());
    resize(1100, 420);
}

grid::GridView& TfrmToDoListAgTurismRezervare::grid() { return m_grid->grid(); }

void TfrmToDoListAgTurismRezervare::showFor(const Value& comInt) {
    Dataset& d = dsto_do_list_ag_turism_rezervare;
    // Stands before m_comInt changes because beforePost reads that field: a row still being edited
    // belongs to the old order.
    requireBrowse(d, m_grid->view());
    d.close();
    m_comInt = comInt;
    d.setParam(QStringLiteral("com_int"), comInt);
    d.open();
    // These four come from the joined tables, not from the table that is updated.
    for (const char* f : {"scv", "den_comanda", "data_incep", "data_sf"})
        if (d.hasField(QString::fromLatin1(f))) d.setReadOnly(QString::fromLatin1(f));
    lblAgent->setText(QStringLiteral("Agent ") + profile().gEmitent);
    showForm();
}

// Returns false, with the row untouched, when the catalogue window is unavailable or nothing was
// picked. Only operatie is copied; scv follows with the refresh after the post.
bool TfrmToDoListAgTurismRezervare::pickOperatie() {
    if (!isAvailable(win::TfrmToDoListTipOpRezervare)) {
        dialogs().message(QStringLiteral("Catalogul operatiilor de rezervare nu este disponibil inca."));
        return false;
    }
    const std::optional<PickedRow> row = qir::pick({win::TfrmToDoListTipOpRezervare});
    if (!row) return false;
    copyPicked(*row, {{"operatie", "operatie"}}, dsto_do_list_ag_turism_rezervare);
    return true;
}

QIR_REGISTER_WINDOW(TfrmToDoListAgTurismRezervare)

} // namespace qir
