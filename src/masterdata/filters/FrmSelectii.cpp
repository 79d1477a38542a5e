/*
 * Lets the operator tick rows of a list and returns the ticked codes to the caller. `chooseTicked`
 * is the way in: it stores the request, fills a temporary table through TickListService, shows the
 * window modally and reads the ticks back before the table is dropped. Ticks travel through the
 * database and not through the grid, so staging, dataset and reading back must share one
 * connection. The search box only filters the grid, while the multiple selection changes the
 * staged rows. The windows at the end differ only in the spec they pass in.
 */
#include "masterdata/filters/FrmSelectii.h"
#include "masterdata/filters/TickListService.h"

#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Params.h"
#include <algorithm>
#include "core/grid/GridFilter.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

TTickListWindow::TTickListWindow(TickListSpec spec, QWidget* parent)
    : Form(spec.name, parent), m_spec(std::move(spec)) {
    setWindowTitle(m_spec.caption);
    m_ds.setObjectName(QStringLiteral("ds") + m_spec.table);
    // The dataset is a member, so it is destroyed, and leaves its parent's child list, before the
    // base class deletes its children; the parent link causes no second delete.
    m_ds.setParent(this);
    m_ds.setRefreshAfterPost(false);
    auto* root = new QVBoxLayout(this);
    if (!m_spec.searchFields.isEmpty() || m_spec.multiSelect) {
        auto* top = new QHBoxLayout;
        root->addLayout(top);
        // A single field without a caption needs no drop-down: partners get the bare box, while
        // commission agents, with one field and one caption, get a drop-down of one item. Items
        // stand in the order of `searchFields`, because applySearch uses the index to find the
        // field.
        if (m_spec.searchFields.size() > 1 || !m_spec.searchCaptions.isEmpty()) {
            m_searchCombo = new QComboBox(this);
            m_searchCombo->setObjectName(QStringLiteral("cbCauta"));
            m_searchCombo->addItems(m_spec.searchCaptions.isEmpty() ? m_spec.searchFields : m_spec.searchCaptions);
            // Connected after the items are added, as filling the empty drop-down moves its index
            // to 0 and would fire the signal.
            connect(m_searchCombo, &QComboBox::currentIndexChanged, this, [this] { applySearch(); });
            top->addWidget(m_searchCombo);
        }
        m_searchEdit = new QLineEdit(this);
        m_searchEdit->setObjectName(QStringLiteral("Edit1"));
        connect(m_searchEdit, &QLineEdit::textChanged, this, [this] { runGuarded([this] { applySearch(); }); });
        top->addWidget(m_searchEdit, 1);
        if (m_spec.multiSelect) {
            auto* multi = new QPushButton(QStringLiteral("Selectie multipla"), this);
            multi->setObjectName(QStringLiteral("btnSelectieMultipla"));
            multi->setAutoDefault(false);
            connect(multi, &QPushButton::clicked, this, [this] { runGuarded([this] { selectieMultipla(); }); });
            top->addWidget(multi);
        }
    }
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavPost);
    m_grid->grid().filter().setCaseInsensitive(true);
    root->addWidget(m_grid, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    auto* ok = new QPushButton(QStringLiteral("Accepta"), this);
    ok->setObjectName(QStringLiteral("btnAccepta"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { accepta(); }); });
    bar->addWidget(ok);
    root->addLayout(bar);
    resize(620, 480);
}

// A temporary table exists only for the connection that made it, so everything that names the
// table goes through this one.
Connection& TTickListWindow::conn() const { return *roleConnection(m_spec.role); }

void TTickListWindow::dropTable() {
    m_ds.close();
    TickListService(conn()).drop(m_spec.table);
}

void TTickListWindow::stage() {
    // the rows offered: the list's own, narrowed by the request (the
    // caller's condition reads the columns of the list's source table)
    QString select = m_spec.select(m_request);
    // The brackets keep an `or` inside the condition from escaping the list's own `where`. For
    // articles, a condition `a or b` gives `where not discontinued and (a or b)`; article groups
    // have no `where` and get `where (a or b)`.
    if (!m_request.condition.trimmed().isEmpty())
        select +=
            (select.contains(QLatin1String(" where ")) ? QStringLiteral(" and (%1)") : QStringLiteral(" where (%1)"))
                .arg(m_request.condition);
    m_ds.close();
    TickListService(conn()).stage(m_spec.table, select, m_request.groups, m_spec.groupColumn);
    m_ds.setConnection(&conn());
    // The table name is unquoted here and quoted in the service, so it must be plain lower case
    // for both to mean one table. Setting the statement again also undoes the ticked-only one left
    // by a multiple selection.
    m_ds.setSql(QStringLiteral("select * from pg_temp.%1 order by %2")
                    .arg(m_spec.table, m_spec.order.isEmpty() ? m_spec.key : m_spec.order));
    // Saved ticks go to the staged copy, found by the key; the list's source table is not written.
    m_ds.setUpdateTable(QStringLiteral("pg_temp.") + m_spec.table, {m_spec.key});
    m_ds.open();
    // The columns are built for the first choice only; a later one in the same window reuses them,
    // as the spec does not change.
    if (!m_grid->grid().columnCount()) {
        m_grid->setDataset(&m_ds, false);
        grid::GridView& g = m_grid->grid();
        grid::GridColumn& tick = g.addColumn(QStringLiteral("da_nu_listare"), QStringLiteral("Selectat"));
        tick.kind = grid::ColumnKind::Check;
        tick.width = 60;
        for (const auto& [field, caption] : m_spec.columns) {
            grid::GridColumn& c = g.addColumn(field, caption);
            c.readOnly = true;
            c.width = 200;
        }
        emit g.columnsChanged();
    }
    m_searchCondition = 0;
    applySearch();
}

void TTickListWindow::applySearch() {
    if (!m_searchEdit || !m_ds.isActive()) return;
    const int i = m_searchCombo ? std::max(0, m_searchCombo->currentIndex()) : 0;
    const QString field = m_spec.searchFields.value(i, m_spec.key);
    grid::GridView& g = m_grid->grid();
    grid::GridFilter& f = g.filter();
    if (m_searchCondition) f.remove(m_searchCondition);
    // A prefix search: `ab` becomes `ab%`, and an empty box gives `%`.
    const QString pattern = m_searchEdit->text().trimmed() + QLatin1Char('%');
    m_searchCondition = f.add(field, grid::FilterOp::Like, Value(pattern), pattern);
    g.applyFilter();
}

void TTickListWindow::FormShow() {
    if (m_searchEdit) m_searchEdit->setFocus();
}

// Returns nullopt when the window is closed without accepting; accepting with nothing ticked
// returns a choice with empty lists, so the caller can tell the two apart.
std::optional<TickChoice> TTickListWindow::chooseTicked(const TickRequest& request) {
    m_request = request;
    m_onlyTicked = false;
    if (m_searchEdit) {
        const QSignalBlocker block(m_searchEdit);
        m_searchEdit->clear();
    }
    // Declared before stage() so that the table is dropped also when staging throws. The
    // destructor swallows errors, because an exception leaving it would end the program.
    struct Drop {
        TTickListWindow* w;
        ~Drop() {
            try {
                w->dropTable();
            } catch (...) {
                // a connection lost while the list was open: its temporary table went with it
            }
        }
    } drop{this};
    stage();
    if (showModal() != QDialog::Accepted) return std::nullopt;
    // Reads the table and not the grid, so ticks on rows hidden by the search count too. The
    // result is complete before `drop` removes the table.
    return TickListService(conn()).ticked(m_spec.table, m_spec.key, m_spec.nameColumn);
}

void TTickListWindow::accepta() {
    // If the post throws, `done` is not reached and the list stays open.
    if (m_ds.isEditing()) m_ds.post(); // the last tick counts
    done(QDialog::Accepted);
}

void TTickListWindow::selectieMultipla() {
    // A pending tick is saved before the dataset is closed and the rows are changed behind it.
    if (m_ds.isEditing()) m_ds.post();
    const QString text = m_searchEdit ? m_searchEdit->text() : QString();
    // the operator's text is a value, never SQL; its LIKE wildcards stay wildcards
    TickListService(conn()).tickStartingWith(m_spec.table, m_spec.key, text);
    m_onlyTicked = true;
    m_ds.close();
    // Rows ticked by hand earlier stay ticked, but the search text is applied again below, so
    // those that do not match it are hidden; they are still handed back on "Accepta".
    m_ds.setSql(QStringLiteral("select * from pg_temp.%1 where da_nu_listare order by %2")
                    .arg(m_spec.table, m_spec.order.isEmpty() ? m_spec.key : m_spec.order));
    m_ds.open();
    applySearch();
}

// ---------------------------------------------------------------- the lists

namespace {

using S = QString;

// A list whose rows do not depend on the request.
std::function<QString(const TickRequest&)> rowsOf(const char* select) {
    return [sql = S(select)](const TickRequest&) { return sql; };
}

// One row per list, in the order of TickListKind.
enum class TickListKind { GrupePartener, Partener, Loc, GrupeArticol, Articol, Comisionar };

// Built on the first call and kept until the program ends, so the reference stays valid; each
// window copies its row. The kind is a plain index without a range check, so a new kind needs its
// row at the same position.
const TickListSpec& tickListSpec(TickListKind kind) {
    static const TickListSpec lists[] = {
        {.name = S("frmGrupe_partener_select"),
         .caption = S("Selectie grupe parteneri"),
         .role = ConnectionRole::PgConn,
         .table = S("temp_grupe_partener_listare"),
         .key = S("gr_partener"),
         .nameColumn = S("grupa_partener"),
         .order = S("grupa_partener, gr_partener"),
         .select =
             [](const TickRequest& r) {
                 // Both sources must yield `gr_partener` and `grupa_partener`, since the key, name
                 // and order refer to them. For reporting partners the code and the name are the
                 // same text.
                 return r.reportingPartners
                            ? S("select distinct partener_nou::text as gr_partener, partener_nou::text as "
                                "grupa_partener from partener_conversie")
                            : S("select gr_partener, gr_partener_den::text as grupa_partener from gr_partener");
             },
         .columns = {{S("gr_partener"), S("GrupaPartener")}, {S("grupa_partener"), S("Denumire")}}},
        {.name = S("frmPartener_select"),
         .caption = S("Selectie parteneri"),
         .table = S("temp_partener_listare"),
         .key = S("partener"),
         .groupColumn = S("gr_partener"),
         .select = rowsOf("select partener, gr_partener, cod_cci, localit from partener where not discontinued"),
         .columns = {{S("partener"), S("Partener")},
                     {S("gr_partener"), S("GrupaPartener")},
                     {S("cod_cci"), S("CodCCI")},
                     {S("localit"), S("Localitate")}},
         .searchFields = {S("partener")},
         .multiSelect = true},
        {.name = S("frmLoc_select"),
         .caption = S("Selectie locuri"),
         .table = S("temp_loc_listare"),
         .key = S("loc"),
         .select = rowsOf("select loc::varchar(50) as loc from loc where not discontinued"),
         .columns = {{S("loc"), S("Loc")}}},
        {.name = S("frmGrupe_articol_select"),
         .caption = S("Selectie grupe articole"),
         .table = S("temp_grupe_articol_listare"),
         .key = S("grupa_articol"),
         .select = rowsOf("select grupa_articol, grupa_articol_sup from grupa_articol"),
         .columns = {{S("grupa_articol"), S("GrupaArticol")}, {S("grupa_articol_sup"), S("GrupaSuperioara")}}},
        {.name = S("frmArticol_Select"),
         .caption = S("Selectie articole"),
         .table = S("temp_articol_listare"),
         .key = S("articol"),
         .groupColumn = S("grupa_articol"),
         .select = rowsOf("select articol, grupa_articol, cod_art from articol where not discontinued"),
         .columns = {{S("articol"), S("Articol")},
                     {S("cod_art"), S("CodArticol")},
                     {S("grupa_articol"), S("GrupaArticol")}},
         .searchFields = {S("articol"), S("cod_art")},
         .searchCaptions = {S("Articol"), S("CodArticol")}},
        // every commission agent: the report's condition does not narrow them
        {.name = S("frmComisionar_Select"),
         .caption = S("Selectie comisionari"),
         .table = S("temp_comisionar_listare"),
         .key = S("comisionar"),
         .select = rowsOf("select emitent as comisionar from emitent where este_comisionar"),
         .columns = {{S("comisionar"), S("Comisionar")}},
         .searchFields = {S("comisionar")},
         .searchCaptions = {S("Comisionar")}},
    };
    return lists[int(kind)];
}

} // namespace

TfrmGrupe_partener_select::TfrmGrupe_partener_select(QWidget* parent)
    : TTickListWindow(tickListSpec(TickListKind::GrupePartener), parent) {}
TfrmPartener_select::TfrmPartener_select(QWidget* parent)
    : TTickListWindow(tickListSpec(TickListKind::Partener), parent) {}
TfrmLoc_select::TfrmLoc_select(QWidget* parent) : TTickListWindow(tickListSpec(TickListKind::Loc), parent) {}
TfrmGrupe_articol_select::TfrmGrupe_articol_select(QWidget* parent)
    : TTickListWindow(tickListSpec(TickListKind::GrupeArticol), parent) {}
TfrmArticol_Select::TfrmArticol_Select(QWidget* parent)
    : TTickListWindow(tickListSpec(TickListKind::Articol), parent) {}
TfrmComisionar_Select::TfrmComisionar_Select(QWidget* parent)
    : TTickListWindow(tickListSpec(TickListKind::Comisionar), parent) {}

QIR_REGISTER_WINDOW(TfrmGrupe_partener_select)
QIR_REGISTER_WINDOW(TfrmPartener_select)
QIR_REGISTER_WINDOW(TfrmLoc_select)
QIR_REGISTER_WINDOW(TfrmGrupe_articol_select)
QIR_REGISTER_WINDOW(TfrmArticol_Select)
QIR_REGISTER_WINDOW(TfrmComisionar_Select)

} // namespace qir
