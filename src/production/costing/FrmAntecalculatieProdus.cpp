#include "production/costing/FrmAntecalculatieProdus.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"

namespace qir {

namespace {

// Every leaf of the product's structure priced from the stock of one
// warehouse: the latest entry's price (the highest price among the lots
// entered on the latest entry date of the article in that warehouse), the
// highest price of its lots there and the average price of the warehouse;
// 0 without stock. An operation takes its sale price as all three.
QueryWindowSpec antecalculSpec() {
    QueryWindowSpec s(QStringLiteral("frmAntecalculatieProdus"), QStringLiteral("Antecalculatie"),
                      QStringLiteral("antecalcul"));
    s.role = ConnectionRole::PgConn;
    s.sql = QStringLiteral(R"(
select leaf.articol_component, leaf.produs, leaf.nivel, leaf.cantitate, pr.pret_recent, pr.pret_max, pr.pret_mediu,
       leaf.cantitate * pr.pret_recent as val_recent, leaf.cantitate * pr.pret_max as val_max,
       leaf.cantitate * pr.pret_mediu as val_mediu
  from o_productie_gettree_leaf_all(:produs, 1, 1) as leaf
  left join articol as art on art.articol = leaf.articol_component
  left join (select articol, max(pret) as pret from view_stoc_curent_map
              where (articol, data_doc_initial) in (select articol, max(data_doc_initial) from view_stoc_curent_map
                                                     where magazie_sursa = :magazie group by articol)
              group by articol) as stoc_recent on stoc_recent.articol = leaf.articol_component
  left join (select articol, max(pret) as pret from view_stoc_curent_map where magazie_sursa = :magazie
              group by articol) as stoc_max on stoc_max.articol = leaf.articol_component
  left join (select articol, pret from view_stoc_curent_ma where magazie_sursa = :magazie) as stoc_mediu
         on stoc_mediu.articol = leaf.articol_component
  cross join lateral (
    select case when art.da_nu_operatie then art.pret_vanz_lei::numeric(18,6)
                else coalesce(stoc_recent.pret, 0)::numeric(18,6) end as pret_recent,
           case when art.da_nu_operatie then art.pret_vanz_lei::numeric(18,6)
                else coalesce(stoc_max.pret, 0)::numeric(18,6) end as pret_max,
           case when art.da_nu_operatie then art.pret_vanz_lei::numeric(18,6)
                else coalesce(stoc_mediu.pret, 0)::numeric(18,6) end as pret_mediu) as pr)");
    s.params = {QStringLiteral("produs"), QStringLiteral("magazie")};
    s.columns = {{QStringLiteral("articol_component")},
                 {QStringLiteral("produs"), QStringLiteral("superior")},
                 {QStringLiteral("nivel")},
                 {QStringLiteral("cantitate")},
                 {QStringLiteral("pret_recent")},
                 {QStringLiteral("val_recent")},
                 {QStringLiteral("pret_max")},
                 {QStringLiteral("val_max")},
                 {QStringLiteral("pret_mediu")},
                 {QStringLiteral("val_mediu")}};
    s.exportOpen = true;
    s.closeOnHide = true;
    s.afterLoad = [](TQueryWindow& w) {
        grid::GridView& g = w.grid();
        if (!g.footerSummaries().isEmpty()) return;
        for (const char* f : {"val_recent", "val_max", "val_mediu"})
            g.addFooterSummary(QString::fromLatin1(f), grid::SummaryKind::Sum, QStringLiteral(",0.00"));
    };
    return s;
}

// The cost tree of one product: a stockable component at the function's
// purchase price and cost, any other at its sale price (1 without one) times
// its quantity; VAT-inclusive price and cost from the article's VAT; the mass
// is the quantity times the net weight (0 without one).
QueryWindowSpec costTreeSpec() {
    QueryWindowSpec s(QStringLiteral("frmProductie_AntecalculatieProdus"), QStringLiteral("Antecalculatie produs"),
                      QStringLiteral("cost"));
    s.role = ConnectionRole::PgConnGrid;
    s.sql = QStringLiteral(R"(
select cost.root, cost.articol_component, cost.produs, cost.nivel, cost.cantitate, articol.um,
       articol.greutate_neta, cost.cantitate * coalesce(articol.greutate_neta, 0) as masa,
       case when articol.da_nu_stocabil then cost.pret_aproviz else coalesce(articol.pret_vanz_lei, 1) end
         as pret_aproviz,
       case when articol.da_nu_stocabil then cost.cost else cost.cantitate * coalesce(articol.pret_vanz_lei, 1) end
         as cost,
       round(case when articol.da_nu_stocabil then cost.pret_aproviz else coalesce(articol.pret_vanz_lei, 1) end
             * (1 + coalesce(articol.proc_tva, 0) / 100), 4) as pret_aproviz_tva,
       case when articol.da_nu_stocabil then cost.cost else cost.cantitate * coalesce(articol.pret_vanz_lei, 1) end
         * (1 + coalesce(articol.proc_tva, 0) / 100) as cost_tva
  from o_productie_cost_produs(:pprodus) as cost
  join articol on cost.articol_component = articol.articol)");
    s.params = {QStringLiteral("pprodus")};
    s.columns = {{QStringLiteral("root")},
                 {QStringLiteral("articol_component")},
                 {QStringLiteral("produs")},
                 {QStringLiteral("nivel")},
                 {QStringLiteral("cantitate")},
                 {QStringLiteral("um")},
                 {QStringLiteral("greutate_neta"), QStringLiteral("masa_um"), true},
                 {QStringLiteral("masa")},
                 {QStringLiteral("pret_aproviz"), QStringLiteral("pret")},
                 {QStringLiteral("cost")},
                 {QStringLiteral("pret_aproviz_tva"), QStringLiteral("pret_tva")},
                 {QStringLiteral("cost_tva")}};
    s.exportOpen = true;
    return s;
}

} // namespace

// ----------------------------------------------------------------- by warehouse

TfrmAntecalculatieProdus::TfrmAntecalculatieProdus(QWidget* parent) : TQueryWindow(antecalculSpec(), parent) {}

int TfrmAntecalculatieProdus::showFor(const QString& produs, const QString& magazie) {
    m_produs = produs;
    m_magazie = magazie;
    setParam(QStringLiteral("produs"), Value(produs));
    setParam(QStringLiteral("magazie"), Value(magazie));
    setWindowTitle(QStringLiteral("Antecalculatie %1 - magazia %2").arg(produs, magazie));
    return showModal();
}

void TfrmAntecalculatieProdus::FormClose() {
    TQueryWindow::FormClose();
    ds().close();
}

// ----------------------------------------------------------------- cost tree

TfrmProductie_AntecalculatieProdus::TfrmProductie_AntecalculatieProdus(QWidget* parent)
    : TQueryWindow(costTreeSpec(), parent) {}

void TfrmProductie_AntecalculatieProdus::showFor(const QString& produs) {
    m_produs = produs;
    setParam(QStringLiteral("pprodus"), Value(produs));
    setWindowTitle(QStringLiteral("AntecalculatieProdus %1").arg(produs));
    if (isVisible())
        FormShow();
    else
        showForm();
}

// Read again at every showing; a refusal of the cost function is told in a
// message box and leaves the grid empty.
void TfrmProductie_AntecalculatieProdus::FormShow() {
    ds().close();
    try {
        TQueryWindow::FormShow();
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

QIR_REGISTER_WINDOW(TfrmAntecalculatieProdus)
QIR_REGISTER_WINDOW(TfrmProductie_AntecalculatieProdus)

} // namespace qir
