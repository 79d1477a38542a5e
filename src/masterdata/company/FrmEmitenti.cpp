/*
 * Lists persons for picking and refuses edits. A pick limited to commission agents swaps the
 * dataset's query in applyPickParams, and endPick puts the saved one back. setDoarComisionari
 * makes the same swap outside a pick, without saving the earlier query. Each time the window is
 * shown, the column widths are measured again from the rows then loaded.
 */
#include "masterdata/company/FrmEmitenti.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include <QFontMetrics>

namespace qir {

// Unlike the query in windowSpec, the two texts here have no order by, so the row order is left to
// the server after a swap.
const QString TfrmEmitenti::sqlToti = QStringLiteral("select * from emitent");
const QString TfrmEmitenti::sqlComisionari = QStringLiteral("select * from emitent where este_comisionar");

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmEmitenti"), QStringLiteral("Operatori"), QStringLiteral("Emitenti"),
                   QStringLiteral("emitent"), {QStringLiteral("emitent")});
    s.sql = QStringLiteral("select * from emitent order by emitent");
    s.columns = {{QStringLiteral("emitent"), QStringLiteral("Emitent"), 25},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 20},
                 {QStringLiteral("proc_comisionar"), QStringLiteral("%Comisionar")},
                 {QStringLiteral("banca_eu_default"), QStringLiteral("BancaEuDefault"), 20},
                 {QStringLiteral("cont_banca_eu_default"), QStringLiteral("ContBancaEuDefault"), 34},
                 {QStringLiteral("casa"), QStringLiteral("Casa"), 15},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("magazie_sursa_default"), QStringLiteral("MagazieSursaDefault"), 5},
                 {QStringLiteral("magazie_dest_default"), QStringLiteral("MagazieDestDefault"), 5},
                 {QStringLiteral("com_int"), QStringLiteral("ComInt"), 15},
                 {QStringLiteral("loc"), QStringLiteral("Loc"), 15},
                 {QStringLiteral("ci_nume"), QStringLiteral("CI Nume"), 20},
                 {QStringLiteral("ci_serie"), QStringLiteral("CI Serie"), 3},
                 {QStringLiteral("ci_nr"), QStringLiteral("CI Nr"), 10},
                 {QStringLiteral("ci_data_elib"), QStringLiteral("CI DataEliberarii")},
                 {QStringLiteral("ci_elib"), QStringLiteral("CI Eliberat"), 15},
                 {QStringLiteral("cnp"), QStringLiteral("CNP"), 13},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")},
                 {QStringLiteral("functie"), QStringLiteral("Functie"), 15},
                 {QStringLiteral("da_nu_generare_op"), QStringLiteral("da_nu_generare_op")}};
    s.readOnly = true;
    s.closing = ClosingCheck::None;
    s.filterRow = true;
    return s;
}

TfrmEmitenti::TfrmEmitenti(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {
    // a pick list only: no row enters edit state
    ds().beforeEdit += [](Dataset&) { throw UserError(QStringLiteral("Lista este doar pentru consultare!")); };
}

// The dataset is closed before its query changes and reopened only if it was open, so calling this
// on a list not yet shown reads nothing.
void TfrmEmitenti::setDoarComisionari(bool on) {
    const bool wasOpen = ds().isActive();
    ds().close();
    ds().setSql(on ? sqlComisionari : sqlToti);
    if (wasOpen) ds().open();
}

// Remembers the present query, which may be one set by setDoarComisionari, and leaves the dataset
// closed with the narrowed one. A pick without the flag changes nothing, and m_ownSql stays empty.
void TfrmEmitenti::applyPickParams(const PickParams& params) {
    if (!params.commissionAgentsOnly) return;
    m_ownSql = ds().sql();
    ds().close();
    ds().setSql(sqlComisionari);
}

// An empty m_ownSql means the pick did not narrow the list, so it stays open as it is. Resetting
// it at the end makes a second call harmless.
void TfrmEmitenti::endPick() {
    if (!m_ownSql) return;
    ds().close(); // the list reads its own query again when it is next shown
    ds().setSql(*m_ownSql);
    m_ownSql.reset();
}

// The base class goes first, because fitColumns measures the rows the dataset holds at that
// moment.
void TfrmEmitenti::FormShow() {
    TCodeListWindow::FormShow();
    fitColumns();
}

// Each column as wide as its title and the longest text it shows.
void TfrmEmitenti::fitColumns() {
    // Titles are measured in bold and cells in the normal font, each with 16 pixels added. With a
    // title of 60 and a longest text of 100, the width is max(76, 116) = 116; a text of 400 gives
    // 416, cut to 320.
    grid::GridView& g = grid();
    QFont bold = gridWidget().font();
    bold.setBold(true);
    const QFontMetrics fm(gridWidget().font()), fmTitle(bold);
    for (int c : g.visibleColumns()) {
        grid::GridColumn& col = g.column(c);
        int w = fmTitle.horizontalAdvance(col.caption) + 16;
        // A column without a matching dataset field gets a negative index and is sized by its
        // title alone.
        const int f = ds().fieldIndex(col.fieldName);
        if (f >= 0)
            for (int r = 0; r < g.rowCount(); ++r)
                w = std::max(w, fm.horizontalAdvance(ds().valueAt(g.datasetRow(r), f).asString()) + 16);
        col.width = std::min(w, 320);
    }
    // The widths were set directly on the columns, so the grid has to be told once they are all
    // known.
    emit g.columnsChanged();
}

QIR_REGISTER_WINDOW(TfrmEmitenti)

} // namespace qir
