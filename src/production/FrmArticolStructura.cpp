/*
 * Describes the article list as a CodeListSpec and adds to the general code list window a pick
 * that gives back the chosen row. The spec fixes the query, the columns and the two fields offered
 * for searching, and makes the list read-only. pickArticle puts an optional filter on the window's
 * dataset around the pick and takes it off again on both ways out.
 */
#include "production/FrmArticolStructura.h"
#include "app/WindowRegistry.h"

namespace qir {

static CodeListSpec articolSpec() {
    CodeListSpec s(QStringLiteral("frmArticolStructura"), QStringLiteral("Articole"), QStringLiteral("Articol"),
                   QString(), {QStringLiteral("articol")});
    s.sql = QStringLiteral("select articol, cod_art, um, grupa_articol, da_nu_produs_finit, da_nu_semifabricat, "
                           "discontinued from articol order by articol");
    s.columns = {{QStringLiteral("articol"), QStringLiteral("Articol"), 40},
                 {QStringLiteral("cod_art"), QStringLiteral("Cod art"), 12},
                 {QStringLiteral("um"), QStringLiteral("UM"), 5},
                 {QStringLiteral("grupa_articol"), QStringLiteral("Grupa"), 15},
                 {QStringLiteral("da_nu_produs_finit"), QStringLiteral("Produs finit")},
                 {QStringLiteral("da_nu_semifabricat"), QStringLiteral("Semifabricat")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.readOnly = true;
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("articol"), QStringLiteral("cod_art")};
    s.focus = ShowFocus::SearchBox;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmArticolStructura::TfrmArticolStructura(QWidget* parent) : TCodeListWindow(articolSpec(), parent) {}

std::optional<TfrmArticolStructura::Chosen> TfrmArticolStructura::pickArticle(bool finishedProductsOnly) {
    if (finishedProductsOnly) {
        ds().setFilter([](const Dataset& d, int row) {
            return d.sourceValue(row, d.fieldIndex(QStringLiteral("da_nu_produs_finit"))).asBool();
        });
    }
    std::optional<Chosen> out;
    try {
        // Ok on an empty list, which the filter can produce, counts as no choice. The values are
        // copied out before the filter is cleared, because clearing it could change the current
        // row.
        if (pick() && !ds().isEmpty())
            out = Chosen{value(QStringLiteral("articol")).asString(), value(QStringLiteral("um")).asString(),
                         value(QStringLiteral("cod_art")).asString()};
    } catch (...) {
        // pick() or a field read may throw; a filter left on would also narrow a later pick that
        // asked for the whole list.
        if (finishedProductsOnly) ds().clearFilter();
        throw;
    }
    if (finishedProductsOnly) ds().clearFilter();
    return out;
}

bool TfrmArticolStructura::isFinishedProductsFilterOn() const { return ds().isFiltered(); }

QIR_REGISTER_WINDOW(TfrmArticolStructura)

} // namespace qir
