/*
 * Shows the forecast stock for an order and, in a second window, the current stock of a warehouse,
 * from which a row can be picked. Both are TOrderKeyGrid windows over a query: setOrder() gives
 * the first an order key, while pickRow() gives the second a warehouse and a language. When the
 * picking window closes, done() stores the current row in m_chosen, and pickRow() returns it.
 */
#include "orders/stock/FrmStocComanda.h"
#include "app/door/WindowRegistry.h"
#include "app/families/GridButtons.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridWidget.h"
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmStocPrevizionat)
QIR_REGISTER_WINDOW(TfrmStoc_curent_ma)

namespace {
// The database function works out every figure of the forecast, so the window only names the
// columns and gives them headings.
const QString kForecast = QStringLiteral("select * from o_stoc_previzionat(:pdata_doc, :ptip_doc, :pnr_doc)");
// the stock of the warehouse and of the warehouses under it, with the
// article's name in the operator's language
const QString kCurrentStock = QStringLiteral(R"(
select v.articol, l.articol_lang, a.cod_art, v.pret, v.cant_sold, v.magazie_sursa, a.um,
       a.conta_cump as conta, a.conts_cump as conts, a.conts_cump, a.conta_cump, a.conts_venit, a.conta_venit, a.conts_chelt, a.conta_chelt,
       a.proc_tva, a.cod_ean, a.cod_bare, a.pret_amanunt, a.isbn_carte, a.grupa_articol, a.locatie_linie,
       0::numeric as rabat, a.gr_chelt_ven_postc, a.cod_la_producator, a.categorie
  from view_stoc_curent_ma v
  join articol a on a.articol = v.articol
  left join articol_lang l on l.articol = v.articol and l.lang = :pLang
 where v.magazie_sursa in (select o_stoc_magazii(:magazie))
 order by v.articol, v.magazie_sursa)");
QIR_SQL_STATEMENT("orders", "frmStocPrevizionat/dsStocPrevizionat", kForecast, "o_stoc_previzionat")
QIR_SQL_STATEMENT("orders", "frmStoc_curent_ma/dsview_stoc_curent_ma", kCurrentStock)
} // namespace

// The headings number the columns and state two formulas by those numbers. With 50 in stock (8),
// 30 due from suppliers (10) and 60 owed on other orders (9), column 6 is 50+30-60 = 20; with 25
// still to deliver (4), column 7 is 25-20 = 5. Renumbering a heading means rewriting the formulas
// that mention it.
TfrmStocPrevizionat::TfrmStocPrevizionat()
    : TOrderKeyGrid(QStringLiteral("frmStocPrevizionat"), QStringLiteral("Stoc previzionat"), kForecast,
                    {{"scv_min", "scv 1"},
                     {"articol", "articol 2"},
                     {"comandat", "comandat 3"},
                     {"rest_de_livrat", "rest   de  livrat 4"},
                     {"posibil_de_livrat", "posibil de livrat 5"},
                     {"stoc_la_data_livrarii", "stoc la data livrarii 6=(8+10-9)"},
                     {"lipsa_la_data_livrarii", "lipsa la data livrarii 7=(4-6)"},
                     {"stoc_crt", "stoc curent 8"},
                     {"alte_comenzi", "rest de livrat pe alte comenzi client 9"},
                     {"comenzi_furnizori", "rest de intrat de pe comenzi furnizor 10"},
                     {"cod_ean", "cod_ean"},
                     {"magazie_sursa", "magazie"}}) {
    auto* bar = new QHBoxLayout;
    addExportButtons(this, bar, &gridWidget(), QStringLiteral("lblExport"));
    GridButtonCaptions caps;
    caps.layout = QStringLiteral("Salvare/Restaurare Mod Prezentare Grid");
    addLayoutButton(this, bar, &gridWidget(), QStringLiteral("StocPrevizionat"), caps);
    addPrintButton(this, bar, &gridWidget(), QStringLiteral("frmStocPrevizionat"));
    bar->addStretch();
    root()->addLayout(bar);
}

void TfrmStocPrevizionat::setOrder(const DocumentKey& k) { setOrderKey(k); }

// The query returns more fields than the grid shows, such as pret and the account columns. The
// translation is a left join, so an article with no name in the operator's language is still
// listed, with articol_lang empty.
TfrmStoc_curent_ma::TfrmStoc_curent_ma()
    : TOrderKeyGrid(QStringLiteral("frmStoc_curent_ma"), QStringLiteral("Stoc curent pe magazie"), kCurrentStock,
                    {{"articol", "Articol"},
                     {"articol_lang", "ArticolLang"},
                     {"cod_art", "CodArt"},
                     {"cant_sold", "Stoc"},
                     {"magazie_sursa", "Magazie"},
                     {"um", "UM"},
                     {"proc_tva", "%TVA"},
                     {"cod_ean", "CodEan"},
                     {"cod_bare", "CodBare"},
                     {"grupa_articol", "GrupaArticol"},
                     {"cod_la_producator", "CodLaProducator"},
                     {"categorie", "ObsDistributie"}}) {
    // the price stays hidden: the price-visibility flag is never set here
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // Goes through done() so that the current row is recorded before the window closes.
    connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    root()->addWidget(ok, 0, Qt::AlignRight);
}

std::optional<PickedRow> TfrmStoc_curent_ma::pickRow(const PickParams& params) {
    m_chosen.reset();
    // The names must match :magazie and :pLang in kCurrentStock. They are set before the window is
    // shown, in place of the order key that the other window uses.
    setParams({{QStringLiteral("magazie"), Value(params.magazie)}, {QStringLiteral("pLang"), Value(params.lang)}});
    setTitle(QStringLiteral("Magazia ") + params.magazie);
    // An accepted window can still give no row: with an empty list m_chosen stays unset, so the
    // caller gets nothing, just as on a cancel.
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return m_chosen;
}

void TfrmStoc_curent_ma::done(int r) {
    // Reset first, so that closing without accepting leaves no row behind. The current row is then
    // taken before the base class finishes closing the window.
    m_chosen.reset();
    if (r == QDialog::Accepted && dataset().isActive() && !dataset().isEmpty()) m_chosen = PickedRow::of(dataset());
    TOrderKeyGrid::done(r);
}

} // namespace qir
