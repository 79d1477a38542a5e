/*
 * Keeps the service nomenclatures and offers them for ticking. The first half builds editable code
 * lists from CodeListSpec values. In the group editor, four detail datasets follow the current
 * grupa_articol, each with its own tab and, except for parcel contents, a button that fills the
 * current row from another list. The second half is a modal check list that reads one group's rows
 * afresh at each showing, adds a computed tick column and returns the ticked values to the caller.
 * That caller sets the group first, then shows the list, and reads the ticks only after "OK".
 */
#include "production/service/FrmServiceNomenclatoare.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/door/WindowContracts.h"
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qir {

// ----------------------------------------------------------------- defect names

static CodeListSpec serviceDefectSpec() {
    CodeListSpec s(QStringLiteral("frmService_defect"), QStringLiteral("Defecte"), QStringLiteral("Service_defect"),
                   QStringLiteral("service_defect"), {QStringLiteral("service_defect")});
    // There is no filter on discontinued here, so the statement itself also returns the inactive
    // defects.
    s.sql = QStringLiteral("select * from SERVICE_DEFECT order by service_defect");
    s.columns = {{QStringLiteral("service_defect"), QStringLiteral("service_defect"), 40},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.okCaption = QStringLiteral("OK");
    return s;
}

TfrmService_defect::TfrmService_defect(QWidget* parent) : TCodeListWindow(serviceDefectSpec(), parent) {}

void TfrmService_defect::reopen() {
    // A row still being edited is left as it is; closing the dataset under it would disturb
    // unsaved input.
    if (ds().isEditing()) return;
    ds().close();
    ds().open();
}

// ----------------------------------------------------------------- document groups

static CodeListSpec grDocSpec() {
    CodeListSpec s(QStringLiteral("frmGrDoc"), QStringLiteral("Grupe documente"), QStringLiteral("GrDoc"),
                   QStringLiteral("gr_doc"), {QStringLiteral("gr_doc")});
    // Unlike the other two specs, this one sets no statement of its own and leaves that to what
    // CodeListSpec provides.
    s.columns = {{QStringLiteral("gr_doc"), QStringLiteral("GrupaDoc"), 20},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}

TfrmGrDoc::TfrmGrDoc(QWidget* parent) : TCodeListWindow(grDocSpec(), parent) {}

// ----------------------------------------------------------------- the per-group lists

static CodeListSpec grupeSpec() {
    CodeListSpec s(QStringLiteral("frmGrupa_Articol_Nomenclatoare"), QStringLiteral("Nomenclatoare Service"),
                   QStringLiteral("Grupa_Articol"), QStringLiteral("grupa_articol"), {QStringLiteral("grupa_articol")});
    s.sql = QStringLiteral("select * from grupa_articol where not discontinued order by grupa_articol");
    s.columns = {{QStringLiteral("grupa_articol"), QStringLiteral("grupa_articol"), 20},
                 {QStringLiteral("den_grupa_articol"), QStringLiteral("den_grupa_articol"), 30},
                 {QStringLiteral("grupa_articol_sup"), QStringLiteral("grupa_articol_sup"), 20},
                 {QStringLiteral("discontinued"), QStringLiteral("discontinued")}};
    // The explicit false matters for the statement above: "not discontinued" is NULL for a NULL
    // flag, so a group saved without a value would be missing at the next reading.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactiv = InactivFilter::None; // the statement lists the groups in use only
    return s;
}

// The order matters: the four datasets must exist before the tabs, because detailGrid binds each
// grid to its dataset and names it after the dataset's table.
TfrmGrupa_Articol_Defecte::TfrmGrupa_Articol_Defecte(QWidget* parent) : TCodeListWindow(grupeSpec(), parent) {
    setWindowTitle(QStringLiteral("Nomenclatoare Service"));
    m_defecte = detail(QStringLiteral("grupa_articol_defecte"), {QStringLiteral("service_defect")},
                       QStringLiteral("service_defect"));
    m_manopera = detail(QStringLiteral("grupa_articol_manopera_service"), {QStringLiteral("operatie")},
                        QStringLiteral("operatie"));
    m_dezasamblare =
        detail(QStringLiteral("grupa_articol_dezasamblare"), {QStringLiteral("articol")}, QStringLiteral("articol"));
    m_continut = detail(QStringLiteral("grupa_articol_continut_colet"), {QStringLiteral("continut_colet")},
                        QStringLiteral("continut_colet"));
    m_defecte->setObjectName(QStringLiteral("dsGrupa_articol_defecte"));
    m_manopera->setObjectName(QStringLiteral("dsGrupa_articol_manopera_service"));
    m_dezasamblare->setObjectName(QStringLiteral("dsGrupa_articol_dezasamblare"));
    m_continut->setObjectName(QStringLiteral("dsGrupa_articol_continut_colet"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pcNomenclatoare"));
    m_tabs->addTab(detailGrid(m_defecte,
                              {{QStringLiteral("service_defect"), QStringLiteral("service_defect"), 40},
                               {QStringLiteral("obs_depanare"), QStringLiteral("obs_depanare"), 50}},
                              QStringLiteral("service_defect"), [this] { return pickDefect(); }),
                   QStringLiteral("Defecte"));
    m_tabs->addTab(detailGrid(m_manopera,
                              {{QStringLiteral("operatie"), QStringLiteral("operatie"), 40},
                               {QStringLiteral("timp_operatie"), QStringLiteral("timp_operatie"), 10}},
                              QStringLiteral("operatie"), [this] { return pickOperatie(); }),
                   QStringLiteral("Manopera"));
    m_tabs->addTab(detailGrid(m_dezasamblare,
                              {{QStringLiteral("articol"), QStringLiteral("articol"), 40},
                               {QStringLiteral("cant"), QStringLiteral("cant"), 10},
                               {QStringLiteral("proc_din_val_articol"), QStringLiteral("proc_din_val_articol"), 10}},
                              QStringLiteral("articol"), [this] { return pickPiesa(); }),
                   QStringLiteral("Dezasamblare"));
    // The empty button name and empty function give this tab no picker: parcel contents are typed
    // straight into the grid.
    m_tabs->addTab(detailGrid(m_continut, {{QStringLiteral("continut_colet"), QStringLiteral("continut_colet"), 40}},
                              QString(), {}),
                   QStringLiteral("Continut_colet"));
    // The cast is unchecked, so it relies on the base window having installed a QVBoxLayout. The
    // stretch of 1 gives the tabs a share of the spare height.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_tabs, 1);
    resize(900, 700);
}

// Builds the dataset of one per-group table. For grupa_articol_defecte with order service_defect,
// the statement reads that table where grupa_articol equals the parameter, ordered by
// grupa_articol, then service_defect. The window is passed as parent of the dataset.
Dataset* TfrmGrupa_Articol_Defecte::detail(const QString& table, const QStringList& key, const QString& order) {
    auto* d =
        new Dataset(ds().connection(),
                    QStringLiteral("select * from %1 where grupa_articol =:grupa_articol order by grupa_articol,%2")
                        .arg(quoteIdent(table), quoteIdent(order)),
                    this);
    // The group is put in front of the table's own key, giving for example (grupa_articol,
    // service_defect), since the same defect may be listed under several groups.
    d->setUpdateTable(table, QStringList{QStringLiteral("grupa_articol")} + key);
    d->setMaster(&ds(), {{QStringLiteral("grupa_articol"), QStringLiteral("grupa_articol")}}, false);
    // a new row belongs to the current group
    d->onNewRecord += [this](Dataset& r) {
        // With no group, or one still being edited, there is no settled grupa_articol to copy, so
        // the new row is refused with a message instead of being tied to a missing or changing
        // key.
        if (ds().isEmpty() || ds().isEditing()) throw UserError(QStringLiteral("Salvati mai intai grupa."));
        r.setValue(QStringLiteral("grupa_articol"), ds().value(QStringLiteral("grupa_articol")));
    };
    return d;
}

// Builds the grid of one detail dataset. The column whose field equals the button name becomes a
// button column, provided a function was given as well; the others stay plain columns.
grid::GridWidget* TfrmGrupa_Articol_Defecte::detailGrid(Dataset* d, const QList<CodeListColumn>& cols,
                                                        const QString& button, std::function<bool()> onButton) {
    auto* g = new grid::GridWidget(this);
    g->setObjectName(QStringLiteral("grid_") + d->updateTable());
    g->setDataset(d, false);
    g->setNavigatorButtons(grid::NavAll);
    g->setAppendAllowed(true);
    for (const CodeListColumn& c : cols) {
        grid::GridColumn& col = g->grid().addColumn(c.field, c.caption);
        // A width of 0 means none was given, and the column keeps the grid's own default.
        if (c.width > 0) col.width = codeListColumnPixels(c.width);
        if (!button.isEmpty() && c.field == button && onButton) {
            col.kind = grid::ColumnKind::Button;
            // onButton is captured by value because the press comes long after this method has
            // returned and its parameter is gone.
            col.onButton = [onButton](grid::GridView& v, int row) {
                // The pressed row is focused first, since the pickers write into the dataset's
                // current row and not into a row number passed to them.
                v.setFocusedRow(row);
                runGuarded([onButton] { onButton(); });
            };
        }
    }
    // Announced once, after the columns are complete with kinds and widths.
    emit g->grid().columnsChanged();
    return g;
}

// The base goes first, so that the groups are read and a current one is known before the four
// lists take it as parameter.
void TfrmGrupa_Articol_Defecte::reopen() {
    TCodeListWindow::reopen();
    for (Dataset* d : {m_defecte, m_manopera, m_dezasamblare, m_continut}) {
        // A detail row being edited keeps its dataset untouched, including the group parameter it
        // was read with.
        if (d->isEditing()) continue;
        // Without groups the parameter is null; an SQL comparison with NULL matches nothing, so
        // the tab comes up empty.
        d->setParam(QStringLiteral("grupa_articol"),
                    ds().isEmpty() ? Value() : ds().value(QStringLiteral("grupa_articol")));
        if (d->isActive())
            d->refresh();
        else
            d->open();
    }
}

// Makes the current row writable for a picker. An edit or insert in progress is continued, an
// empty list gets a new row, otherwise the current row is edited. The append runs the onNewRecord
// handler, which may throw when the group is not saved.
static void putInEdit(Dataset& d) {
    if (d.isEditing()) return;
    if (d.isEmpty())
        d.append();
    else
        d.edit();
}

// The row is put in edit only after a choice was made, so cancelling leaves the dataset as it was.
// The value is set but not posted here: the row stays in edit until it is saved. The other two
// pickers work the same way.
bool TfrmGrupa_Articol_Defecte::pickDefect() {
    const std::optional<PickedRow> defect = qir::pick({win::TfrmService_defect});
    if (!defect) return false;
    putInEdit(*m_defecte);
    m_defecte->setValue(QStringLiteral("service_defect"), defect->value(QStringLiteral("service_defect")));
    return true;
}

bool TfrmGrupa_Articol_Defecte::pickOperatie() {
    // only the articles that are operations; the list is whole again afterwards
    const std::optional<PickedRow> a = qir::pick({win::TfrmArticol, {.articles = ArticleChoice::Operations}});
    if (!a) return false;
    putInEdit(*m_manopera);
    // The field names differ: the chosen article's articol is stored as the operatie of the labour
    // row.
    m_manopera->setValue(QStringLiteral("operatie"), a->value(QStringLiteral("articol")));
    return true;
}

bool TfrmGrupa_Articol_Defecte::pickPiesa() {
    const std::optional<PickedRow> a = qir::pick({win::TfrmArticol});
    if (!a) return false;
    putInEdit(*m_dezasamblare);
    m_dezasamblare->setValue(QStringLiteral("articol"), a->value(QStringLiteral("articol")));
    return true;
}

// ----------------------------------------------------------------- check lists

TServiceCheckList::TServiceCheckList(const QString& name, const QString& caption, QString sql, QStringList columns,
                                     QWidget* parent)
    : Form(name, parent), m_sql(std::move(sql)), m_columns(std::move(columns)) {
    setWindowTitle(caption);
    // mid(3) drops the "frm" prefix, so frmgr_articol_defecte gives dsgr_articol_defecte here and
    // gridgr_articol_defecte below. A name passed in must therefore start with three characters
    // that can be lost.
    m_ds.setObjectName(QStringLiteral("ds") + name.mid(3));
    auto* root = new QVBoxLayout(this);
    m_grid = new grid::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("grid") + name.mid(3));
    // Only moving and posting are offered, with no insert or delete: the operator ticks the rows
    // of the list and does not change which rows there are.
    m_grid->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavPost);
    root->addWidget(m_grid, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { runGuarded([this] { pressOk(); }); });
    // "Renunta" (or closing the list) chooses nothing
    auto* cancel = new QPushButton(QStringLiteral("Renunta"), this);
    cancel->setObjectName(QStringLiteral("btnRenunta"));
    // Nothing is posted or unticked here, and the rows stay loaded until the next showing. Callers
    // must go by the result of pick() before reading ticks.
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(ok);
    bar->addWidget(cancel);
    root->addLayout(bar);
    resize(520, 420);
}

// The statement is bound to the group set last, so setGroup has to come before the showing. Ticks
// from an earlier showing vanish because selectat comes back false from the query.
void TServiceCheckList::FormShow() {
    // read again at every showing: nothing is ticked
    Connection* c = roleConnection(ConnectionRole::PgConn);
    const Result r = c->exec(m_sql, {{QStringLiteral("grupa_articol"), Value(m_group)}});
    m_ds.close();
    // The old field definitions are dropped too, so that the fields come from the new result
    // alone.
    m_ds.clearFields();
    m_ds.loadFromResult(r);
    // Columns are built at the first showing only, since the number test below needs the field
    // types of a loaded result. Later showings find the columns in place and just get new rows.
    if (!m_grid->grid().columnCount()) {
        m_grid->setDataset(&m_ds, false);
        // the operator's headers of the lists' columns
        static const QHash<QString, QString> captions = {
            {QStringLiteral("selectat"), QStringLiteral("Selectat")},
            {QStringLiteral("operatie"), QStringLiteral("Operatie")},
            {QStringLiteral("timp_operatie"), QStringLiteral("Timp operatie")},
            {QStringLiteral("service_defect"), QStringLiteral("Defect")},
            {QStringLiteral("obs_depanare"), QStringLiteral("Observatii depanare")},
            {QStringLiteral("continut_colet"), QStringLiteral("Continut colet")}};
        for (const QString& f : m_columns) {
            grid::GridColumn& col = m_grid->grid().addColumn(f, captions.value(f, f));
            // the list opens 520 wide: a tick, a number and the texts fit in it
            // (a right-aligned time in a wide column would start outside it)
            const bool number = m_ds.fieldIndex(f) >= 0 && (m_ds.fieldDef(f).type == FieldType::Decimal ||
                                                             m_ds.fieldDef(f).type == FieldType::Int);
            if (f == QLatin1String("selectat")) {
                col.kind = grid::ColumnKind::Check;
                col.width = 60;
            } else {
                col.readOnly = true;
                // For the labour list with a numeric time this makes 60 + 200 + 90 = 350, and for
                // the defects 60 + 200 + 200 = 460, both within the 520 of the window.
                col.width = number ? 90 : 200;
            }
        }
        emit m_grid->grid().columnsChanged();
    }
    m_ds.first();
}

QList<Value> TServiceCheckList::ticked(const QString& field) {
    QList<Value> out;
    // Each inner list holds exactly one value, as a single field was asked for, so first() always
    // finds one.
    for (const QList<Value>& row : tickedRows({field})) out << row.first();
    return out;
}

// Collects the ticked rows by row number, without moving the current row. With rows 1 and 3 ticked
// and the fields operatie and timp_operatie, the result is two lists of two values each. Nothing
// ticked gives an empty list.
QList<QList<Value>> TServiceCheckList::tickedRows(const QStringList& fields) {
    if (m_ds.isEditing()) m_ds.post(); // the last tick counts
    QList<QList<Value>> out;
    // A list that was never shown has no data loaded and answers with no rows.
    if (!m_ds.isActive()) return out;
    for (int r = 0; r < m_ds.recordCount(); ++r) {
        if (!m_ds.valueAt(r, QStringLiteral("selectat")).asBool()) continue;
        QList<Value> row;
        for (const QString& f : fields) row << m_ds.valueAt(r, f);
        out << row;
    }
    return out;
}

// Works on the loaded rows, so it must follow the showing: FormShow would discard ticks set
// earlier. It only adds ticks and never clears one. Values are compared as text, every matching
// row is ticked, and the last match is left as the current row.
void TServiceCheckList::tick(const QString& field, const QStringList& values) {
    for (int r = 0; r < m_ds.recordCount(); ++r) {
        if (!values.contains(m_ds.valueAt(r, field).asString())) continue;
        m_ds.moveTo(r);
        m_ds.edit();
        m_ds.setValue(QStringLiteral("selectat"), true);
        m_ds.post();
    }
}

// The pending tick is posted before the dialog closes. Should the post throw, accept() is not
// reached and the list stays open.
void TServiceCheckList::pressOk() {
    if (m_ds.isEditing()) m_ds.post();
    accept();
}

bool TServiceCheckList::pick() { return showModal() == QDialog::Accepted; }

// Selecting the whole table plus a false selectat gives every row a fresh tick. The column list
// only decides what is displayed; the table's other fields can still be asked for through
// tickedRows.
Tfrmgr_articol_defecte::Tfrmgr_articol_defecte(QWidget* parent)
    : TServiceCheckList(
          QStringLiteral("frmgr_articol_defecte"), QStringLiteral("Defecte"),
          QStringLiteral("select grupa_articol_defecte.*,cast(false as boolean) as selectat from "
                         "grupa_articol_defecte where grupa_articol = :grupa_articol order by service_defect"),
          {QStringLiteral("selectat"), QStringLiteral("service_defect"), QStringLiteral("obs_depanare")}, parent) {}

// The time is fetched with the operation, so a caller can take both from one tickedRows call.
Tfrmgr_articol_manopera_service::Tfrmgr_articol_manopera_service(QWidget* parent)
    : TServiceCheckList(
          QStringLiteral("frmgr_articol_manopera_service"), QStringLiteral("Manopera service"),
          QStringLiteral("select grupa_articol_manopera_service.*,cast(false as boolean) as selectat from "
                         "grupa_articol_manopera_service where grupa_articol = :grupa_articol order by "
                         "operatie"),
          {QStringLiteral("selectat"), QStringLiteral("operatie"), QStringLiteral("timp_operatie")}, parent) {}

Tfrmgr_articol_continut_colet::Tfrmgr_articol_continut_colet(QWidget* parent)
    : TServiceCheckList(QStringLiteral("frmgr_articol_continut_colet"), QStringLiteral("Continut colet"),
                        QStringLiteral("select grupa_articol_continut_colet.*,cast(false as boolean) as selectat from "
                                       "grupa_articol_continut_colet where grupa_articol = :grupa_articol order by "
                                       "continut_colet"),
                        {QStringLiteral("selectat"), QStringLiteral("continut_colet")}, parent) {}

// The base TServiceCheckList is not registered: it cannot be built without a statement and
// columns, which its three subclasses supply.
QIR_REGISTER_WINDOW(TfrmService_defect)
QIR_REGISTER_WINDOW(TfrmGrDoc)
QIR_REGISTER_WINDOW(TfrmGrupa_Articol_Defecte)
QIR_REGISTER_WINDOW(Tfrmgr_articol_defecte)
QIR_REGISTER_WINDOW(Tfrmgr_articol_manopera_service)
QIR_REGISTER_WINDOW(Tfrmgr_articol_continut_colet)

} // namespace qir
