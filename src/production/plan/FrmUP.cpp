/*
 * Plans and follows the operations of contract lines: an editor with three linked tables (line,
 * operations, employees), a search list, a Gantt chart of one line, a period prompt and a Gantt
 * chart over tempgantt. Each detail table takes its key from the current row above it; posting a
 * line or a planned operation has PlanService recompute the dates, after which the operations are
 * read again. The search list steers the editor through showLine(), and the editor passes its
 * current line to the chart through openOnLine(). For the period chart, readNumbered() must run
 * before showModalChart(), which draws the rows already open.
 */
#include "production/plan/FrmUP.h"
#include "app/services/LocalReport.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/WindowParts.h"
#include "production/plan/FrmUpListe.h"
#include "production/plan/GanttChart.h"
#include "production/plan/PlanService.h"
#include "core/DocumentKeyParams.h"
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QScopedValueRollback>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace qir {

namespace {

// The contract lines, for the editor and for its search.
const QString kLines = QStringLiteral("select * from view_doc_poz_up order by data_doc,nr_doc,scv");
QIR_SQL_STATEMENT("production", "plan/dsUP", kLines)

const QStringList kLineKey = {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"),
                              QStringLiteral("scv")};

// Builds the four-part key from the current row, so the caller must first make sure the dataset is
// open and not empty. Works for the editor and the search list alike, because both read the same
// statement.
PlanLine planLine(const Dataset& line) {
    return {{line.asDate(QStringLiteral("data_doc")), line.asString(QStringLiteral("tip_doc")),
             line.asString(QStringLiteral("nr_doc"))},
            line.asInt(QStringLiteral("scv"))};
}

// Reads the rows again whether or not the dataset is open yet, so callers need not track its state
// after a mode change has closed it.
void requery(Dataset& ds) {
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

// Copies fields of the row chosen in a pick list into the current row of
// `ds`, put in edit first.
void copyChosen(Dataset& ds, const PickedRow& row, const QList<PickCopy>& fields) {
    if (!ds.isEditing()) ds.edit();
    // the names shown beside a code are read-only to the operator, not to the look-up
    for (const PickCopy& c : fields) {
        // Picking an employee shows both branches: marca goes through setValue, while nume and
        // prenume, which the constructor marks read-only, go through setValueQuiet.
        if (isFieldReadOnly(ds, c.to))
            ds.setValueQuiet(c.to, row.value(c.from));
        else
            ds.setValue(c.to, row.value(c.from));
    }
}

// "..." of a code of the current row: the list's row copies the field of the
// same name; nothing on a field the operator may not change or without a choice.
bool pickCode(Dataset& ds, const char* field, KeyOf<PickList> list) {
    const QString f = QString::fromLatin1(field);
    // Checked before the list opens, so in execution mode the operator is not offered a choice for
    // a planned field that could not be stored.
    if (isFieldReadOnly(ds, f)) return false;
    const std::optional<PickedRow> row = qir::pick({list});
    if (!row) return false;
    copyChosen(ds, *row, {{f, f}});
    return true;
}

// Hands the chart view back through `view` and the scroll area as the result. setWidget makes the
// area own the view, so the caller keeps a plain pointer that lives as long as the area does.
QScrollArea* ganttArea(QWidget* parent, GanttView*& view) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    view = new GanttView(area);
    area->setWidget(view);
    return area;
}

void printWithDialog(QWidget* parent, const std::function<void(QPrinter&)>& print) {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is built on this printer, so landscape is what the dialog starts from
    // and the operator can still change it.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dlg(&printer, parent);
    // The drawing callback runs after the dialog is accepted, with the printer as the operator
    // left it; cancelling prints nothing.
    if (dlg.exec() == QDialog::Accepted) print(printer);
}

} // namespace

// ---------------------------------------------------------------- TfrmUP

TfrmUP::TfrmUP(QWidget* parent) : Form(QStringLiteral("frmUP"), parent) {
    setWindowTitle(QStringLiteral("Urmarire activitati"));
    // showLine() shows this same text when it refuses to leave a row with unsaved changes.
    setCloseText(CloseText::ApasatiCommit);
    Connection* c = roleConnection(ConnectionRole::ConQIR);

    dsUP = new Dataset(c, kLines, this);
    dsUP->setObjectName(QStringLiteral("dsUP"));
    dsUP->setUpdateTable(QStringLiteral("view_doc_poz_up"), kLineKey);
    // These come from the contract and stay fixed here. Of the columns shown in the grid,
    // data_incep, data_sf and com_int are left out of the list; data_incep is then opened or
    // locked by setFollowUpMode().
    for (const QString& f :
         {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc"), QStringLiteral("partener"),
          QStringLiteral("scv"), QStringLiteral("articol"), QStringLiteral("detaliu_articol"), QStringLiteral("cant"),
          QStringLiteral("proiectant"), QStringLiteral("data_emitere"), QStringLiteral("data_semnare"),
          QStringLiteral("data_scadenta"), QStringLiteral("data_inchidere"), QStringLiteral("partener_punct_lucru"),
          QStringLiteral("inf_aq"), QStringLiteral("lot")})
        setFieldReadOnly(*dsUP, f, true);

    dsup_plan = new Dataset(
        c,
        QStringLiteral("select * from up_plan where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
                       "and scv = :scv order by data_doc,tip_doc,nr_doc,scv,scv_operatie"),
        this);
    dsup_plan->setObjectName(QStringLiteral("dsup_plan"));
    dsup_plan->setUpdateTable(QStringLiteral("up_plan"), kLineKey + QStringList{QStringLiteral("scv_operatie")});
    // The four key fields of the current contract line feed the parameters of the same names in
    // the query, so the operations shown belong to that line.
    dsup_plan->setMaster(dsUP,
                         {{QStringLiteral("data_doc"), QStringLiteral("data_doc")},
                          {QStringLiteral("tip_doc"), QStringLiteral("tip_doc")},
                          {QStringLiteral("nr_doc"), QStringLiteral("nr_doc")},
                          {QStringLiteral("scv"), QStringLiteral("scv")}},
                         true);
    // A new operation inherits the key of the contract line, gets its number from PlanService and
    // starts with a duration of one day and no gap after its predecessor. Without a contract line
    // there is no key to inherit, so the insert is refused with a message.
    dsup_plan->onNewRecord += [this](Dataset& d) {
        if (dsUP->isEmpty()) throw UserError(QStringLiteral("Alegeti o pozitie de contract"));
        for (const QString& f : kLineKey) d.setValue(f, dsUP->value(f));
        const Value next = PlanService(*dsup_plan->connection()).nextOperationScv(planLine(*dsUP));
        d.setValue(QStringLiteral("scv_operatie"), next);
        d.setValue(QStringLiteral("durata_zile_operatie"), 1);
        d.setValue(QStringLiteral("zile_decalaj_operatie_precedenta"), 0);
    };
    // Fills in missing proposed dates so that no operation is stored from here without them. Today
    // is read once, so both dates agree even if the post happens around midnight; dates already
    // entered are kept.
    dsup_plan->beforePost += [](Dataset& d) {
        const QDate today = QDate::currentDate();
        if (d.isNull(QStringLiteral("data_incep_propus"))) d.setValue(QStringLiteral("data_incep_propus"), today);
        if (d.isNull(QStringLiteral("data_sf_propus"))) d.setValue(QStringLiteral("data_sf_propus"), today);
    };
    // A changed duration, gap or predecessor can shift the other operations, hence the recompute
    // after the post. In execution mode the planned fields are locked, so the plan's dates are
    // left alone.
    dsup_plan->afterPost += [this](Dataset&) {
        if (executionMode()) return;
        recomputeDates();
    };

    dsup_plan_angajat = new Dataset(
        c,
        QStringLiteral("select * from view_up_plan_angajat where data_doc = :data_doc and tip_doc = :tip_doc "
                       "and nr_doc = :nr_doc and scv = :scv and activitate = :activitate and operatie = :operatie "
                       "order by data_doc,tip_doc,nr_doc,scv,activitate,operatie"),
        this);
    dsup_plan_angajat->setObjectName(QStringLiteral("dsup_plan_angajat"));
    // Employees are tied to the activity and operation codes, not to scv_operatie. Two operations
    // of one line with the same pair of codes therefore show the same employees. Adding marca
    // below makes the key of a single employee row.
    const QStringList opKey = kLineKey + QStringList{QStringLiteral("activitate"), QStringLiteral("operatie")};
    dsup_plan_angajat->setUpdateTable(QStringLiteral("view_up_plan_angajat"),
                                      opKey + QStringList{QStringLiteral("marca")});
    QHash<QString, QString> opMap;
    for (const QString& f : opKey) opMap.insert(f, f);
    dsup_plan_angajat->setMaster(dsup_plan, opMap, true);
    // Copies the six key fields from the current operation; the operator then has just the
    // employee to choose. With no operation in the plan the insert is refused.
    dsup_plan_angajat->onNewRecord += [this, opKey](Dataset& d) {
        if (dsup_plan->isEmpty()) throw UserError(QStringLiteral("Alegeti o operatie"));
        for (const QString& f : opKey) d.setValue(f, dsup_plan->value(f));
    };
    // The names accompany marca and are filled by pickAngajat(), which writes past this lock.
    setFieldReadOnly(*dsup_plan_angajat, QStringLiteral("nume"), true);
    setFieldReadOnly(*dsup_plan_angajat, QStringLiteral("prenume"), true);

    // The start date of the line may have changed, so the operations are dated again. Unlike the
    // handler on the operations, this one does not look at the mode.
    dsUP->afterPost += [this](Dataset&) { recomputeDates(); };

    watchDataset(dsUP);
    watchDataset(dsup_plan);
    watchDataset(dsup_plan_angajat);

    // --- widgets
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* bGen = commandButton(this, QStringLiteral("Generare Activitati"), QStringLiteral("btnGenerare"));
    auto* bGantt = commandButton(this, QStringLiteral("Grafic Gantt"), QStringLiteral("btnGantt"));
    auto* bCauta = commandButton(this, QStringLiteral("Cautare"), QStringLiteral("btnCautare"));
    auto* bList = commandButton(this, QStringLiteral("Listare Planul Calitatii"), QStringLiteral("btnListare"));
    bar->addWidget(bCauta);
    bar->addWidget(bGen);
    bar->addWidget(bGantt);
    bar->addWidget(bList);
    bar->addStretch(1);
    root->addLayout(bar);

    auto* split = new QSplitter(Qt::Vertical, this);
    m_gridUP = new grid::GridWidget(split);
    m_gridUP->setObjectName(QStringLiteral("gridUP"));
    m_gridUP->setDataset(dsUP, false);
    {
        grid::GridView& g = m_gridUP->grid();
        g.addColumn(QStringLiteral("nr_doc"), QStringLiteral("Contract"));
        g.addColumn(QStringLiteral("data_doc"), QStringLiteral("/"));
        for (const char* f :
             {"scv", "articol", "cant", "data_emitere", "data_semnare", "data_scadenta", "data_inchidere"})
            g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
        g.addColumn(QStringLiteral("data_incep"), QStringLiteral("data_i"));
        g.addColumn(QStringLiteral("data_sf"), QStringLiteral("data_sf"));
        g.addColumn(QStringLiteral("proiectant"), QStringLiteral("proiectant"));
        g.addColumn(QStringLiteral("inf_aq"), QStringLiteral("den scurta"));
        g.addColumn(QStringLiteral("lot"), QStringLiteral("serie"));
        g.addColumn(QStringLiteral("com_int"), QStringLiteral("com_int"));
        emit g.columnsChanged();
    }
    // No insert or delete button here: contract lines can be edited but not added or removed from
    // this grid, while the two grids below offer the full navigator.
    m_gridUP->setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast | grid::NavPost |
                                  grid::NavCancel | grid::NavRefresh);

    m_gridPlan = new grid::GridWidget(split);
    m_gridPlan->setObjectName(QStringLiteral("gridPlan"));
    m_gridPlan->setDataset(dsup_plan, false);
    {
        grid::GridView& g = m_gridPlan->grid();
        g.addColumn(QStringLiteral("scv_operatie"), QStringLiteral("scv_operatie"));
        g.addColumn(QStringLiteral("activitate"), QStringLiteral("activitate")).onButton =
            [this](grid::GridView&, int) { runGuarded([this] { pickActivitate(); }); };
        g.addColumn(QStringLiteral("operatie"), QStringLiteral("operatie")).onButton = [this](grid::GridView&, int) {
            runGuarded([this] { pickOperatie(); });
        };
        g.addColumn(QStringLiteral("durata_zile_operatie"), QStringLiteral("zile"));
        g.addColumn(QStringLiteral("cod_locm"), QStringLiteral("locm")).onButton = [this](grid::GridView&, int) {
            runGuarded([this] { pickLocm(); });
        };
        g.addColumn(QStringLiteral("scv_operatie_precedenta"), QStringLiteral("scv_ant"));
        g.addColumn(QStringLiteral("zile_decalaj_operatie_precedenta"), QStringLiteral("zile_decalaj_op_ant"));
        for (const char* f : {"data_incep_propus", "data_sf_propus", "data_incep_realizat", "data_sf_realizat"})
            g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
        emit g.columnsChanged();
    }
    m_gridPlan->setNavigatorButtons(grid::NavAll);

    m_gridAngajat = new grid::GridWidget(split);
    m_gridAngajat->setObjectName(QStringLiteral("gridAngajat"));
    m_gridAngajat->setDataset(dsup_plan_angajat, false);
    {
        grid::GridView& g = m_gridAngajat->grid();
        g.addColumn(QStringLiteral("marca"), QStringLiteral("marca")).onButton = [this](grid::GridView&, int) {
            runGuarded([this] { pickAngajat(); });
        };
        g.addColumn(QStringLiteral("nume"), QStringLiteral("nume"));
        g.addColumn(QStringLiteral("prenume"), QStringLiteral("prenume"));
        emit g.columnsChanged();
    }
    m_gridAngajat->setNavigatorButtons(grid::NavAll);
    root->addWidget(split, 1);

    connect(bGen, &QPushButton::clicked, this, [this] { runGuarded([this] { generareActivitati(); }); });
    connect(bGantt, &QPushButton::clicked, this, [this] { runGuarded([this] { graficGantt(); }); });
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cautare(); }); });
    connect(bList, &QPushButton::clicked, this, [this] { runGuarded([this] { listarePlanCalitate(); }); });
    resize(1100, 700);
}

// Switches between planning and execution. Both detail datasets are closed first, so the lock
// types are set while no rows are held; they stay closed until FormActivate() or FormShow() reads
// them again. In planning the planned fields and the line's data_incep are writable, otherwise
// they are locked and the employees become read-only.
void TfrmUP::setFollowUpMode(FollowUpMode mode) {
    if (dsup_plan->isActive()) dsup_plan->close();
    if (dsup_plan_angajat->isActive()) dsup_plan_angajat->close();
    const bool proiectare = mode == FollowUpMode::Proiectare;
    if (proiectare) {
        setLockType(*dsup_plan, LockType::Optimistic);
        setLockType(*dsup_plan_angajat, LockType::Optimistic);
    } else {
        setLockType(*dsup_plan_angajat, LockType::ReadOnly);
    }
    for (const QString& f : plannedFields()) setFieldReadOnly(*dsup_plan, f, !proiectare);
    setFieldReadOnly(*dsUP, QStringLiteral("data_incep"), !proiectare);
}

// The mode is not stored anywhere: it is read back from the lock that setFollowUpMode() puts on
// the planned fields. That makes operatie a required member of plannedFields(); dropping it there
// would make this answer false in execution too.
bool TfrmUP::executionMode() const { return isFieldReadOnly(*dsup_plan, QStringLiteral("operatie")); }

// Goes from master to detail, because the operations need the current contract line and the
// employees need the current operation.
void TfrmUP::requeryAll() {
    requery(*dsUP);
    requery(*dsup_plan);
    requery(*dsup_plan_angajat);
}

void TfrmUP::FormShow() { requeryAll(); }

// Reads again just when a detail dataset is closed, as after setFollowUpMode(). Plain switching
// between windows keeps the rows and the position.
void TfrmUP::FormActivate() {
    if (!dsup_plan->isActive() || !dsup_plan_angajat->isActive()) requeryAll();
}

// PlanService works on the database, so the operations must be read again afterwards for the grid
// to show the new dates. Does nothing without a current contract line.
void TfrmUP::recomputeDates() {
    if (!dsUP->isActive() || dsUP->isEmpty()) return;
    PlanService(*dsUP->connection()).recomputeDates(planLine(*dsUP));
    requery(*dsup_plan);
}

void TfrmUP::generareActivitati() {
    if (!dsUP->isActive() || dsUP->isEmpty()) return;
    // Must come before the generation, since the operations are read again below and a row still
    // being edited would be in the way.
    requireBrowse(*dsup_plan, m_gridPlan);
    PlanService svc(*dsUP->connection());
    const PlanLine line = planLine(*dsUP);
    // Generation happens for a line without a plan only; an existing plan is reported and left as
    // it is, so pressing the button twice does not add the operations a second time.
    if (svc.hasPlan(line)) {
        dialogs().message(QStringLiteral("Aveti deja asociate activitati si operatii la acest produs"));
        return;
    }
    svc.generatePlan(line, dsUP->value(QStringLiteral("articol")));
    requery(*dsup_plan);
    // The first read shows whether anything was generated. If so, the dates are computed and the
    // rows read once more; an empty plan has nothing to date.
    if (!dsup_plan->isEmpty()) recomputeDates();
}

void TfrmUP::graficGantt() {
    if (!dsUP->isActive() || dsUP->isEmpty()) return;
    TfrmGantt& g = form<TfrmGantt>();
    // Key and title must be set before showing, as the chart window reads its rows by them. The
    // title joins article and partner: article A10 and partner P7 give "A10-P7".
    g.openOnLine(dsUP->asDate(QStringLiteral("data_doc")), dsUP->asString(QStringLiteral("tip_doc")),
                 dsUP->asString(QStringLiteral("nr_doc")), dsUP->asInt(QStringLiteral("scv")),
                 dsUP->asString(QStringLiteral("articol")) + QStringLiteral("-") +
                     dsUP->asString(QStringLiteral("partener")));
    g.showModal();
}

void TfrmUP::cautare() { form<TfrmUP_Cauta>().showForm(); }

void TfrmUP::listarePlanCalitate() {
    if (dsup_plan->isEditing()) dialogs().message(QStringLiteral("Apasati Commit sau Rollback"));
    if (!dsUP->isActive() || dsUP->isEmpty()) return;
    BusyCursor busy;
    // each operation with the first of its employees
    Dataset list(dsUP->connection(), QStringLiteral(R"(
select u.*, a.cod_art, e.nume, e.prenume
  from up_plan u
  join doc_poz p on p.data_doc = u.data_doc and p.tip_doc = u.tip_doc and p.nr_doc = u.nr_doc and p.scv = u.scv
  left join articol a on a.articol = p.articol
  left join lateral (select ang.nume, ang.prenume
                       from up_plan_angajat pa left join angajat ang on ang.marca = pa.marca
                      where pa.data_doc = u.data_doc and pa.tip_doc = u.tip_doc and pa.nr_doc = u.nr_doc
                        and pa.scv = u.scv and pa.activitate = u.activitate and pa.operatie = u.operatie
                      order by pa.marca limit 1) e on true
 where u.data_doc = :data_doc and u.tip_doc = :tip_doc and u.nr_doc = :nr_doc and u.scv = :scv
 order by u.scv_operatie)"));
    list.setObjectName(QStringLiteral("dsup_plan_list"));
    // The list has no master link, so the key of the current line is bound by hand, before
    // opening.
    for (const QString& f : kLineKey) list.setParam(f, dsUP->value(f));
    list.open();
    // The report gets two sources, the operations and the editor's own dataset for the contract
    // line. They are bound by pointer, so the local list has to stay alive and open until the
    // report call returns.
    report::ReportData data;
    data.bind(QStringLiteral("RvDSCup_plan_list"), &list).bind(QStringLiteral("RvDSCUP"), dsUP);
    runLocalReport(QStringLiteral("Rv_Plan_calitate"), QStringLiteral("Plan_Calitate"), data, TfrmUP::reportRunner(),
                   this);
    list.close();
}

bool TfrmUP::pickActivitate() { return pickCode(*dsup_plan, "activitate", win::TfrmUp_Activitati); }

bool TfrmUP::pickOperatie() { return pickCode(*dsup_plan, "operatie", win::TfrmUp_operatii); }

bool TfrmUP::pickLocm() { return pickCode(*dsup_plan, "cod_locm", win::TfrmLocm); }

bool TfrmUP::pickAngajat() {
    // The test is on the whole dataset, not on one field as in pickCode(): in execution the
    // employees are locked through their lock type.
    if (lockType(*dsup_plan_angajat) == LockType::ReadOnly) return false;
    const std::optional<PickedRow> row = qir::pick({win::TfrmAngajat});
    if (!row) return false;
    copyChosen(*dsup_plan_angajat, *row,
               {{QStringLiteral("marca"), QStringLiteral("marca")},
                {QStringLiteral("nume"), QStringLiteral("nume")},
                {QStringLiteral("prenume"), QStringLiteral("prenume")}});
    return true;
}

// Moves the editor to a given contract line and tells whether it is there. Fails on an empty
// document number, on unsaved changes in any of the three datasets, or when the line is not found
// even after reading the list again.
bool TfrmUP::showLine(const PlanLine& line) {
    if (line.doc.nrDoc.isEmpty()) return false;
    const QList<Value> key = {Value(line.doc.dataDoc), Value(line.doc.tipDoc), Value(line.doc.nrDoc), Value(line.scv)};
    // Being on the line already counts as success before the check for unsaved changes, so asking
    // for the current line again neither disturbs an edit nor shows a message.
    if (const auto cur = currentLine(); cur && cur->doc.dataDoc == line.doc.dataDoc &&
                                        cur->doc.tipDoc == line.doc.tipDoc && cur->doc.nrDoc == line.doc.nrDoc &&
                                        cur->scv == line.scv)
        return true;
    // an unsaved line, operation or employee stays where it is
    if (dsUP->isEditing() || dsup_plan->isEditing() || dsup_plan_angajat->isEditing()) {
        dialogs().message(closeText());
        return false;
    }
    // Tries the rows in memory first, which saves a query on each step through the search list;
    // the list is read again just when that fails.
    if (dsUP->isActive() && dsUP->locate(kLineKey, key)) return true;
    // added since the list was read
    requery(*dsUP);
    return dsUP->locate(kLineKey, key);
}

std::optional<PlanLine> TfrmUP::currentLine() const {
    if (!dsUP->isActive() || dsUP->isEmpty()) return std::nullopt;
    return planLine(*dsUP);
}

// ---------------------------------------------------------------- TfrmUP_Cauta

TfrmUP_Cauta::TfrmUP_Cauta() : Form(QStringLiteral("frmUP_Cauta")) {
    setWindowTitle(QStringLiteral("Cautare pozitii de contract"));
    // The same statement as the editor's, but a dataset of its own, so filtering and scrolling
    // here do not touch the editor's rows except through showLine().
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), kLines, this);
    m_ds->setObjectName(QStringLiteral("dsUP_Cauta"));
    // the editor follows the line the search shows
    m_ds->afterScroll += [this](Dataset& d) {
        // m_quiet mutes the scrolls caused by opening, refreshing and filtering in FormShow(),
        // which would otherwise drag the editor from line to line. An empty list has no key to
        // follow.
        if (!m_quiet && !d.isEmpty()) form<TfrmUP>().showLine(planLine(d));
    };
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* bl = new QHBoxLayout(box);
    m_all = new QRadioButton(QStringLiteral("Toate pozitiile de contract"), box);
    m_open = new QRadioButton(QStringLiteral("Pozitiile de contract neinchise"), box);
    // Checked before the toggled signal is connected, so no filter is applied yet; FormShow()
    // applies it once the rows are open.
    m_open->setChecked(true);
    bl->addWidget(m_all);
    bl->addWidget(m_open);
    auto* bCauta = commandButton(this, QStringLiteral("Cauta"), QStringLiteral("btnCauta"));
    bl->addWidget(bCauta);
    root->addWidget(box);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridUP_Cauta"));
    grid->setDataset(m_ds, false);
    grid::GridView& g = grid->grid();
    g.addColumn(QStringLiteral("nr_doc"), QStringLiteral("Contract"));
    g.addColumn(QStringLiteral("data_doc"), QStringLiteral("/"));
    for (const char* f : {"scv", "articol", "cant", "data_emitere", "data_semnare", "data_scadenta", "data_inchidere",
                          "data_incep", "data_sf", "proiectant"})
        g.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    g.addColumn(QStringLiteral("lot"), QStringLiteral("serie"));
    g.addColumn(QStringLiteral("inf_aq"), QStringLiteral("den_scurta"));
    emit g.columnsChanged();
    grid->setReadOnly(true);
    root->addWidget(grid, 1);
    // One connection covers both buttons: they exclude each other, so m_all toggles whichever of
    // the two is chosen.
    connect(m_all, &QRadioButton::toggled, this, [this] { runGuarded([this] { applyFilter(); }); });
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    resize(900, 450);
}

void TfrmUP_Cauta::setOnlyOpen(bool on) {
    (on ? m_open : m_all)->setChecked(true);
    // Called even though the toggle may already have done it: when the button was checked before,
    // setChecked emits nothing and the filter would not be applied.
    applyFilter();
}

bool TfrmUP_Cauta::onlyOpen() const { return m_open->isChecked(); }

void TfrmUP_Cauta::applyFilter() {
    Dataset& ds = *m_ds;
    if (onlyOpen()) {
        // Keeps the lines whose data_sf is null: a line with an end date filled in is hidden, one
        // without is listed. The value is read by source row, since the filter judges rows other
        // than the current one. If the column is missing, nothing is hidden.
        ds.setFilter([](const Dataset& d, int src) {
            const int col = d.fieldIndex(QStringLiteral("data_sf"));
            return col < 0 || d.sourceValue(src, col).isNull();
        });
    } else {
        ds.clearFilter();
    }
}

void TfrmUP_Cauta::FormShow() {
    if (m_showing.shown(m_ds->isActive())) {
        // shown again: read again (a line written meanwhile is listed), on
        // the line it was on; the editor stays where it is
        const QScopedValueRollback<bool> quiet(m_quiet, true);
        readOnRow(*m_ds, kLineKey, [this] {
            m_ds->refresh();
            applyFilter();
        });
        return;
    }
    // first showing: the editor moves once, to the first line listed
    m_quiet = true;
    // The flag is reset on failure as well; left on, it would stop the editor from following the
    // list for as long as the window exists.
    try {
        m_ds->open();
        applyFilter();
    } catch (...) {
        m_quiet = false;
        throw;
    }
    m_quiet = false;
    // Done by hand because the scrolls of the opening were muted. The flag is already off, and
    // with the filter applied the current row is one that is listed.
    if (!m_ds->isEmpty()) form<TfrmUP>().showLine(planLine(*m_ds));
}

// Runs without m_quiet, so a scroll caused by this read does move the editor, unlike the read on
// showing the window again.
void TfrmUP_Cauta::cauta() { requery(*m_ds); }

// ---------------------------------------------------------------- TfrmGantt

TfrmGantt::TfrmGantt() : Form(QStringLiteral("frmGantt")) {
    setWindowTitle(QStringLiteral("Grafic Gantt"));
    // The left join yields one row per employee: an operation with two employees gives two rows,
    // each labelled with the operation and one name, both with the same ordine. An operation
    // without employees keeps its bare label, and one without a predecessor gets -1 in dep.
    dsGantt = new Dataset(roleConnection(ConnectionRole::ConQIR), QStringLiteral(R"(
select u.operatie || coalesce(' ' || a.nume, '') as operatie, u.data_incep_propus, u.scv_operatie as ordine,
       u.data_sf_propus, coalesce(u.scv_operatie_precedenta::integer, -1) as dep
  from up_plan u
  left join view_up_plan_angajat a on a.data_doc = u.data_doc and a.tip_doc = u.tip_doc and a.nr_doc = u.nr_doc
                                  and a.scv = u.scv and a.activitate = u.activitate and a.operatie = u.operatie
 where u.data_doc = :data_doc and u.tip_doc = :tip_doc and u.nr_doc = :nr_doc and u.scv = :scv
 order by u.scv_operatie)"),
                          this);
    dsGantt->setObjectName(QStringLiteral("dsGantt"));
    auto* root = new QVBoxLayout(this);
    auto* bPrint = commandButton(this, QStringLiteral("Print"), QStringLiteral("btnPrint"));
    root->addWidget(bPrint, 0, Qt::AlignLeft);
    root->addWidget(ganttArea(this, m_view), 1);
    m_view->chart().setLinks(true);
    connect(bPrint, &QPushButton::clicked, this,
            [this] { runGuarded([this] { printWithDialog(this, [this](QPrinter& p) { print(p); }); }); });
    resize(1000, 600);
}

void TfrmGantt::openOnLine(const QDate& dataDoc, const QString& tipDoc, const QString& nrDoc, int scv,
                           const QString& title) {
    // Closed before the key changes, so that reload() opens the query anew with the parameters of
    // this line.
    dsGantt->close();
    bindDocumentKey(*dsGantt, {dataDoc, tipDoc, nrDoc});
    dsGantt->setParam(QStringLiteral("scv"), Value(scv));
    m_view->chart().setTitle(title);
    reload();
}

GanttChart& TfrmGantt::chart() { return m_view->chart(); }

void TfrmGantt::reload() {
    // Until openOnLine() has set a line there is nothing to query, so showing or activating the
    // window early is harmless.
    if (dsGantt->param(QStringLiteral("scv")).isNull()) return;
    requery(*dsGantt);
    // The bars are built from the rows just read, so this has to follow the requery;
    // chartChanged() then tells the view that its chart is different.
    m_view->chart().setBars(GanttChart::barsOf(*dsGantt, QStringLiteral("operatie"),
                                               QStringLiteral("data_incep_propus"), QStringLiteral("data_sf_propus"),
                                               QStringLiteral("ordine"), QStringLiteral("dep")));
    m_view->chartChanged();
}

void TfrmGantt::FormShow() { reload(); }
void TfrmGantt::FormActivate() { reload(); }
// The parameters survive the close, so the next showing can read the same line again without
// another openOnLine().
void TfrmGantt::FormClose() { dsGantt->close(); }
void TfrmGantt::print(QPrinter& printer) { m_view->chart().print(printer); }

// ---------------------------------------------------------------- TfrmPerioada

TfrmPerioada::TfrmPerioada() : Form(QStringLiteral("frmPerioada")) {
    setWindowTitle(QStringLiteral("Perioada"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    DataIncep = production::dateEdit(this, QStringLiteral("DataIncep"));
    DataSfarsit = production::dateEdit(this, QStringLiteral("DataSfarsit"));
    DataSfarsit->setDate(QDate::currentDate().addDays(30));
    row->addWidget(new QLabel(QStringLiteral("DataIncep"), this));
    row->addWidget(DataIncep);
    row->addWidget(new QLabel(QStringLiteral("DataSfarsit"), this));
    row->addWidget(DataSfarsit);
    root->addLayout(row);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(bb);
    connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Every activation puts the period back to today and thirty days later, replacing what the fields
// held: on 1 March it becomes 1 March to 31 March.
void TfrmPerioada::FormActivate() {
    DataIncep->setDate(QDate::currentDate());
    DataSfarsit->setDate(DataIncep->date().addDays(30));
}

// No value means the dialog was not accepted, which the caller must tell apart from a chosen
// period.
std::optional<Period> TfrmPerioada::askPeriod() {
    if (showModal() != QDialog::Accepted) return std::nullopt;
    return Period{DataIncep->date(), DataSfarsit->date()};
}

// Works from the period passed in, not from the date fields, so it does not depend on the dialog
// having been shown.
void TfrmPerioada::fillTempGantt(const Period& p) {
    // the rows of the period's plans, numbered in the chart's order
    PlanService(*roleConnection(ConnectionRole::ConQIR)).fillPeriodChart(p.start, p.end);
}

// ---------------------------------------------------------------- TfrmGanttPer

TfrmGanttPer::TfrmGanttPer() : Form(QStringLiteral("frmGanttPer")) {
    setWindowTitle(QStringLiteral("Analiza activitati - Grafice Gantt"));
    // ordered as numbered, so that numbering again gives every row its own number
    dsGantt = new Dataset(roleConnection(ConnectionRole::ConQIR),
                          QStringLiteral("select * from tempgantt order by operatie,data_incep_propus,ordine"), this);
    dsGantt->setObjectName(QStringLiteral("dsGantt"));
    dsGantt->setUpdateTable(QStringLiteral("tempgantt"), {QStringLiteral("ordine")});
    auto* root = new QVBoxLayout(this);
    auto* bPrint = commandButton(this, QStringLiteral("Print"), QStringLiteral("btnPrint"));
    root->addWidget(bPrint, 0, Qt::AlignLeft);
    root->addWidget(ganttArea(this, m_view), 1);
    connect(bPrint, &QPushButton::clicked, this,
            [this] { runGuarded([this] { printWithDialog(this, [this](QPrinter& p) { print(p); }); }); });
    resize(1100, 650);
}

// Reads tempgantt afresh and numbers its rows from 1 in the order of the query, posting one by
// one: rows numbered 4, 9 and 12 become 1, 2 and 3. The dataset is left open for showModalChart().
void TfrmGanttPer::readNumbered() {
    dsGantt->close();
    dsGantt->open();
    int ordine = 1;
    for (dsGantt->first(); !dsGantt->eof(); dsGantt->next()) {
        dsGantt->edit();
        dsGantt->setValue(QStringLiteral("ordine"), ordine++);
        dsGantt->post();
    }
}

// Draws from dsGantt as it stands and does not open it, so readNumbered() must have run before.
// The bars are set ahead of showModal(), which returns just when the window is closed.
int TfrmGanttPer::showModalChart() {
    m_view->chart().setTitle(QStringLiteral("Analiza activitati"));
    m_view->chart().setBars(GanttChart::barsOf(*dsGantt, QStringLiteral("op"), QStringLiteral("data_incep_propus"),
                                               QStringLiteral("data_sf_propus"), QStringLiteral("ordine"),
                                               QStringLiteral("dep")));
    m_view->chartChanged();
    return showModal();
}

GanttChart& TfrmGanttPer::chart() { return m_view->chart(); }
// Prints the same chart object that is on screen, with the title and bars last set by
// showModalChart().
void TfrmGanttPer::print(QPrinter& printer) { m_view->chart().print(printer); }

QIR_REGISTER_WINDOW(TfrmUP)
QIR_REGISTER_WINDOW(TfrmUP_Cauta)
QIR_REGISTER_WINDOW(TfrmGantt)
QIR_REGISTER_WINDOW(TfrmPerioada)
QIR_REGISTER_WINDOW(TfrmGanttPer)

} // namespace qir
