/*
 * Lists the stock-discharge methods for editing, with the method itself as key, through a spec
 * handed to TCodeListWindow.
 */
#include "masterdata/codelists/FrmMetoda_Stoc.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specMetoda_Stoc() {
    CodeListSpec s(QStringLiteral("frmMetoda_Stoc"), QStringLiteral("Metoda stoc"), QStringLiteral("Metoda_Stoc"),
                   QStringLiteral("metoda_stoc"), {QStringLiteral("metoda_stoc")});
    // The row order is left to the database, as the query has no "order by".
    s.sql = QStringLiteral("select * from metoda_stoc");
    s.columns = {{QStringLiteral("metoda_stoc"), QStringLiteral("MetodaStoc"), 4},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Picks the closing check explicitly, because rows can be edited here.
    s.closing = ClosingCheck::TastatiCommit3;
    return s;
}

TfrmMetoda_Stoc::TfrmMetoda_Stoc(QWidget* parent) : TCodeListWindow(specMetoda_Stoc(), parent) {}

QIR_REGISTER_WINDOW(TfrmMetoda_Stoc)

} // namespace qir
