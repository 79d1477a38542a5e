/*
 * Shows the exchange rates of a single currency, chosen through a query parameter, in a read-only
 * code-list window. One static entry sets the currency and brings the window up; the other lets
 * code that has just stored new rates refresh a window that is already there.
 */
#include "masterdata/accounts/FrmCurs.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridView.h"

namespace qir {

static CodeListSpec cursSpec() {
    CodeListSpec s(QStringLiteral("frmCurs"), QStringLiteral("Curs"), QStringLiteral("Curs"), QStringLiteral("curs"),
                   {QStringLiteral("data_curs"), QStringLiteral("moneda")});
    // `:moneda` is filled in by `arataCurs`, which has to set it before the list is read.
    s.sql = QStringLiteral("select * from curs where moneda = :moneda order by data_curs desc");
    s.columns = {{QStringLiteral("data_curs"), QStringLiteral("DataCurs")},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("curs_bnr"), QStringLiteral("CursBNR")},
                 {QStringLiteral("curs_contabil"), QStringLiteral("CursContabil")},
                 {QStringLiteral("curs_vinzare"), QStringLiteral("CursVinzare")}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
    s.focus = ShowFocus::SearchBox;
    s.filterRow = true;
    return s;
}

TfrmCurs::TfrmCurs(QWidget* parent) : TCodeListWindow(cursSpec(), parent) {
    grid().setSort(QStringLiteral("data_curs"), grid::SortDir::Asc);
}

void TfrmCurs::arataCurs(const Value& moneda) {
    TfrmCurs& c = form<TfrmCurs>();
    c.ds().setParam(QStringLiteral("moneda"), moneda);
    // already on screen: it does not show again, so it reads the new currency now
    if (c.isVisible() && c.ds().isActive()) c.ds().refresh();
    c.showForm();
}

// Looks the window up with `existingForm` and accepts null, so storing rates while no rates window
// exists does nothing here. A list that is not active is left alone as well.
void TfrmCurs::reciteste() {
    TfrmCurs* c = existingForm<TfrmCurs>();
    if (c && c->ds().isActive() && !c->ds().isEditing()) c->ds().refresh();
}

QIR_REGISTER_WINDOW(TfrmCurs)

} // namespace qir
