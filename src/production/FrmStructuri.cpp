/*
 * Edits product structures: a list of products and, below it, the component rows of the current
 * one, held as a master and a detail dataset linked by the product name. The constructor puts the
 * defaults, the checks and the re-reading on the datasets before the grids open them; after that
 * the pickers, the filter and the buttons work on the current product. Showing the window reads
 * both lists again and then refills the combos, and closing it closes both datasets. The buttons
 * walk the structure into a tree, copy a structure from another product or open the costing
 * windows. A separate query window lists the rows of all structures, grouped by product.
 */
#include "production/FrmStructuri.h"
#include <cstring>
#include "production/StructureService.h"
#include "production/FrmCosturi.h"
#include "production/costing/FrmAntecalculatieProdus.h"
#include "app/services/HelpSite.h"
#include "app/door/NotAvailable.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "app/door/WindowContracts.h"
#include "app/families/FormGrid.h"
#include "ui_FrmStructuri.h"
#include <QDateTime>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qir {

// The left join keeps a product that has no matching article; its cod_art is then null.
const QString TfrmStructuri::sqlProdus = QStringLiteral(
    "select produs.*, articol.cod_art from  produs left join articol on produs.produs=articol.articol order by produs");
// The rows belong to one product, bound as :produs by the master link and again by refreshLists,
// and come in scv order.
const QString TfrmStructuri::sqlStructura =
    QStringLiteral("select structura.*,articol.cod_art as cod_component from structura left join articol on "
                   "structura.articol_component=articol.articol where produs = :produs order by scv");

namespace {

// The host must not have a layout yet, since one is installed on it here. The grid is a child of
// the host and is deleted with it.
grid::GridWidget* gridIn(QWidget* host, const QString& name) {
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    auto* g = new grid::GridWidget(host);
    g->setObjectName(name);
    l->addWidget(g);
    return g;
}

// Only switches columns to hidden or read-only and never back, so it suits a freshly attached
// grid. A name that matches no column has no effect.
void setupColumns(grid::GridView& g, const QStringList& hidden, const QStringList& readOnly) {
    for (int i = 0; i < g.columnCount(); ++i) {
        grid::GridColumn& c = g.column(i);
        if (hidden.contains(c.fieldName)) c.visible = false;
        if (readOnly.contains(c.fieldName)) c.readOnly = true;
    }
}

} // namespace

TfrmStructuri::TfrmStructuri(QWidget* parent)
    : Form(QStringLiteral("frmProductieStructuri"), parent), m_ui(std::make_unique<Ui::FrmStructuri>()) {
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Structuri constructive"));
    setCloseText(CloseText::TastatiComit);

    // Both datasets share the session's connection and are children of the window, which deletes
    // them.
    Connection* conn = &session().pgConn;
    dsProdus = new Dataset(conn, sqlProdus, this);
    dsProdus->setObjectName(QStringLiteral("dsProdus"));
    // The select joins two tables, so the table to write and its key are named explicitly.
    dsProdus->setUpdateTable(QStringLiteral("produs"), {QStringLiteral("produs")});
    dsStructura = new Dataset(conn, sqlStructura, this);
    dsStructura->setObjectName(QStringLiteral("dsStructura"));
    dsStructura->setUpdateTable(QStringLiteral("structura"), {QStringLiteral("structura_id")});
    dsStructura->setMaster(dsProdus, {{QStringLiteral("produs"), QStringLiteral("produs")}}, false);
    // cod_art comes from the joined article and the other two are filled in by onNewRecord, so
    // none of them is for the operator to type.
    for (const char* f : {"cod_art", "emitent", "data_timp_crt"})
        setFieldReadOnly(*dsProdus, QString::fromLatin1(f), true);
    for (const char* f : {"cod_component", "emitent", "structura_id"})
        setFieldReadOnly(*dsStructura, QString::fromLatin1(f), true);

    // The creation time is taken from this computer's clock.
    dsProdus->onNewRecord += [this](Dataset& d) {
        d.setValueQuiet(QStringLiteral("emitent"), Value(profile().gEmitent));
        d.setValueQuiet(QStringLiteral("data_timp_crt"), Value(QDateTime::currentDateTime()));
    };
    // A product's name is its key: the structure hangs on it and follows a
    // rename. On a product already written the name is not typed over; a
    // name picked for it is a rename, asked about before it is written.
    dsProdus->beforePost += [](Dataset& d) {
        // A new product has no earlier name, so only an edit of an existing row can be a rename.
        if (d.state() != DsState::Edit) return;
        const Value vechi = d.oldValue(QStringLiteral("produs"));
        const Value nou = d.value(QStringLiteral("produs"));
        if (vechi == nou) return;
        // Answering no puts back only the name and lets the post go on: with "A" changed to "B"
        // and a new unit, the row is written as "A" with the new unit.
        if (!dialogs().question(
                QStringLiteral("Redenumiti produsul \"%1\" in \"%2\"? Structura lui trece la noul nume.")
                    .arg(vechi.asString(), nou.asString())))
            d.setValueQuiet(QStringLiteral("produs"), vechi);
    };
    // Both lists are read again in full after an insert or an update, so
    // that the database's stamps and joined codes show at once.
    dsProdus->afterPost += [this](Dataset& d) { refreshLists(d.asString(QStringLiteral("produs"))); };
    // The row takes its product from the current master row. With three components present the
    // count already includes the new one, so scv becomes 4.
    dsStructura->onNewRecord += [this](Dataset& d) {
        d.setValueQuiet(QStringLiteral("emitent"), Value(profile().gEmitent));
        d.setValueQuiet(QStringLiteral("produs"), dsProdus->value(QStringLiteral("produs")));
        // the new row is already counted
        d.setValueQuiet(QStringLiteral("scv"), Value(d.recordCount()));
    };
    // Covers a component row begun while the product had no name yet. If the product has been
    // saved since, its name is filled in here; with no product, or one still being inserted, the
    // exception stops the post, because the row would have nothing to belong to.
    dsStructura->beforePost += [this](Dataset& d) {
        if (d.state() == DsState::Insert && d.isNull(QStringLiteral("produs"))) {
            if (dsProdus->isEmpty() || dsProdus->state() == DsState::Insert)
                throw UserError(QStringLiteral("Salvati mai intai produsul."));
            d.setValueQuiet(QStringLiteral("produs"), dsProdus->value(QStringLiteral("produs")));
        }
    };
    dsStructura->afterPost += [](Dataset& d) { d.refresh(); };

    // The dataset hooks are set before this call, which opens both datasets, and watchDataset
    // comes after it because it needs the grid created here.
    buildGrids();
    watchDataset(dsProdus, gridProdus);

    // The item's data is the field name that applyFilter filters on, while the text is only what
    // the operator sees.
    m_ui->ComboBox2->addItem(QStringLiteral("Produs"), QStringLiteral("produs"));
    connect(m_ui->Edit1, &QLineEdit::textChanged, this,
            [this](const QString& t) { runGuarded([&] { applyFilter(t); }); });
    connect(m_ui->Button1, &QPushButton::clicked, this, [this] { runGuarded([this] { verificareArbore(); }); });
    connect(m_ui->TreeView2, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { runGuarded([&] { treeClicked(it); }); });
    connect(m_ui->Button2, &QPushButton::clicked, this,
            [] { runGuarded([] { form<TfrmAnalizaStructura>().showModal(); }); });
    connect(m_ui->Button3, &QPushButton::clicked, this, [this] { runGuarded([this] { copiazaStructura(); }); });
    connect(m_ui->Button4, &QPushButton::clicked, this, [this] { runGuarded([this] { antecalculatie(); }); });
    connect(m_ui->Button5, &QPushButton::clicked, this, [this] { runGuarded([this] { arboreCost(); }); });
    // Opened by its key and not by its type as the costing windows are, so openOther can answer
    // with a message when no such window is found.
    connect(m_ui->Button6, &QPushButton::clicked, this,
            [this] { runGuarded([this] { openOther(win::TfrmImport_StructuraProdus); }); });
    // the price sheet of the current product, computed before it shows
    connect(m_ui->cxButton1, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (!dsProdus->isActive() || dsProdus->isEmpty()) return;
            auto& sheet = form<TfrmCalculatiePret>();
            sheet.calculeaza(dsProdus->asString(QStringLiteral("produs")));
            sheet.showForm();
        });
    });
    connect(m_ui->labelQIRhelp, &QLabel::linkActivated, this,
            [] { openHelpUrl(helpPageUrl(QStringLiteral("frmProductieStructuri"))); });
    // Both signals are needed: moving to another row changes the position, and reading the rows
    // again changes the total. They are connected after buildGrids, so the first reading there
    // does not reach the counter.
    connect(dsProdus, &Dataset::currentChanged, this, [this] { updateCounter(); });
    connect(dsProdus, &Dataset::rowsReset, this, [this] { updateCounter(); });
}

// Defined here because std::unique_ptr needs the complete Ui class to delete it, and
// ui_FrmStructuri.h is included in this file.
TfrmStructuri::~TfrmStructuri() = default;

// Goes in a fixed order: open the datasets, attach the grids so that columns exist, adjust the
// columns, add the pickers, then announce the changes and fit the widths. The pick methods rely on
// the two picker sets created here.
void TfrmStructuri::buildGrids() {
    gridProdus = gridIn(m_ui->hostProdus, QStringLiteral("gridProdus"));
    gridStructura = gridIn(m_ui->hostStructura, QStringLiteral("gridStructura"));
    // The columns come from the fields, so the lists are read once here.
    dsProdus->open();
    // Opened after the products, since its :produs comes from the current product.
    dsStructura->open();
    gridProdus->setDataset(dsProdus, true);
    gridStructura->setDataset(dsStructura, true);
    grid::GridView& gp = gridProdus->grid();
    // The first list names the columns to hide, the second those to show but not let the operator
    // edit.
    setupColumns(gp, {QStringLiteral("data_ordin_modif"), QStringLiteral("nr_ord_modif"), QStringLiteral("revizie")},
                 {QStringLiteral("cod_art"), QStringLiteral("emitent"), QStringLiteral("data_timp_crt")});
    if (grid::GridColumn* c = gp.column(QStringLiteral("data_timp_crt"))) c->caption = QStringLiteral("Data adaugare");
    // Typing a name is possible only in the new row; on an existing product a changed name comes
    // from the picker and meets the rename question in beforePost.
    if (grid::GridColumn* c = gp.column(QStringLiteral("produs"))) c->newRowOnly = true;
    gridProdus->setNewRowColumn(QStringLiteral("produs"));
    gridStructura->setNewRowColumn(QStringLiteral("articol_component"));
    grid::GridView& gs = gridStructura->grid();
    setupColumns(gs, {QStringLiteral("structura_id"), QStringLiteral("produs")},
                 {QStringLiteral("cod_component"), QStringLiteral("emitent")});

    // the product (a finished product) and the component (any article) with
    // the article's unit; a unit, a place
    auto article = [](const QString& field, ArticleChoice choice) {
        FormGridPicker p;
        p.field = field;
        // The choice is captured by value because the request runs long after this helper has
        // returned.
        p.request = [choice](FormGrid&) { return PickRequest{win::TfrmArticol, {.articles = choice}}; };
        // The article's unit is copied along with its name, so picking another article also
        // replaces the unit in the row.
        p.copy = {{QStringLiteral("articol"), field}, {"um", "um"}};
        return p;
    };
    // The field names given here are the ones pickProdus, pickProdusUm and pickProdusLoc pass to
    // run, so the two must be changed together.
    m_produsPickers = new FormGridButtons(
        {this, gridProdus, dsProdus},
        {article(QStringLiteral("produs"), ArticleChoice::FinishedProducts),
         listPicker<FormGrid>(DocPart::None, QStringLiteral("um"), win::TfrmUm, {{"um", "um"}}),
         listPicker<FormGrid>(DocPart::None, QStringLiteral("loc"), win::TfrmLoc, {{"loc", "loc"}})});
    m_structuraPickers =
        new FormGridButtons({this, gridStructura, dsStructura},
                            {article(QStringLiteral("articol_component"), ArticleChoice::Any),
                             listPicker<FormGrid>(DocPart::None, QStringLiteral("um"), win::TfrmUm, {{"um", "um"}})});
    // article names are long: their columns show a whole name
    for (auto [g, name] :
         {std::pair{&gp, QStringLiteral("produs")}, std::pair{&gs, QStringLiteral("articol_component")}})
        if (grid::GridColumn* c = g->column(name)) c->width = qMax(c->width, 280);
    // The column properties were set directly on the objects, so the views are told once, after
    // the last change and before the widths are fitted.
    emit gp.columnsChanged();
    emit gs.columnsChanged();
    gridProdus->fitColumnsToContents({}, 420);
    gridStructura->fitColumnsToContents({}, 420);
}

// recNo counts from zero, so the first of five products shows as "Inreg. 1 din 5".
void TfrmStructuri::updateCounter() {
    m_ui->Label1->setText(QStringLiteral("Inreg. %1 din %2").arg(dsProdus->recNo() + 1).arg(dsProdus->recordCount()));
}

// Reads the products again, returns to the named one and then reads its structure. An empty name
// skips the search, and a closed dataset is opened instead of refreshed.
void TfrmStructuri::refreshLists(const QString& produs) {
    if (dsProdus->isActive())
        dsProdus->refresh();
    else
        dsProdus->open();
    if (!produs.isEmpty()) dsProdus->locate(QStringLiteral("produs"), Value(produs));
    // Taken from the row the list actually stands on and not from the argument, so the structure
    // matches the product shown even if the name was not found.
    dsStructura->setParam(QStringLiteral("produs"), dsProdus->value(QStringLiteral("produs")));
    if (dsStructura->isActive())
        dsStructura->refresh();
    else
        dsStructura->open();
}

// ComboBox1 offers the source product for copiazaStructura and cbmag the warehouse for
// antecalculatie. The product names come from the rows already loaded in dsProdus, so the list
// must be read before this runs.
void TfrmStructuri::fillCombos() {
    m_ui->ComboBox1->clear();
    for (int i = 0; i < dsProdus->recordCount(); ++i)
        m_ui->ComboBox1->addItem(dsProdus->valueAt(i, QStringLiteral("produs")).asString());
    if (m_ui->ComboBox1->count() > 0) m_ui->ComboBox1->setCurrentIndex(0);
    m_ui->cbmag->clear();
    m_ui->cbmag->addItems(StructureService(*dsProdus->connection()).warehouses());
}

void TfrmStructuri::FormShow() {
    // An edit in progress in either list skips the reading, which would otherwise replace the rows
    // under it. The current product's name is passed along so that the list comes back to it.
    if (!dsProdus->isEditing() && !dsStructura->isEditing()) refreshLists(dsProdus->asString(QStringLiteral("produs")));
    fillCombos();
}

void TfrmStructuri::FormClose() {
    // A component row still being edited is dropped, not written, and the detail is closed before
    // its master.
    if (dsStructura->isEditing()) dsStructura->cancel();
    dsStructura->close();
    dsProdus->close();
}

// ---------------------------------------------------------------- the walk

void TfrmStructuri::verificareArbore() {
    BusyCursor busy;
    QTreeWidget* tree = m_ui->TreeView2;
    // The earlier tree and result are emptied before the check for a product, so an empty list
    // does not leave another product's tree on screen.
    tree->clear();
    m_walk = {};
    if (!dsProdus->isActive() || dsProdus->isEmpty()) return;
    const QString p = dsProdus->asString(QStringLiteral("produs"));
    // The structure is loaded first and then walked in memory, with the current product as the
    // root.
    m_walk = production::walkStructure(p, production::loadStructure(*dsProdus->connection(), p));
    fillTree(tree, m_walk);
    // The issues are reported one by one after the tree is filled, so the operator already has the
    // result in view. A loop is shown as information, any other kind as a warning.
    for (const production::WalkIssue& i : m_walk.issues)
        dialogs().message(i.message(),
                          i.kind == production::WalkIssueKind::Loop ? MessageKind::Information : MessageKind::Warning);
}

void TfrmStructuri::fillTree(QTreeWidget* tree, const production::WalkResult& walk) {
    tree->clear();
    // An empty walk has no first item to select further down.
    if (walk.nodes.isEmpty()) return;
    // children are built detached and attached in one call per parent
    std::vector<QTreeWidgetItem*> items(walk.nodes.size(), nullptr);
    QList<QTreeWidgetItem*> top;
    // Relies on a parent standing before its children in the list, since its item must already
    // exist. Nodes A (parent -1), B (0), C (0) and D (1) give A at the top, B and C under A, and D
    // under B.
    for (int i = 0; i < walk.nodes.size(); ++i) {
        const production::TreeNode& n = walk.nodes[i];
        items[i] = new QTreeWidgetItem(QStringList{n.article});
        if (n.parent < 0)
            top << items[i];
        else
            items[n.parent]->addChild(items[i]);
    }
    // The tree takes ownership of the top items, and each of them owns its children, so nothing is
    // deleted here.
    tree->addTopLevelItems(top);
    tree->setCurrentItem(items[0]);
    tree->expandAll();
}

void TfrmStructuri::treeClicked(QTreeWidgetItem* item) {
    if (!item || !dsProdus->isActive()) return;
    // Comes before the move, because locate leaves the current product row.
    requireBrowse(*dsProdus, gridProdus);
    // The node's text is an article name looked up among the product names; a component that is
    // not itself a product has no row to go to.
    dsProdus->locate(QStringLiteral("produs"), Value(item->text(0)), true);
}

// ---------------------------------------------------------------- copy and costing

void TfrmStructuri::copiazaStructura() {
    requireBrowse(*dsProdus, gridProdus);
    BusyCursor busy;
    // Kept before the copy because refreshLists reads the products again and needs the name to
    // return to. The current product is the destination, and the one chosen in ComboBox1 is the
    // source.
    const QString destinatie = dsProdus->asString(QStringLiteral("produs"));
    StructureService(*dsProdus->connection())
        .copyProduct(m_ui->ComboBox1->currentText(), destinatie, profile().gEmitent);
    refreshLists(destinatie);
    keepInterfaceAlive();
}

void TfrmStructuri::antecalculatie() {
    // This costing is done for a product and a warehouse, so a blank choice stops it with a
    // message before the product is looked at.
    if (m_ui->cbmag->currentText().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Alegeti mai intai o magazie!"));
        return;
    }
    if (!dsProdus->isActive() || dsProdus->isEmpty()) return;
    BusyCursor busy;
    form<TfrmAntecalculatieProdus>().showFor(dsProdus->asString(QStringLiteral("produs")),
                                             m_ui->cbmag->currentText().trimmed());
}

// The other costing window needs only the product, so no warehouse is asked for here.
void TfrmStructuri::arboreCost() {
    if (!dsProdus->isActive() || dsProdus->isEmpty()) return;
    form<TfrmProductie_AntecalculatieProdus>().showFor(dsProdus->asString(QStringLiteral("produs")));
}

void TfrmStructuri::openOther(AnyWindowKey window) {
    Form* f = findWindow(window);
    if (!f) {
        // The class name is the fallback; for the windows that have a button here, the message
        // uses the button's own text, so the operator reads the caption just clicked.
        QString caption = window.className();
        // The names are compared by content, since equal C strings need not share one address.
        if (std::strcmp(window.name, win::TfrmProductie_AntecalculatieProdus.name) == 0)
            caption = m_ui->Button5->text();
        else if (std::strcmp(window.name, win::TfrmImport_StructuraProdus.name) == 0)
            caption = m_ui->Button6->text();
        else if (std::strcmp(window.name, win::TfrmCalculatiePret.name) == 0)
            caption = m_ui->cxButton1->text();
        dialogs().message(notAvailableText(caption));
        return;
    }
    f->showForm();
}

// ---------------------------------------------------------------- pickers

bool TfrmStructuri::pickProdus() { return m_produsPickers->run(QStringLiteral("produs")); }

bool TfrmStructuri::pickProdusUm() { return m_produsPickers->run(QStringLiteral("um")); }

bool TfrmStructuri::pickProdusLoc() { return m_produsPickers->run(QStringLiteral("loc")); }

bool TfrmStructuri::pickComponent() { return m_structuraPickers->run(QStringLiteral("articol_component")); }

// Both picker sets have a "um" field; this one fills the component's unit, while pickProdusUm
// fills the product's.
bool TfrmStructuri::pickComponentUm() { return m_structuraPickers->run(QStringLiteral("um")); }

// ---------------------------------------------------------------- filter

void TfrmStructuri::applyFilter(const QString& text) {
    // Filters the product grid without running the query again. The previous condition is cleared
    // first, so each keystroke replaces the filter instead of adding to it.
    grid::GridView& g = gridProdus->grid();
    grid::GridFilter& f = g.filter();
    f.clear();
    const QString t = text.trimmed();
    // Matches from the start of the field: "ab" becomes "ab%", and blank text becomes "%" alone.
    const QString pattern = t.isEmpty() ? QStringLiteral("%") : t + QLatin1Char('%');
    m_filterId = f.add(m_ui->ComboBox2->currentData().toString(), grid::FilterOp::Like, Value(pattern), pattern);
    g.applyFilter();
}

// ---------------------------------------------------------------- flat list

static QueryWindowSpec analizaSpec() {
    QueryWindowSpec s(QStringLiteral("frmAnalizaStructura"), QStringLiteral("Analiza structura"),
                      QStringLiteral("Analiza"));
    // Unlike sqlStructura, this has no :produs parameter and so reads the rows of every product.
    // Ordering by produs first keeps each group's rows together, with scv giving the order inside
    // it.
    s.sql = QStringLiteral("select structura.*,articol.cod_art as cod_component from structura left join articol "
                           "on structura.articol_component=articol.articol order by produs,scv");
    // The columns are named one by one, in display order; structura_id is read by the query but
    // not listed among them.
    for (const char* f : {"produs", "articol_component", "cod_component", "cant", "um", "scv", "emitent"}) {
        QueryColumn c;
        c.field = QString::fromLatin1(f);
        s.columns.push_back(c);
    }
    s.groupBy = {QStringLiteral("produs")};
    s.exportOpen = true;
    s.print = true;
    s.layoutKey = QStringLiteral("rest_inc_pl_curent");
    return s;
}

TfrmAnalizaStructura::TfrmAnalizaStructura(QWidget* parent) : TQueryWindow(analizaSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmStructuri)
QIR_REGISTER_WINDOW(TfrmAnalizaStructura)

} // namespace qir
