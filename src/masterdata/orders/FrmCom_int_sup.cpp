/*
 * Fills a read-only, two-column order list from server searches alone: the spec opens it with no
 * rows, and cauta() hands the columns and the accounting close date to the shared search box,
 * which sets the statement and reopens the dataset.
 */
#include "masterdata/orders/FrmCom_int_sup.h"

#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "masterdata/orders/FrmCom_int.h"
#include <QHBoxLayout>
#include <QLineEdit>

namespace qir {

namespace {
// The same two columns as in the spec's statement, so the grid still finds its fields after a
// search has replaced the SQL.
const QString kColumns = QStringLiteral("com_int, den_comanda");

CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmCom_int_sup"), QStringLiteral("Comanda interna superioara"),
                   QStringLiteral("Com_int"), QStringLiteral("com_int"), {QStringLiteral("com_int")});
    s.sql = QStringLiteral("select com_int, den_comanda from com_int where false");
    s.columns = {{"com_int", "ComInt", 25}, {"den_comanda", "DenumireComanda", 40}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}
} // namespace

TfrmCom_int_sup::TfrmCom_int_sup(QWidget* parent)
    : TComIntSearchWindow(windowSpec(), {QStringLiteral("com_int"), QStringLiteral("den_comanda")}, parent) {
    // read-only list that keeps its filter
    gridWidget().setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast |
                                     grid::NavRefresh);
}

void TfrmCom_int_sup::cauta() {
    // The grid's own filter goes off first; one left from the previous result could hide rows that
    // the new search finds.
    grid().filter().setActive(false);
    grid().applyFilter();
    m_search->run(ds(), kColumns, profile().gDataCOContabilitate);
}

QIR_REGISTER_WINDOW(TfrmCom_int_sup)

} // namespace qir
