/*
 * Searches internal orders on the server and lets the operator edit them, pick one, or pick a
 * superior order. The order windows open with an empty list; the search button, Enter or a radio
 * button raises `searchRequested`, the window's `cauta` answers it, and ComIntSearch::run checks
 * the field, builds the statement and reopens the window's dataset. Accepting before a search
 * starts one in place of closing. The order groups and client contracts at the end are plain code
 * lists that do not use this search.
 */
#include "masterdata/orders/FrmCom_int.h"

#include "app/families/CodeListLinks.h"
#include "app/windows/FrmGridStyle.h"
#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/grid/GridWidget.h"
#include "core/grid/OperatorHeaders.h"
#include "masterdata/accounts/FrmConta.h"
#include "masterdata/orders/FrmCorectieDestinatie.h"
#include "masterdata/company/CompanyCodeLists.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/accounts/FrmMoneda.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/orders/FrmToDoListAgTurismRezervare.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qir {

// ---------------------------------------------------------------- search box

ComIntSearch::ComIntSearch(QStringList fields, QWidget* parent) : QObject(parent), m_fields(std::move(fields)) {
    m_box = new QWidget(parent);
    auto* l = new QHBoxLayout(m_box);
    l->setContentsMargins(0, 0, 0, 0);
    cbCamp = new QComboBox(m_box);
    cbCamp->setObjectName(QStringLiteral("cbCamp"));
    cbCamp->setEditable(true);
    // the columns' headers shown, their fields kept as the items' data; a typed text is a field
    for (const QString& field : m_fields) cbCamp->addItem(grid::operatorHeader(field), field);
    cbPozitie = new QComboBox(m_box);
    cbPozitie->setObjectName(QStringLiteral("cbPozitie"));
    // The order of these items matters, because `set` and `run` translate between the index and a
    // Potrivire by position.
    cbPozitie->addItems(ServerSearch::potriviri());
    edCauta = new QLineEdit(m_box);
    edCauta->setObjectName(QStringLiteral("edCauta"));
    edCauta->setMinimumWidth(edCauta->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('M'))));
    btnCauta = new QPushButton(QStringLiteral("Cauta"), m_box);
    btnCauta->setObjectName(QStringLiteral("btnCauta"));
    // Enter in the text already starts the search through `returnPressed`; with auto-default on,
    // the dialog could take Enter as a press of this button too.
    btnCauta->setAutoDefault(false);
    rbToate = new QRadioButton(QStringLiteral("Toate comenzile"), m_box);
    rbToate->setObjectName(QStringLiteral("rbToate"));
    rbDeschise = new QRadioButton(QStringLiteral("Comenzile deschise"), m_box);
    rbDeschise->setObjectName(QStringLiteral("rbDeschise"));
    rbDeschise->setChecked(true);
    l->addWidget(cbCamp);
    l->addWidget(cbPozitie);
    l->addWidget(edCauta, 1);
    l->addWidget(btnCauta);
    l->addWidget(rbToate);
    l->addWidget(rbDeschise);
    connect(btnCauta, &QPushButton::clicked, this, &ComIntSearch::searchRequested);
    connect(edCauta, &QLineEdit::returnPressed, this, &ComIntSearch::searchRequested);
    // `setChecked` does not emit `clicked`, so `set` can switch the radio buttons without starting
    // a search.
    connect(rbToate, &QRadioButton::clicked, this, &ComIntSearch::searchRequested);
    connect(rbDeschise, &QRadioButton::clicked, this, &ComIntSearch::searchRequested);
}

// Fills the controls and starts nothing. A field that is not among the items is put in as typed
// text, which `run` later reads as a field name and searchSql refuses if it is not allowed.
void ComIntSearch::set(const QString& text, const QString& field, Potrivire p, bool deschise) {
    const int i = cbCamp->findData(field);
    if (i >= 0)
        cbCamp->setCurrentIndex(i);
    else
        cbCamp->setCurrentText(field);
    cbPozitie->setCurrentIndex(p == Potrivire::Niciuna ? -1 : int(p));
    (deschise ? rbDeschise : rbToate)->setChecked(true);
    edCauta->setText(text);
}

bool ComIntSearch::doarDeschise() const { return rbDeschise->isChecked(); }

// The field goes into the statement as a name, which cannot be bound as a parameter, so it must be
// one of `allowed`; anything else raises a UserError. The statement contains `:data_co` only when
// open orders alone are asked for, so the caller sets that parameter only then.
QString ComIntSearch::searchSql(const QString& columns, const QString& field, const QStringList& allowed,
                                bool doarDeschise) {
    if (!allowed.contains(field))
        throw UserError(QStringLiteral("Cautarea se face doar dupa: %1").arg(allowed.join(QStringLiteral(", "))));
    // a prefix index on lower(com_int) serves the order's code (db/masterdata/orders/40_com_int.sql)
    QString sql = QStringLiteral("select %1 from com_int where %2")
                      .arg(columns, ServerSearch::condition(QStringLiteral("com_int.") + quoteIdent(field),
                                                            ServerSearch::Index::LowerPrefix));
    // Open means no end date or one not before `:data_co`. With the 15th bound, an order ending on
    // the 15th stays and one ending on the 14th is left out.
    if (doarDeschise) sql += QStringLiteral(" and ((data_sf is null) or (data_sf >= :data_co))");
    return sql + QStringLiteral(" order by com_int");
}

// A real date is needed because a comparison with null is never true and would drop each order
// that has an end date.
QDate ComIntSearch::closeDate(const QDate& dataCO) {
    // No close date: the zero date, before every order's end.
    return dataCO.isValid() ? dataCO : QDate(1899, 12, 30);
}

// Replaces the contents of `ds` with the orders found. The dataset is closed first and opened
// last, so a refused field leaves it closed and no earlier result can pass for the new one.
void ComIntSearch::run(Dataset& ds, const QString& columns, const QDate& dataCO) {
    BusyCursor busy;
    ds.close();
    // Read once, so that the statement and its `data_co` parameter agree.
    const bool deschise = doarDeschise();
    // The field is checked before anything is sent.
    const int i = cbCamp->currentIndex();
    // Typing in an editable drop-down changes the text but not the index. If the text is still the
    // item's caption, the item's data is the field; if the operator typed `com_int` over it, the
    // typed text, trimmed, is the field.
    const QString field = i >= 0 && cbCamp->itemText(i) == cbCamp->currentText() ? cbCamp->itemData(i).toString()
                                                                                 : cbCamp->currentText().trimmed();
    const QString sql = searchSql(columns, field, m_fields, deschise);
    const QString pat = ServerSearch::pattern(edCauta->text(), ServerSearch::potrivireAt(cbPozitie->currentIndex()));
    ds.setSql(sql);
    ds.setParam(QStringLiteral("pattern"), Value(pat));
    if (deschise) ds.setParam(QStringLiteral("data_co"), Value(closeDate(dataCO)));
    ds.open();
    keepInterfaceAlive();
}

// ---------------------------------------------------------------- the list

namespace {

CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmCom_int"), QStringLiteral("Comenzi interne"), QStringLiteral("Com_int"),
                   QStringLiteral("com_int"), {QStringLiteral("com_int")});
    // Closed until the first search.
    s.sql = QStringLiteral("select * from com_int where false");
    // Field, heading and width. Some headings differ from the fields: `coef_pret` shows as coef1,
    // `fire_order` as coef3 and `da_nu_returnare_piese_inlocuite` as Turism, so code must look
    // columns up by field.
    s.columns = {{"com_int", "ComInt", 25},
                 {"den_comanda", "DenumireComanda", 40},
                 {"data_incep", "DataInceput", 10},
                 {"data_sf", "DataSfarsit", 10},
                 {"com_int_sup", "ComIntSup", 25},
                 {"gr_com_int", "GrComInt", 20},
                 {"tip_com_int", "TipComInt", 15},
                 {"data_confirmare_decont", "DataConfirmareDecont", 18},
                 {"partener", "Partener", 30},
                 {"da_nu_voucher", "Vou", 4},
                 {"conts_gest", "ContsGest", 7},
                 {"conta_gest", "ContaGest", 25},
                 {"tara_destinatie", "TaraDestinatie", 20},
                 {"oras_destinatie", "OrasDestinatie", 20},
                 {"to_do_list_mod_transport", "ToDoListModTransport", 30},
                 {"aeroport_destinatie", "AeroportDestinatie", 10},
                 {"ora_plecare", "OraPlecare", 5},
                 {"ora_sosire", "OraSosire", 5},
                 {"zi_din_saptamana", "ZiDinSaptamana", 10},
                 {"loc", "Loc", 25},
                 {"tip_centru_cost", "TipCentruCost", 10},
                 {"da_nu_regie", "Regie", 5},
                 {"moneda", "Moneda", 3},
                 {"eu_punct_lucru", "EuPunctLucru", 30},
                 {"tara_plecare", "TaraPlecare", 20},
                 {"oras_plecare", "OrasPlecare", 20},
                 {"aeroport_plecare", "AeroportPlecare", 10},
                 {"nume_hotel", "NumeHotel", 30},
                 {"val_comanda", "ValComanda", 12},
                 {"coef_pret", "coef1", 8},
                 {"proc_regie_controlat", "Coef2", 8},
                 {"fire_order", "coef3", 8},
                 {"nr_ore_manopera", "NrOreManopera", 10},
                 {"stare_aproviz", "stare_aproviz", 15},
                 {"obs_aproviz", "Observatii", 40},
                 {"data_export", "data_export", 18},
                 {"data_import", "data_import", 18},
                 {"cant_lans", "Cant", 10},
                 {"da_nu_in_postcalcul", "Postcalcul", 6},
                 {"id_auto", "id_auto", 25},
                 {"km_bord", "km_bord", 8},
                 {"da_nu_returnare_piese_inlocuite", "Turism", 6},
                 {"data_sf_estimata", "DataSfarsitEstimata", 10},
                 {"data_sf_initiala", "DataSfarsitInitiala", 10, true},
                 {"data_emitere", "DataEmitere", 10},
                 {"emitent_com_int", "Responsabil", 20},
                 {"discontinued", "Inactiv", 6}};
    s.inactivCaption = QStringLiteral("Inactiv");
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("com_int"), QStringLiteral("den_comanda"), QStringLiteral("eu_punct_lucru")};
    s.filterRow = true;
    s.exportOpen = true;
    s.closing = ClosingCheck::ApasatiCommit;
    s.focus = ShowFocus::Grid;
    const auto conta = win::TfrmConta;
    // Each pair is the picked field, then the order's field. Both account columns use this list,
    // so picking from either one fills `conts_gest` and `conta_gest` together and they come from
    // the same account.
    const QList<PickCopy> contCopy = {{QStringLiteral("conts"), QStringLiteral("conts_gest")},
                                      {QStringLiteral("conta"), QStringLiteral("conta_gest")}};
    s.pickers = {
        listPicker(QStringLiteral("com_int_sup"), win::TfrmCom_int_sup,
                   {{QStringLiteral("com_int"), QStringLiteral("com_int_sup")}}),
        listPicker(QStringLiteral("gr_com_int"), win::TfrmGr_com_int,
                   {{QStringLiteral("gr_com_int"), QStringLiteral("gr_com_int")}}),
        listPicker(QStringLiteral("conts_gest"), conta, contCopy),
        listPicker(QStringLiteral("conta_gest"), conta, contCopy),
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
        listPicker(QStringLiteral("loc"), win::TfrmLoc, {{QStringLiteral("loc"), QStringLiteral("loc")}}),
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}})};
    return s;
}

// Still in the grid and in the dataset, just not visible at the start. Of the three coefficients,
// coef1 and coef3 are hidden and Coef2 stays visible.
const QStringList kHidden = {"coef_pret",   "fire_order", "stare_aproviz", "data_export",
                             "data_import", "id_auto",    "km_bord"};

} // namespace

TComIntSearchWindow::TComIntSearchWindow(CodeListSpec spec, QStringList fields, QWidget* parent)
    : TCodeListWindow(std::move(spec), parent) {
    m_search = new ComIntSearch(std::move(fields), this);
    topBar()->insertWidget(0, m_search->widget(), 2);
    // The call is made when a search is asked for, not during construction, so it reaches the
    // derived class's `cauta`.
    connect(m_search, &ComIntSearch::searchRequested, this, [this] { runGuarded([this] { cauta(); }); });
}

void TComIntSearchWindow::FormShow() {
    // The base goes first, so that the focus set here is the last one, also where the spec asks
    // for the grid.
    TCodeListWindow::FormShow();
    m_search->edCauta->setFocus();
}

// An accepted window must have a row to hand over. During an edit the checks are skipped and the
// base decides, cancelling goes straight through, and the result turns to rejected when the list
// is empty or no row has the focus.
void TComIntSearchWindow::done(int r) {
    if (r == QDialog::Accepted && !ds().isEditing()) {
        if (!ds().isActive()) {
            // Nothing was searched yet: load the list and let the operator choose.
            runGuarded([this] { cauta(); });
            return;
        }
        if (ds().isEmpty() || grid().focusedRow() < 0) r = QDialog::Rejected;
    }
    TCodeListWindow::done(r);
}

TfrmCom_int::TfrmCom_int(QWidget* parent)
    : TComIntSearchWindow(windowSpec(), {QStringLiteral("com_int")}, parent),
      dsToDoListModTransport(roleConnection(ConnectionRole::PgConn),
                             QStringLiteral("select * from to_do_list_mod_transport where not discontinued order by "
                                            "to_do_list_mod_transport")) {
    dsToDoListModTransport.setParent(this);
    dsToDoListModTransport.setObjectName(QStringLiteral("dsToDoListModTransport"));

    auto* buttons = new QHBoxLayout;
    const auto addButton = [&](const QString& caption, const QString& name, void (TfrmCom_int::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        // `slot` is copied into the lambda, which runs long after `addButton` has returned.
        connect(b, &QPushButton::clicked, this, [this, slot] { runGuarded([this, slot] { (this->*slot)(); }); });
        buttons->addWidget(b);
    };
    addButton(QStringLiteral("Corectii Destinatii"), QStringLiteral("btnCorectiiDestinatii"),
              &TfrmCom_int::corectiiDestinatii);
    addButton(QStringLiteral("ToDoList AgTurismRezervare"), QStringLiteral("btnToDoList"), &TfrmCom_int::toDoList);
    addButton(QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"), QStringLiteral("btnModPrezentare"),
              &TfrmCom_int::modPrezentareGrid);
    addButton(QStringLiteral("ImportCurseAvioane"), QStringLiteral("btnImportCurseAvioane"),
              &TfrmCom_int::importCurseAvioane);
    buttons->addStretch();
    if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->insertLayout(1, buttons);

    grid::GridView& g = grid();
    for (const QString& f : kHidden)
        if (grid::GridColumn* c = g.column(f)) c->visible = false;
    if (grid::GridColumn* c = g.column(QStringLiteral("partener"))) {
        c->kind = grid::ColumnKind::Button;
        c->onButton = [this](grid::GridView& gv, int row) {
            // The clicked row is made current first, since pickPartener writes to the dataset's
            // current row and the button may have been pressed in another.
            gv.setFocusedRow(row);
            pickPartener();
        };
    }
    if (grid::GridColumn* c = g.column(QStringLiteral("to_do_list_mod_transport")))
        c->kind = grid::ColumnKind::DropDown;
    emit g.columnsChanged();

    // A new order belongs to the operator and, when he has one, to his work point.
    ds().onNewRecord += [this](Dataset& d) {
        const OperatorProfile& o = profile();
        // An operator without a work point gives the order a null one. The profile is read when
        // the row is made, not when the window opens.
        d.setValue(QStringLiteral("eu_punct_lucru"), o.gEuPunctLucru.isNull() ? Value() : o.gEuPunctLucru);
        d.setValue(QStringLiteral("emitent_com_int"), Value(o.gEmitent));
        // Explicit false, because a null flag is neither true nor false in SQL and a condition
        // such as `not discontinued` would leave the new order out.
        for (const char* f :
             {"da_nu_voucher", "da_nu_regie", "da_nu_in_postcalcul", "da_nu_returnare_piese_inlocuite", "discontinued"})
            d.setValue(QString::fromLatin1(f), Value(false));
    };
    // Attached before the first `cauta` opens the dataset, so the first load fills the drop-down
    // too. Column 0 of `select *` is taken, so `to_do_list_mod_transport` has to stay the table's
    // first column.
    dsToDoListModTransport.afterOpen += [this](Dataset& d) {
        QStringList items;
        for (int r = 0; r < d.recordCount(); ++r) items << d.valueAt(r, 0).asString();
        if (grid::GridColumn* c = grid().column(QStringLiteral("to_do_list_mod_transport"))) c->items = items;
    };
}

void TfrmCom_int::cauta() {
    // If the search is refused or fails, the exception leaves here and the drop-down's list is not
    // loaded. The first search opens that list, a later one reads it again.
    m_search->run(ds(), QStringLiteral("*"), profile().gDataCOContabilitate);
    if (dsToDoListModTransport.isActive())
        dsToDoListModTransport.refresh();
    else
        dsToDoListModTransport.open();
}

// Needs a row to write into: an empty list will do only while a new order is being entered.
// Returns false when there is none or when the operator picks nobody, and the order is then
// unchanged.
bool TfrmCom_int::pickPartener() {
    if (!ds().isActive() || (ds().isEmpty() && !ds().isEditing())) return false;
    const std::optional<PickedRow> partener = qir::pick({win::TfrmPartener, {.role = QStringLiteral("client")}});
    if (!partener) return false;
    copyPicked(*partener, {{"partener", "partener"}}, ds());
    return true;
}

void TfrmCom_int::corectiiDestinatii() {
    requireBrowse(ds(), &gridWidget());
    form<TfrmCorectieDestinatie>().start();
}

void TfrmCom_int::toDoList() {
    // Without a current order an empty Value is passed on, rather than refusing the call.
    const Value comInt = ds().isActive() && !ds().isEmpty() ? ds().value(QStringLiteral("com_int")) : Value();
    form<TfrmToDoListAgTurismRezervare>().showFor(comInt);
}

void TfrmCom_int::modPrezentareGrid() {
    TfrmGridStyle* st = frmGridStyle();
    st->v_grid_name = QStringLiteral("ComInt");
    st->v_grid = &grid();
    st->showForm();
}

void TfrmCom_int::importCurseAvioane() {
    if (Form* w = findWindow(win::TfrmImportCurseAvioaneExcel)) {
        w->showForm();
        return;
    }
    dialogs().message(QStringLiteral("Importul curselor de avion nu este disponibil inca."));
}

QIR_REGISTER_WINDOW(TfrmCom_int)

grid::GridWidget* orderGrid(QWidget* parent, const QString& name, Dataset& ds, const QList<OrderGridColumn>& columns) {
    // `parent` owns the grid. Columns are added in the order of the list; field names and captions
    // are read as Latin-1, and the view is told once, after the last column is complete.
    auto* w = new grid::GridWidget(parent);
    w->setObjectName(name);
    w->setDataset(&ds, false);
    grid::GridView& g = w->grid();
    for (const OrderGridColumn& c : columns) {
        grid::GridColumn& col = g.addColumn(QString::fromLatin1(c.field), QString::fromLatin1(c.caption));
        col.readOnly = c.readOnly;
        col.width = c.width;
    }
    emit g.columnsChanged();
    return w;
}

// ---------------------------------------------------------------- the superior-order picker

namespace {
const QString kSupColumns = QStringLiteral("com_int, den_comanda");

CodeListSpec supSpec() {
    CodeListSpec s(QStringLiteral("frmCom_int_sup"), QStringLiteral("Comanda interna superioara"),
                   QStringLiteral("Com_int"), QStringLiteral("com_int"), {QStringLiteral("com_int")});
    // `where false` gives the dataset its columns without reading an order; the first search
    // replaces the statement and selects the same two fields through `kSupColumns`.
    s.sql = QStringLiteral("select com_int, den_comanda from com_int where false");
    s.columns = {{"com_int", "ComInt", 25}, {"den_comanda", "DenumireComanda", 40}};
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}
} // namespace

TfrmCom_int_sup::TfrmCom_int_sup(QWidget* parent)
    : TComIntSearchWindow(supSpec(), {QStringLiteral("com_int"), QStringLiteral("den_comanda")}, parent) {
    // read-only list that keeps its filter
    gridWidget().setNavigatorButtons(grid::NavFirst | grid::NavPrior | grid::NavNext | grid::NavLast |
                                     grid::NavRefresh);
}

void TfrmCom_int_sup::cauta() {
    // The operator's filter would also apply to the new rows and could hide what the search found.
    // It is switched off and not cleared, so its conditions remain.
    grid().filter().setActive(false);
    grid().applyFilter();
    m_search->run(ds(), kSupColumns, profile().gDataCOContabilitate);
}

QIR_REGISTER_WINDOW(TfrmCom_int_sup)

// ---------------------------------------------------------------- groups of internal orders

static CodeListSpec grComIntSpec() {
    CodeListSpec s(QStringLiteral("frmGr_com_int"), QStringLiteral("Grupe comenzi interne"),
                   QStringLiteral("Gr_com_int"), QStringLiteral("gr_com_int"), {QStringLiteral("gr_com_int")});
    s.columns = {{"gr_com_int", "gr_com_int", 20}, {"discontinued", "inactiv"}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactivCaption = QStringLiteral("inactiv");
    s.closing = ClosingCheck::None;
    return s;
}

TfrmGr_com_int::TfrmGr_com_int(QWidget* parent) : TCodeListWindow(grComIntSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGr_com_int)

// ---------------------------------------------------------------- client contracts

static CodeListSpec contractSpec() {
    CodeListSpec s(QStringLiteral("frmContract"), QStringLiteral("Contracte clienti"), QStringLiteral("Contract"),
                   QString(), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    // The type is fixed here, so `tip_doc` is the same in each row; it is still part of the key,
    // which takes date, type and number together. No table name is given above, which goes with
    // the list being read-only.
    s.sql = QStringLiteral("select * from doc where tip_doc='Contr_C' order by data_doc,nr_doc");
    s.columns = {{QStringLiteral("data_doc"), QStringLiteral("Data doc")},
                 {QStringLiteral("tip_doc"), QStringLiteral("Tip doc"), 7},
                 {QStringLiteral("nr_doc"), QStringLiteral("Nr doc"), 15},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("curs"), QStringLiteral("Curs")},
                 {QStringLiteral("tip_doc_fel"), QStringLiteral("Fel"), 15},
                 {QStringLiteral("data_inchidere"), QStringLiteral("Data inchidere")},
                 {QStringLiteral("data_incep"), QStringLiteral("Data incep")},
                 {QStringLiteral("data_sf"), QStringLiteral("Data sf")},
                 {QStringLiteral("partener"), QStringLiteral("Partener"), 40},
                 {QStringLiteral("obs_txt"), QStringLiteral("Obs"), 40}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.readOnly = true;
    s.okCaption = QStringLiteral("OK");
    return s;
}

TfrmContract::TfrmContract(QWidget* parent) : TCodeListWindow(contractSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmContract)

} // namespace qir
