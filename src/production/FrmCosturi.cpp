/*
 * Builds the costing windows: ante-calculation, price sheet, and post-calculation per product and
 * per order. Each constructor creates the datasets, shows them in read-only grids and wires the
 * buttons through runGuarded to the window's methods. Those methods call CostingService on the
 * connection of one of the window's own datasets, so that computing and reading share a session.
 * The post-calculations write the chosen month to data_list before they read their datasets again.
 * The ante-calculation window also has the price sheet window compute the typed product and then
 * shows it.
 */
#include "production/FrmCosturi.h"
#include "app/services/LocalReport.h"
#include "production/WindowParts.h"
#include "production/CostingService.h"
#include "app/services/AppService.h"
#include "app/families/GridButtons.h"
#include "app/services/HelpSite.h"
#include "app/door/WindowRegistry.h"
#include "app/windows/FrmProcedures.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qir {

namespace {

using production::button;

grid::GridWidget* readOnlyGrid(QWidget* parent, Dataset* ds, const QString& name) {
    auto* g = new grid::GridWidget(parent);
    g->setObjectName(name);
    g->setDataset(ds, true);
    g->setReadOnly(true);
    // Only the moving buttons are offered, in keeping with a grid that cannot insert, delete or
    // post.
    g->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast);
    return g;
}

// A read-only grid in `column` (with `stretch`) and under it its bar: the
// export and open buttons and the label of the last exported file; the
// caller adds the rest of the bar.
struct ExportedGrid {
    grid::GridWidget* grid;
    QHBoxLayout* bar;
};
// The object names differ from window to window, so each caller passes its own set; they are
// converted to QString while the grid is built.
struct ExportedGridNames {
    const char *grid, *label, *exportButton, *openButton;
};
ExportedGrid exportedGrid(QWidget* owner, QVBoxLayout* column, Dataset* ds, const ExportedGridNames& names, int stretch,
                          const GridButtonCaptions& captions = {}) {
    auto* g = readOnlyGrid(owner, ds, QString::fromLatin1(names.grid));
    column->addWidget(g, stretch);
    auto* bar = new QHBoxLayout;
    const ExportButtons b = addExportButtons(owner, bar, g, QString::fromLatin1(names.label), captions);
    // The names are given here because addExportButtons takes one only for the label; its buttons
    // come back in the result.
    b.exportGrid->setObjectName(QString::fromLatin1(names.exportButton));
    b.open->setObjectName(QString::fromLatin1(names.openButton));
    column->addLayout(bar);
    return {g, bar};
}

QDateEdit* monthEdit(QWidget* parent) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QStringLiteral("DateTimePicker1"));
    // The day is hidden but still part of the date, so code that needs the month goes through
    // firstDay and lastDay and does not use the value as a boundary.
    d->setDisplayFormat(QStringLiteral("MM.yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The month bar of the post-calculations: "Luna de calcul", the month and
// "cauta" (btnCauta) running search; the window adds its own buttons after.
QHBoxLayout* monthBar(QWidget* parent, QDateEdit*& month, std::function<void()> search) {
    // The layout is created without a parent, so the caller must add it to one of its own. The
    // month editor is handed back through the reference, and the search runs only on a later
    // click, when that member is already set.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Luna de calcul"), parent));
    month = monthEdit(parent);
    top->addWidget(month);
    auto* b = button(parent, QStringLiteral("cauta"), QStringLiteral("btnCauta"));
    top->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, parent, [search = std::move(search)] { runGuarded(search); });
    return top;
}

QDate firstDay(const QDate& d) { return QDate(d.year(), d.month(), 1); }
// Going through the first day gives the right end for months of any length: 15.02.2024 becomes
// 01.02, then 01.03, then 29.02.2024. Adding a month straight to 31.01 would be cut to the end of
// February, and one day less would miss the end of January.
QDate lastDay(const QDate& d) { return firstDay(d).addMonths(1).addDays(-1); }

// The report period of the operator (data_list) set to the month of `d`.
void setPeriod(Connection& c, const QDate& d) { AppService::writeQueryPeriod(c, firstDay(d), lastDay(d)); }

// The month is not a parameter of the queries, so closing and opening is what makes them run again
// after the period was written.
void reopen(Dataset& ds) {
    ds.close();
    ds.open();
}

} // namespace

// ----------------------------------------------------------------- ante-calculation

TfrmAntecalculatie::TfrmAntecalculatie() : Form(QStringLiteral("frmAntecalculatie")) {
    setWindowTitle(QStringLiteral("Antecalculatie Pret"));
    Connection* c = roleConnection(ConnectionRole::PgConnGrid);
    // Lines of the same product, component, unit and prices are added up: 2 and 3 pieces at price
    // 10 show as one row of 5. The same component at another price stays on a row of its own, so
    // the price column remains true for the whole quantity.
    m_semi = new Dataset(c, QStringLiteral(R"(
select produs, articol_component, sum(cantitate) as cantitate, pret_aproviz as pret, pret_aproviz_tva as pret_tva, um,
       sum(cost) as cost, sum(cost_tva) as cost_tva
  from temp_cost_semifabricat
 group by produs, articol_component, pret_aproviz, pret_aproviz_tva, um
 order by produs, articol_component)"),
                         this);
    m_semi->setObjectName(QStringLiteral("dsAntecalculatie"));
    // stockable components at the function's cost; the others at their sale
    // price (1 without one); VAT and mass per row
    m_cost = new Dataset(c, QStringLiteral(R"(
select cost.root, cost.articol_component, cost.produs, cost.nivel, cost.cantitate, articol.um,
       articol.greutate_neta as masa_um, cost.cantitate * coalesce(articol.greutate_neta, 0) as masa,
       case when articol.da_nu_stocabil then cost.pret_aproviz else coalesce(articol.pret_vanz_lei, 1) end as pret,
       case when articol.da_nu_stocabil then cost.cost else cost.cantitate * coalesce(articol.pret_vanz_lei, 1) end as cost,
       round(case when articol.da_nu_stocabil then cost.pret_aproviz else coalesce(articol.pret_vanz_lei, 1) end
             * (1 + articol.proc_tva / 100), 4) as pret_tva,
       round(case when articol.da_nu_stocabil then cost.cost else cost.cantitate * coalesce(articol.pret_vanz_lei, 1) end
             * (1 + articol.proc_tva / 100), 4) as cost_tva
  from o_productie_cost_produs(:pprodus) as cost
  join articol on cost.articol_component = articol.articol)"),
                         this);
    // For an article that is not stockable, with quantity 3 and no sale price, the query gives
    // pret 1 and cost 3; with a sale price of 4 it gives 4 and 12. A null da_nu_stocabil takes the
    // same branch. A missing net mass counts as 0 in masa but stays null in masa_um, and a null
    // proc_tva leaves both VAT columns null.
    m_cost->setObjectName(QStringLiteral("dscost"));
    auto* root = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* semi = new QWidget(tabs);
    auto* sl = new QVBoxLayout(semi);
    auto* bCauta = button(semi, QStringLiteral("Cautare"), QStringLiteral("cxButton1"));
    sl->addWidget(bCauta, 0, Qt::AlignLeft);
    const ExportedGrid gSemi =
        exportedGrid(semi, sl, m_semi, {"gridAntecalculatie", "lblExportString", "Button1", "Button3"}, 1);
    addLayoutButton(semi, gSemi.bar, gSemi.grid, QStringLiteral("antec"))->setObjectName(QStringLiteral("Button4"));
    addPrintButton(semi, gSemi.bar, gSemi.grid, QStringLiteral("Antecalculatie semifabricate"))
        ->setObjectName(QStringLiteral("Button2"));
    tabs->addTab(semi, QStringLiteral("Semifabricate"));
    auto* tree = new QWidget(tabs);
    auto* tl = new QVBoxLayout(tree);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Produs"), tree));
    m_produs = new QLineEdit(tree);
    m_produs->setObjectName(QStringLiteral("edProdus"));
    row->addWidget(m_produs, 1);
    auto* bArbore = button(tree, QStringLiteral("AntecalculatieProdus"), QStringLiteral("btnArbore"));
    row->addWidget(bArbore);
    auto* bFisa = button(tree, QStringLiteral("Calculatie pret"), QStringLiteral("btnCalculatiePret"));
    row->addWidget(bFisa);
    tl->addLayout(row);
    // The returned grid and bar are not needed, since this tab has neither a layout nor a print
    // button.
    exportedGrid(tree, tl, m_cost, {"gridCost", "lblExportStringCost", "Button1", "Button3"}, 1);
    tabs->addTab(tree, QStringLiteral("Arbore cost produs"));
    root->addWidget(tabs);
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    connect(bArbore, &QPushButton::clicked, this,
            [this] { runGuarded([this] { arboreCost(m_produs->text().trimmed()); }); });
    connect(bFisa, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            TfrmCalculatiePret& f = form<TfrmCalculatiePret>();
            // Computing comes before showing: if it throws, runGuarded ends the action and the
            // sheet window is not brought up. When it succeeds, the dataset is already open and
            // FormShow only refreshes it.
            f.calculeaza(m_produs->text().trimmed());
            f.showForm();
        });
    });
    resize(1000, 600);
}

void TfrmAntecalculatie::cauta() {
    BusyCursor busy;
    // Closed first, so that after a failed computation the dataset stays closed instead of
    // offering costs of an earlier run.
    m_semi->close();
    // The function fills the session's temp_cost_semifabricat, so it must run on the very
    // connection m_semi reads from; on another one the query would not see the new rows.
    CostingService(*m_semi->connection()).computeSemiFinishedCosts();
    m_semi->open();
}

void TfrmAntecalculatie::arboreCost(const QString& produs) {
    BusyCursor busy;
    // The product may come from a caller and not from the edit, so it is written back; the field
    // then names the product whose tree is shown, also when the button passed a trimmed text.
    m_produs->setText(produs);
    m_cost->close();
    m_cost->setParam(QStringLiteral("pprodus"), Value(produs));
    try {
        m_cost->open();
    } catch (const DbError& e) {
        // A refusal of the cost function is shown here with its own text and the tree stays
        // closed. Exceptions of other types pass on to the caller.
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// ----------------------------------------------------------------- price sheet

TfrmCalculatiePret::TfrmCalculatiePret() : Form(QStringLiteral("frmCalculatiePret")) {
    setWindowTitle(QStringLiteral("Calculatie pret"));
    // aantecalc holds the lines of several sessions side by side, told apart by session_key. The
    // condition on qir_session_key() keeps to the lines of this session, so the sheet has to be
    // generated and read on the same connection.
    m_ds = new Dataset(roleConnection(ConnectionRole::PgConn), QStringLiteral(R"(
select produs, articol_calculatie, valoare_estimata, proc_profit, proc_adaos, scv, um,
       da_nu_stocabil as stocabil, da_nu_semifabricat as semifabricat, cant, pret_preliminat, loc
  from aantecalc
 where session_key = qir_session_key() and produs = :produs
 order by scv)"),
                       this);
    m_ds->setObjectName(QStringLiteral("dsAantecalc"));
    auto* root = new QVBoxLayout(this);
    auto* p = button(this, QStringLiteral("Print"), QStringLiteral("P"));
    p->setToolTip(QStringLiteral("Print calculatie pret"));
    // the report service's print, offered when the deployment has a report server
    m_serverPrint = button(this, QStringLiteral("Print server"), QStringLiteral("PServer"));
    m_serverPrint->setToolTip(QStringLiteral("Print calculatie pret prin serverul de rapoarte"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(p);
    bar->addWidget(m_serverPrint);
    bar->addStretch(1);
    root->addLayout(bar);
    root->addWidget(readOnlyGrid(this, m_ds, QStringLiteral("gridAantecalc")), 1);
    connect(p, &QPushButton::clicked, this, [this] { runGuarded([this] { print(); }); });
    connect(m_serverPrint, &QPushButton::clicked, this, [this] { runGuarded([this] { printServer(); }); });
    resize(900, 450);
}

void TfrmCalculatiePret::calculeaza(const QString& produs) {
    BusyCursor busy;
    // Kept for what happens after the computation: the parameter of the local print, the opening
    // in FormShow and the fallback in serverCondition.
    m_produs = produs;
    // Must come before the dataset is opened, since the lines it reads are the ones this call
    // writes for the product and the operator's emitent.
    CostingService(*m_ds->connection()).generatePriceSheet(produs, profile().gEmitent);
    m_ds->close();
    m_ds->setParam(QStringLiteral("produs"), Value(produs));
    m_ds->open();
}

void TfrmCalculatiePret::print() {
    // Without a computed sheet the button does nothing and gives no message.
    if (!m_ds->isActive() || m_ds->isEmpty()) return;
    BusyCursor busy;
    report::ReportData data;
    // The report gets the window's own dataset under this name, so it prints the lines on screen
    // and runs no query of its own for them. The product is passed beside them as a parameter.
    data.bind(QStringLiteral("RvDSCAantecalc"), m_ds).param(QStringLiteral("produs"), Value(m_produs));
    runLocalReport(QStringLiteral("Rv_CalculatiePret"), QStringLiteral("rProdCalculatieDePret"), data,
                   TfrmCalculatiePret::reportRunner(), this);
}

// An address made only of spaces counts as none.
bool TfrmCalculatiePret::serverConfigured() const { return !profile().gJasIp.trimmed().isEmpty(); }

// Each showing reads the sheet again (another window may have computed it).
void TfrmCalculatiePret::FormShow() {
    // Decided at each showing and not in the constructor, so a changed profile takes effect the
    // next time the window is shown.
    m_serverPrint->setVisible(serverConfigured());
    // An open sheet is refreshed and a closed one with a known product is opened. Before the first
    // calculeaza there is no product, and the dataset stays closed.
    if (m_ds->isActive())
        m_ds->refresh();
    else if (!m_produs.isEmpty())
        m_ds->open();
}

// The sheet of the current row's product through the report service (the
// product quoted as an SQL literal in the report's condition).
QString TfrmCalculatiePret::serverCondition() const {
    // The row on screen decides; the product last asked for stands in when the sheet is closed or
    // has no lines.
    QString produs = m_ds->isActive() && !m_ds->isEmpty() ? m_ds->asString(QStringLiteral("produs")) : m_produs;
    // A quote inside the name would end the SQL literal early, so it is doubled: O'ring gives
    // where produs = 'O''ring'. The doubling must come before the text is put between the outer
    // quotes.
    produs.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" where produs = '%1' ").arg(produs);
}

void TfrmCalculatiePret::printServer() {
    // The configuration is tested here too, because hiding the button does not stop a call made
    // from code.
    if (!serverConfigured() || !m_ds->isActive() || m_ds->isEmpty()) return;
    BusyCursor busy;
    const QString rpt = QStringLiteral("rProdCalculatieDePret");
    // The print reports a failure as text and an empty string means there is nothing to tell.
    const QString failure = ensureFrmProcedures(session()).printRaportDoiParam(QString(), serverCondition(), rpt, rpt,
                                                                               QStringLiteral("Open"), 1);
    if (!failure.isEmpty()) dialogs().message(failure, MessageKind::Error);
}

// ----------------------------------------------------------------- post-calculation per product

TfrmPostcalculatie::TfrmPostcalculatie() : Form(QStringLiteral("frmPostcalculatie")) {
    setWindowTitle(QStringLiteral("Calcul Pret pe Produs"));
    Connection* c = roleConnection(ConnectionRole::PgConn);
    m_prod = new Dataset(
        c, QStringLiteral("select * from view_prod_calc_pret_produs order by produs, articol_component"), this);
    m_prod->setObjectName(QStringLiteral("sdsProduse"));
    m_mat = new Dataset(c, QStringLiteral("select * from view_prod_calc_pret_produs_4 order by articol"), this);
    m_mat->setObjectName(QStringLiteral("sdsMateriale"));
    auto* root = new QVBoxLayout(this);
    auto* top = monthBar(this, m_month, [this] { cauta(); });
    auto* bUpd = button(this, QStringLiteral("Actualizare preturi pe Notele de Predare"), QStringLiteral("Button1"));
    top->addWidget(bUpd);
    top->addStretch(1);
    root->addLayout(top);
    // the operator and the work point the month is computed for
    m_operator = new QLabel(this);
    m_operator->setObjectName(QStringLiteral("Label2"));
    // Added after the stretch, so the label and the help button that follows stand at the right
    // end of the bar.
    top->addWidget(m_operator);
    auto* help = button(this, QStringLiteral("help"), QStringLiteral("labelQIRhelp"));
    top->addWidget(help);
    connect(help, &QPushButton::clicked, this,
            [] { runGuarded([] { openHelpUrl(helpPageUrl(QStringLiteral("frmProductiePostcalculatie"))); }); });
    // each grid with its export, open and layout (products "postcalculatie_p", materials "postcalculatie_a")
    const GridButtonCaptions captions{QStringLiteral("ExportGrid"), QStringLiteral("Deschide"),
                                      QStringLiteral("Salvare/Restaurare Mod Prezentare Grid")};
    // One entry per grid, built by the same loop so that both get an equal bar. The layout names
    // must stay distinct, or the two grids would share one saved layout. The last number is the
    // stretch: the products get twice the share of the height that the materials get.
    const struct {
        Dataset* ds;
        ExportedGridNames names;
        const char *layout, *layoutButton;
        int stretch;
    } grids[] = {
        {m_prod, {"gridProduse", "lblExportString", "Button2", "Button3"}, "postcalculatie_p", "Button4", 2},
        {m_mat, {"gridMateriale", "lblExportString2", "Button5", "Button6"}, "postcalculatie_a", "Button7", 1}};
    for (const auto& g : grids) {
        const ExportedGrid w = exportedGrid(this, root, g.ds, g.names, g.stretch, captions);
        addLayoutButton(this, w.bar, w.grid, QString::fromLatin1(g.layout), captions)
            ->setObjectName(QString::fromLatin1(g.layoutButton));
        w.bar->addStretch(1);
    }
    connect(bUpd, &QPushButton::clicked, this, [this] { runGuarded([this] { actualizarePreturi(); }); });
    resize(1000, 650);
}

void TfrmPostcalculatie::FormShow() {
    m_operator->setText(QStringLiteral(" %1 (%2) ").arg(profile().gEmitent, profile().gEuPunctLucru.asString()));
    // Each showing sets the month again, to the default period's start from the profile or, when
    // that is not valid, to today; a month chosen earlier is lost.
    m_month->setDate(profile().gDataIncepPerioadaImplicita.isValid() ? profile().gDataIncepPerioadaImplicita
                                                                     : QDate::currentDate());
}

QString TfrmPostcalculatie::operatorLabel() const { return m_operator->text(); }

void TfrmPostcalculatie::setMonth(const QDate& anyDay) { m_month->setDate(anyDay); }

void TfrmPostcalculatie::cauta() {
    BusyCursor busy;
    // The period has to be in data_list before the datasets run; in the other order they would
    // still be read for the month of the previous search.
    setPeriod(*m_prod->connection(), m_month->date());
    reopen(*m_prod);
    reopen(*m_mat);
}

void TfrmPostcalculatie::actualizarePreturi() {
    // The update needs a search first, because the month it works on is taken from the rows found.
    if (!m_prod->isActive()) {
        dialogs().message(QStringLiteral("Apasati mai intii pe butonul de cautare !"));
        return;
    }
    BusyCursor busy;
    // the month last searched
    const QDate d = m_prod->isEmpty() ? m_month->date() : m_prod->asDate(QStringLiteral("data_incep"));
    const Value n = CostingService(*m_prod->connection()).updateHandoverPrices(firstDay(d), lastDay(d));
    dialogs().message(QStringLiteral("S-au actualizat preturile la ") + n.asString() + QStringLiteral(" produse"));
}

// ----------------------------------------------------------------- costs per order

TfrmPostcalculatie_Comanda::TfrmPostcalculatie_Comanda() : Form(QStringLiteral("frmPostcalculatie_Comanda")) {
    setWindowTitle(QStringLiteral("Calcul Pret pe Comanda"));
    Connection* c = roleConnection(ConnectionRole::PgConn);
    // "is distinct from" leaves out account 711 but keeps rows whose conts is null; a plain <>
    // would drop those as well. Costs without an order are left out, as they would have no notes
    // to show below.
    m_cost = new Dataset(c, QStringLiteral(R"(
select com_int, sum(cheltuieli_lei) as cheltuieli
  from view_postc_rulaj_det
 where conts is distinct from '711' and chelt_ven = 'Cheltuieli' and com_int is not null
 group by com_int
 order by com_int)"),
                         this);
    m_cost->setObjectName(QStringLiteral("dsPostcalcul"));
    // The order of a line is its own com_int or, when that is null, the one of its document; a
    // line's own order wins over a different one on the header. The left join keeps lines without
    // a header row. data_list is joined without a condition of its own, so it must give a single
    // row: with two overlapping periods a line would appear twice.
    m_np = new Dataset(c, QStringLiteral(R"(
select doc_poz.articol as produs, doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.cant,
       doc_poz.pret, doc_poz.proc_dealer_init as pondere, coalesce(doc_poz.com_int, doc.com_int) as com_int
  from doc_poz
  left join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc,
       data_list
 where doc_poz.tip_doc = 'NP' and doc_poz.data_doc between data_list.data_incep and data_list.data_sf
   and coalesce(doc_poz.com_int, doc.com_int) = :com_int
 order by doc_poz.data_doc, doc_poz.nr_doc, doc_poz.scv)"),
                       this);
    m_np->setObjectName(QStringLiteral("dspoz_NP"));
    // The current order above supplies :com_int, so the lower grid follows the row selected in the
    // upper one.
    m_np->setMaster(m_cost, {{QStringLiteral("com_int"), QStringLiteral("com_int")}});
    auto* root = new QVBoxLayout(this);
    auto* top = monthBar(this, m_month, [this] { cauta(); });
    auto* bCalc = button(this, QStringLiteral("Calcul Pret pe NP"), QStringLiteral("Button1"));
    auto* bRev = button(this, QStringLiteral("Revenire la Pret initial"), QStringLiteral("Button2"));
    top->addWidget(bCalc);
    top->addWidget(bRev);
    top->addStretch(1);
    root->addLayout(top);
    root->addWidget(readOnlyGrid(this, m_cost, QStringLiteral("gridPostcalcul")), 1);
    root->addWidget(readOnlyGrid(this, m_np, QStringLiteral("gridPozNP")), 2);
    connect(bCalc, &QPushButton::clicked, this, [this] { runGuarded([this] { calculPretPeNP(); }); });
    connect(bRev, &QPushButton::clicked, this, [this] { runGuarded([this] { revenireLaPretInitial(); }); });
    resize(900, 650);
}

void TfrmPostcalculatie_Comanda::FormShow() {
    // Starts from another profile date than the per-product window, gDataCOContabilitate, again
    // with today as the fallback.
    m_month->setDate(profile().gDataCOContabilitate.isValid() ? profile().gDataCOContabilitate : QDate::currentDate());
}

void TfrmPostcalculatie_Comanda::setMonth(const QDate& anyDay) { m_month->setDate(anyDay); }

void TfrmPostcalculatie_Comanda::cauta() {
    BusyCursor busy;
    setPeriod(*m_cost->connection(), m_month->date());
    reopen(*m_cost);
    // The lines depend on the period as well as on the order, so they are read again even when the
    // same order is current after the search.
    if (m_np->isActive()) m_np->refresh();
}

void TfrmPostcalculatie_Comanda::run(bool fromOrderCosts) {
    BusyCursor busy;
    CostingService svc(*m_cost->connection());
    // The month is taken from the editor at the time of the click and no earlier search is
    // required. It can therefore differ from the month the grids show.
    const QDate from = firstDay(m_month->date()), to = lastDay(m_month->date());
    const Value n = fromOrderCosts ? svc.pricesFromOrderCosts(from, to) : svc.initialPricesBack(from, to);
    dialogs().message(QStringLiteral("S-au actualizat ") + n.asString() + QStringLiteral(" pozitii de NP"));
    // The prices just written are part of these rows, so an open grid has to be read again to show
    // them; the current order stays the same.
    if (m_np->isActive()) m_np->refresh();
}

void TfrmPostcalculatie_Comanda::calculPretPeNP() { run(true); }
void TfrmPostcalculatie_Comanda::revenireLaPretInitial() { run(false); }

QIR_REGISTER_WINDOW(TfrmAntecalculatie)
QIR_REGISTER_WINDOW(TfrmCalculatiePret)
QIR_REGISTER_WINDOW(TfrmPostcalculatie)
QIR_REGISTER_WINDOW(TfrmPostcalculatie_Comanda)

} // namespace qir
