/*
 * Keeps metered devices, their counter readings and the article lines of a reading in three
 * chained datasets, and turns readings into consumption vouchers and client invoices. Each dataset
 * takes its parameters from the current row of the one above it, so the actions work on the
 * readings of the current device. The readings carry the date of the document issued for them,
 * which is how both issuing actions find the free ones, and the reading's period is written before
 * the document is issued. The search window has a list of its own and moves the device window
 * through showDevice. The invoice dialog gets its values through propune, issues the invoice
 * itself and then closes.
 */
#include "production/service/FrmAparateContor.h"
#include "production/WindowParts.h"
#include "production/DocumentLookups.h"
#include "production/service/MeteredDeviceService.h"
#include "app/services/AppService.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/SqlCatalog.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace qir {

namespace {
// Has to stay equal to the literal in kObiect: a new device gets this type, and with another text
// it would drop out of the list at the next read.
const QString kTip = QStringLiteral("Aparate cu contor");
const QString kObiect =
    QStringLiteral("select * from obiect_urm_chelt where tip_obiect_urm_chelt='Aparate cu contor' order by nr_obiect");
// The order is more than display: scriePerioada and generareArticoleCitireNoua walk upwards from a
// row to find the spiral's previous reading. With rows (spiral 1, January), (1, February), (2,
// January), the second row finds the first, and the third finds none. Without data_citire after
// nr_spira the nearest row above could be a later reading.
const QString kCitiri = QStringLiteral(
    "select * from obiect_urm_chelt_contor where nr_obiect = :nr_obiect order by nr_obiect,nr_spira,data_citire");
const QString kDet = QStringLiteral(
    "select * from obiect_urm_chelt_contor_det where nr_obiect =:nr_obiect and nr_spira = :nr_spira and data_citire = "
    ":data_citire order by nr_obiect,nr_spira,scv,data_citire,articol");
QIR_SQL_STATEMENT("production", "contor/dsobiect_urm_chelt", kObiect)
QIR_SQL_STATEMENT("production", "contor/dsobiect_urm_chelt_contor", kCitiri)
QIR_SQL_STATEMENT("production", "contor/dsobiect_urm_chelt_contor_det", kDet)

using production::button;
using production::dateEdit;
using production::gridOver;

} // namespace

// Datasets are created from the outermost inwards because setMaster needs the master to exist, and
// the grids come after them because they are built over the datasets.
TfrmAparateContor::TfrmAparateContor() : Form(QStringLiteral("frmAparateContor")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Aparate cu contorizare"));
    Connection* c = roleConnection(ConnectionRole::ConQIR);
    m_obiect = new Dataset(c, kObiect, this);
    m_obiect->setObjectName(QStringLiteral("dsobiect_urm_chelt"));
    m_obiect->setUpdateTable(QStringLiteral("obiect_urm_chelt"), {QStringLiteral("nr_obiect")});
    m_obiect->onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("tip_obiect_urm_chelt"), Value(kTip));
        d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    };
    m_citiri = new Dataset(c, kCitiri, this);
    m_citiri->setObjectName(QStringLiteral("dsobiect_urm_chelt_contor"));
    m_citiri->setUpdateTable(QStringLiteral("obiect_urm_chelt_contor"),
                             {QStringLiteral("nr_obiect"), QStringLiteral("nr_spira"), QStringLiteral("data_citire")});
    m_citiri->setMaster(m_obiect, {{QStringLiteral("nr_obiect"), QStringLiteral("nr_obiect")}});
    // A new reading is tied to the current device here, while nr_spira and data_citire, also parts
    // of its key, are left to be filled in.
    m_citiri->onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("nr_obiect"), m_obiect->value(QStringLiteral("nr_obiect")));
        d.setValue(QStringLiteral("emitent"), Value(profile().gEmitent));
    };
    m_det = new Dataset(c, kDet, this);
    m_det->setObjectName(QStringLiteral("dsobiect_urm_chelt_contor_det"));
    // scv is the last part of the key, so the same line number can occur again under another
    // reading.
    m_det->setUpdateTable(QStringLiteral("obiect_urm_chelt_contor_det"),
                          {QStringLiteral("nr_obiect"), QStringLiteral("nr_spira"), QStringLiteral("data_citire"),
                           QStringLiteral("scv")});
    m_det->setMaster(m_citiri, {{QStringLiteral("nr_obiect"), QStringLiteral("nr_obiect")},
                                {QStringLiteral("nr_spira"), QStringLiteral("nr_spira")},
                                {QStringLiteral("data_citire"), QStringLiteral("data_citire")}});
    // The three key columns of the reading are copied from the master row; without them the new
    // line would not match the parameters of kDet and would be missing after the next read.
    m_det->onNewRecord += [this](Dataset& d) {
        for (const char* f : {"nr_obiect", "nr_spira", "data_citire"})
            d.setValue(QString::fromLatin1(f), m_citiri->value(QString::fromLatin1(f)));
        // The number is asked for with the same three master values that were just copied, and on
        // the dataset's own connection.
        d.setValue(QStringLiteral("scv"), MeteredDeviceService(*m_det->connection())
                                              .nextArticleScv({m_citiri->value(QStringLiteral("nr_obiect")),
                                                               m_citiri->value(QStringLiteral("nr_spira")),
                                                               m_citiri->value(QStringLiteral("data_citire"))}));
    };

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* bCauta = button(this, QStringLiteral("Cautare"), QStringLiteral("btnCautare"));
    auto* bMag = button(this, QStringLiteral("Gestiune"), QStringLiteral("btnGestiune"));
    auto* bCl = button(this, QStringLiteral("Client"), QStringLiteral("btnClient"));
    auto* bLoc = button(this, QStringLiteral("Locatie"), QStringLiteral("btnLocatie"));
    auto* bGrupa = button(this, QStringLiteral("Grupa"), QStringLiteral("btnGrupa"));
    auto* bSubgrupa = button(this, QStringLiteral("Subgrupa"), QStringLiteral("btnSubgrupa"));
    auto* bNrInv = button(this, QStringLiteral("Nr_inv"), QStringLiteral("btnNrInv"));
    for (QPushButton* b : {bCauta, bMag, bCl, bLoc, bGrupa, bSubgrupa, bNrInv}) top->addWidget(b);
    top->addStretch(1);
    root->addLayout(top);
    auto* gObiect = gridOver(this, m_obiect, QStringLiteral("gridObiect"),
                             {{"nr_obiect", "Aparat"},
                              {"den_obiect", "den_obiect"},
                              {"tip_obiect_urm_chelt_grupa", "Grupa"},
                              {"tip_obiect_urm_chelt_subgrupa", "Subgrupa"},
                              {"magazie", "Gestiune"},
                              {"partener", "Client"},
                              {"loc", "Locatie"},
                              {"com_int", "com_int"},
                              {"nr_inv", "Nr_inv"},
                              {"discontinued", "discontinued"}});
    root->addWidget(gObiect, 1);
    auto* gCitiri = gridOver(this, m_citiri, QStringLiteral("gridCitiri"),
                             {{"data_citire", "data_citire"},
                              {"nr_spira", "nr_spira"},
                              {"cine_citeste_contor", "cine_citeste_contor"},
                              {"contor_resetat", "contor_resetat"},
                              {"data_doc_bc", "data_doc_bc"},
                              {"tip_doc_bc", "tip_doc_bc"},
                              {"nr_doc_bc", "nr_doc_bc"},
                              {"data_doc_factci", "data_doc_factci"},
                              {"tip_doc_factci", "tip_doc_factci"},
                              {"nr_doc_factci", "nr_doc_factci"},
                              {"emitent", "emitent"}});
    root->addWidget(gCitiri, 1);
    auto* gDet = gridOver(this, m_det, QStringLiteral("gridArticole"),
                          {{"scv", "scv"},
                           {"articol", "articol"},
                           {"contor", "contor"},
                           {"cant_proba", "cant_proba"},
                           {"pret_vanz_lei", "pret_vanz_lei"}});
    root->addWidget(gDet, 1);
    auto* actions = new QHBoxLayout;
    auto* bBC = button(this, QStringLiteral("Generare Bon Consum"), QStringLiteral("btnGenerareBC"));
    auto* bFact = button(this, QStringLiteral("Generare Factura"), QStringLiteral("btnGenerareFactura"));
    auto* bArt =
        button(this, QStringLiteral("Generare Articole Citire Noua "), QStringLiteral("btnArticoleCitireNoua"));
    for (QPushButton* b : {bBC, bFact, bArt}) actions->addWidget(b);
    actions->addStretch(1);
    root->addLayout(actions);
    watchDataset(m_obiect, gObiect);
    watchDataset(m_citiri, gCitiri);
    watchDataset(m_det, gDet);

    connect(bCauta, &QPushButton::clicked, this, [] { runGuarded([] { form<TfrmAparateContorCauta>().showForm(); }); });
    // the device's look-ups, by the button's caption
    const QList<QPair<QPushButton*, QString>> lookups = {
        {bMag, QStringLiteral("Gestiune")},      {bCl, QStringLiteral("Client")},
        {bLoc, QStringLiteral("Locatie")},       {bGrupa, QStringLiteral("Grupa")},
        {bSubgrupa, QStringLiteral("Subgrupa")}, {bNrInv, QStringLiteral("Nr_inv")}};
    // `control` is captured by value, so every button keeps its own copy of the caption; a
    // reference would point into the local list, which is gone when the constructor returns.
    for (const auto& [b, control] : lookups)
        connect(b, &QPushButton::clicked, this, [this, control] { runGuarded([this, control] { alege(control); }); });
    // who read the counter; the article of a line, with its sale price
    new FormGridButtons({this, gCitiri, m_citiri},
                        {listPicker<FormGrid>(DocPart::None, QStringLiteral("cine_citeste_contor"), win::TfrmEmitent,
                                              {{"emitent", "cine_citeste_contor"}})});
    // Kept in a member because alegeArticol runs the same picker from code. The sale price is
    // copied together with the article, so choosing another article also replaces the price.
    m_detPickers = new FormGridButtons(
        {this, gDet, m_det}, {listPicker<FormGrid>(DocPart::None, QStringLiteral("articol"), win::TfrmArticol,
                                                   {{"articol", "articol"}, {"pret_vanz_lei", "pret_vanz_lei"}})});
    connect(bBC, &QPushButton::clicked, this, [this] { runGuarded([this] { generareBonConsum(); }); });
    connect(bFact, &QPushButton::clicked, this, [this] { runGuarded([this] { generareFactura(); }); });
    connect(bArt, &QPushButton::clicked, this, [this] { runGuarded([this] { generareArticoleCitireNoua(); }); });
    resize(1100, 760);
}

// Shows a pick list and copies one column of the chosen row into the dataset's current row.
// Returns false, with nothing changed, when the dataset is closed, when it has no row to write to,
// or when nothing was chosen. An empty dataset in edit is accepted, since its new row can take the
// value.
bool TfrmAparateContor::pick(KeyOf<PickList> list, const QString& field, const QString& pickField, Dataset* ds) {
    if (!ds->isActive() || (ds->isEmpty() && !ds->isEditing())) return false;
    // The qualifier is needed: inside this class an unqualified `pick` finds the member function,
    // which hides the free one.
    const std::optional<PickedRow> row = qir::pick({list});
    if (!row) return false;
    copyPicked(*row, {{pickField, field}}, *ds);
    return true;
}

// Translates a button's caption into a pick list and the device field it fills. An unknown caption
// returns false without showing a list.
bool TfrmAparateContor::alege(const QString& control) {
    struct Lookup {
        const char* control;
        KeyOf<PickList> list;
        const char *field, *pickField;
    };
    // The captions must match those paired with the buttons in the constructor, so a new look-up
    // button needs an entry in both places.
    static const Lookup kLookups[] = {
        {"Gestiune", win::TfrmMagazie, "magazie", "magazie"},
        {"Locatie", win::TfrmLoc, "loc", "loc"},
        {"Grupa", win::TfrmTip_obiect_urm_chelt_grupa, "tip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa"},
        {"Subgrupa", win::TfrmTip_obiect_urm_chelt_subgrupa, "tip_obiect_urm_chelt_subgrupa",
         "tip_obiect_urm_chelt_subgrupa"},
        {"Nr_inv", win::TfrmMifix, "nr_inv", "nr_inv"},
    };
    if (control == QLatin1String("Client")) {
        // the partner list hands its row over through its card
        return pick(win::TfrmPartener, QStringLiteral("partener"), QStringLiteral("partener"), m_obiect);
    }
    for (const Lookup& l : kLookups)
        if (control == QLatin1String(l.control))
            return pick(l.list, QString::fromLatin1(l.field), QString::fromLatin1(l.pickField), m_obiect);
    return false;
}

// Takes the same path as the button in the grid, so the article and its price are filled in the
// same way.
bool TfrmAparateContor::alegeArticol() { return m_detPickers->run(QStringLiteral("articol")); }

// The order is device, readings, lines, since each level reads its parameters from the row the
// level above stands on. Datasets already open are read again, which brings in changes made while
// the window was hidden.
void TfrmAparateContor::FormShow() {
    if (m_obiect->isActive())
        m_obiect->refresh();
    else
        m_obiect->open();
    if (m_citiri->isActive())
        m_citiri->refresh();
    else
        m_citiri->open();
    if (m_det->isActive())
        m_det->refresh();
    else
        m_det->open();
    // By the order of kCitiri this is the newest reading of the last spiral, which need not be the
    // newest of the device: with spiral 1 read in May and spiral 2 in April, it lands on April.
    if (!m_citiri->isEmpty()) m_citiri->last();
}

// `row` is an index into the readings as loaded, so the current row does not move and the lines
// are not read again. The caller must not refresh the readings between choosing the row and this
// call.
void TfrmAparateContor::scriePerioada(int row) {
    const QString spira = m_citiri->valueAt(row, QStringLiteral("nr_spira")).asString();
    const Value sf = m_citiri->valueAt(row, QStringLiteral("data_citire"));
    // Start and end are equal until an earlier reading is found, so a spiral's first reading gets
    // a one-day period. For spiral 2 read on 31 January and 28 February, the second row gives 31
    // January to 28 February and the first gives 31 January to 31 January.
    Value incep = sf;
    // the previous reading of the same spiral
    for (int i = row - 1; i >= 0; --i)
        if (m_citiri->valueAt(i, QStringLiteral("nr_spira")).asString() == spira) {
            incep = m_citiri->valueAt(i, QStringLiteral("data_citire"));
            // Rows of a spiral ascend by date, so the first match going upwards is the nearest
            // earlier reading; going on would stretch the period back to the oldest one.
            break;
        }
    AppService::writeQueryPeriod(*m_citiri->connection(), incep.asDate(), sf.asDate());
}

// Walks all readings of the current device and issues a voucher for each that has none, one
// transaction per reading. An error at the third free reading therefore leaves the first two
// vouchers in place. Returns 0 when there is no device or it has no warehouse.
int TfrmAparateContor::generareBonConsum() {
    if (!m_obiect->isActive() || m_obiect->isEmpty()) return 0;
    // A warehouse of blanks counts as missing too; the value goes into both the proposed number
    // and the voucher.
    if (m_obiect->isNull(QStringLiteral("magazie")) ||
        m_obiect->asString(QStringLiteral("magazie")).trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Magazie necompletata! Se refuza emiterea bonurilor!"));
        return 0;
    }
    Connection& c = *m_citiri->connection();
    const Value obiect = m_obiect->value(QStringLiteral("nr_obiect"));
    const Value magazie = m_obiect->value(QStringLiteral("magazie"));
    // the readings as they are now: a voucher deleted or cancelled since
    // (in its editor) left its reading free
    if (!m_citiri->isEditing()) m_citiri->refresh();
    int issued = 0;
    try {
        // The loop goes by index and the readings are not refreshed inside it, so the positions
        // scriePerioada relies on stay the same for the whole run.
        for (int i = 0; i < m_citiri->recordCount(); ++i) {
            if (!m_citiri->valueAt(i, QStringLiteral("data_doc_bc")).isNull()) continue;
            BusyCursor busy;
            // The issuer comes from the reading here, whereas the invoice number is proposed with
            // the device's issuer.
            const Value emitent = m_citiri->valueAt(i, QStringLiteral("emitent"));
            const Value data = m_citiri->valueAt(i, QStringLiteral("data_citire"));
            // Asked for anew at each reading, after the previous voucher was committed, so the
            // proposal can take that voucher into account.
            const QString nr =
                production::proposedNumber(c, Value(QStringLiteral("BC")), emitent, magazie, data).asString();
            // The period and the voucher that goes with it are committed together; an exception
            // from either leaves the block before commit().
            Transaction tx(c);
            scriePerioada(i);
            MeteredDeviceService(c).issueVoucher({obiect, m_citiri->valueAt(i, QStringLiteral("nr_spira")), data},
                                                 magazie, emitent, nr);
            tx.commit();
            ++issued;
        }
    } catch (...) {
        // The vouchers committed before the error have marked their readings, so the grid is read
        // again before the error goes on to the caller.
        m_citiri->refresh();
        throw;
    }
    m_citiri->refresh();
    return issued;
}

// Handles one reading per click and returns from inside the loop. "First" follows the order of
// kCitiri: a free April reading of spiral 1 comes before a free March reading of spiral 2.
void TfrmAparateContor::generareFactura() {
    if (!m_obiect->isActive() || m_obiect->isEmpty()) return;
    if (!m_citiri->isEditing()) m_citiri->refresh();
    for (int i = 0; i < m_citiri->recordCount(); ++i) {
        if (!m_citiri->valueAt(i, QStringLiteral("data_doc_factci")).isNull()) continue;
        const Value data = m_citiri->valueAt(i, QStringLiteral("data_citire"));
        const QString nr = production::proposedNumber(*m_citiri->connection(), Value(QStringLiteral("FactCI")),
                                                      m_obiect->value(QStringLiteral("emitent")),
                                                      m_obiect->value(QStringLiteral("magazie")), data)
                               .asString();
        // Has to be done before the dialog is shown: the dialog issues the invoice from its own
        // button and knows just a date, a number and the device, not the row.
        scriePerioada(i);
        TfrmNrDoc& d = form<TfrmNrDoc>();
        d.propune(data.asDate(), nr, m_obiect->asString(QStringLiteral("nr_obiect")));
        d.showModal();
        // Read again whether the dialog was confirmed or closed. An issued invoice has marked the
        // reading, so the next click proposes the next free one; otherwise the same reading is
        // proposed again.
        m_citiri->refresh();
        return;
    }
    // Reached when no reading of the device is without an invoice.
    m_citiri->refresh();
}

// Gives every reading without lines a copy of the lines of its spiral's previous reading. Going
// downwards matters: if January has lines and February and March have none, February copies from
// January, and March then copies from the freshly filled February.
int TfrmAparateContor::generareArticoleCitireNoua() {
    MeteredDeviceService svc(*m_citiri->connection());
    int filled = 0;
    for (int i = 0; i < m_citiri->recordCount(); ++i) {
        const MeterReading here{m_citiri->valueAt(i, QStringLiteral("nr_obiect")),
                                m_citiri->valueAt(i, QStringLiteral("nr_spira")),
                                m_citiri->valueAt(i, QStringLiteral("data_citire"))};
        if (svc.hasArticles(here)) continue;
        // the previous reading of the same spiral (the first of a spiral gets nothing)
        const QString spira = m_citiri->valueAt(i, QStringLiteral("nr_spira")).asString();
        // -1 means not found and also keeps the search going, so the loop ends at the nearest
        // earlier reading of the spiral.
        int prev = -1;
        for (int j = i - 1; j >= 0 && prev < 0; --j)
            if (m_citiri->valueAt(j, QStringLiteral("nr_spira")).asString() == spira) prev = j;
        if (prev < 0) continue;
        // A reading counts as filled when at least one line was copied, so a previous reading that
        // yields no lines does not raise the result.
        if (svc.copyArticles(here, m_citiri->valueAt(prev, QStringLiteral("data_citire"))) > 0) ++filled;
    }
    // The copies were written by the service and not through the dataset, so the lines shown have
    // to be read again; the readings themselves did not change.
    m_det->refresh();
    return filled;
}

// ----------------------------------------------------------------- device list

bool TfrmAparateContor::showDevice(const QString& nrObiect) {
    if (nrObiect.isEmpty()) return false;
    // Tested before the pending edits, so asking for the device already shown succeeds even while
    // something is being edited.
    if (currentDevice() == nrObiect) return true;
    // Moving to another device would replace the readings and lines beneath an unsaved row.
    if (m_obiect->isEditing() || m_citiri->isEditing() || m_det->isEditing()) return false;
    const Value key(nrObiect);
    if (m_obiect->isActive() && m_obiect->locate(QStringLiteral("nr_obiect"), key)) return true;
    // added since the list was read
    if (m_obiect->isActive())
        m_obiect->refresh();
    else
        m_obiect->open();
    return m_obiect->locate(QStringLiteral("nr_obiect"), key);
}

// The empty string stands for "no device"; the search window tests for it before it looks for the
// row.
QString TfrmAparateContor::currentDevice() const {
    if (!m_obiect->isActive() || m_obiect->isEmpty()) return {};
    return m_obiect->asString(QStringLiteral("nr_obiect"));
}

TfrmAparateContorCauta::TfrmAparateContorCauta() : Form(QStringLiteral("frmAparateContorCauta")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Cautare Aparate cu contorizare"));
    auto* root = new QVBoxLayout(this);
    // its own list of the devices (the device window's statement); the device
    // window follows its current row
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), kObiect, this);
    m_ds->setObjectName(QStringLiteral("dsobiect_urm_chelt_cauta"));
    // read only; the table names the column rights of the grid
    m_ds->setUpdateTable(QStringLiteral("obiect_urm_chelt"), {QStringLiteral("nr_obiect")});
    // Each move in the list passes on to the device window, except while m_quiet is set, when the
    // moves come from reading the list.
    m_ds->afterScroll += [this](Dataset& d) {
        if (!m_quiet && !d.isEmpty()) form<TfrmAparateContor>().showDevice(d.asString(QStringLiteral("nr_obiect")));
    };
    auto* g = gridOver(this, m_ds, QStringLiteral("gridCauta"),
                       {{"nr_obiect", "nr_obiect"},
                        {"tip_obiect_urm_chelt_grupa", "grupa"},
                        {"tip_obiect_urm_chelt_subgrupa", "subgrupa"},
                        {"emitent", "emitent"},
                        {"loc", "loc"},
                        {"com_int", "com_int"},
                        {"magazie", "magazie"},
                        {"nr_inv", "nr_inv"},
                        {"partener", "partener"},
                        {"discontinued", "discontinued"},
                        {"tip_obiect_urm_chelt", "tip_obiect_urm_chelt"},
                        {"gr_chelt_ven_postc", "gr_chelt_ven_postc"}});
    g->setReadOnly(true);
    root->addWidget(g, 1);
    resize(900, 400);
}

// Reads the list and places it on the device window's current device. The device window is moved
// just when it has no device or its device is not in the list.
void TfrmAparateContorCauta::FormShow() {
    TfrmAparateContor& ap = form<TfrmAparateContor>();
    {
        // Restores the flag on each way out of the block, including the two early returns and an
        // exception from the read.
        QScopedValueRollback<bool> quiet(m_quiet, true);
        if (m_ds->isActive())
            m_ds->refresh();
        else
            m_ds->open();
        if (m_ds->isEmpty()) return;
        const QString current = ap.currentDevice();
        if (!current.isEmpty() && m_ds->locate(QStringLiteral("nr_obiect"), Value(current))) return;
    }
    // The call is made directly because the scroll events of the read were held back; by now the
    // flag is restored.
    ap.showDevice(m_ds->asString(QStringLiteral("nr_obiect")));
}

// ----------------------------------------------------------------- invoice dialog

TfrmNrDoc::TfrmNrDoc() : Form(QStringLiteral("frmNrDoc")) {
    setTranslated(false); // its captions stay as designed in every language
    setWindowTitle(QStringLiteral("Factura"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Data_doc"), this));
    m_data = dateEdit(this, QStringLiteral("edData_doc"));
    row->addWidget(m_data);
    row->addWidget(new QLabel(QStringLiteral("Nr_Doc"), this));
    m_nr = new QLineEdit(this);
    m_nr->setObjectName(QStringLiteral("edNr_Doc"));
    // Qt applies the limit to text set from code as well, so a longer proposed number would be cut
    // to 15 characters.
    m_nr->setMaxLength(15);
    row->addWidget(m_nr);
    root->addLayout(row);
    auto* b = button(this, QStringLiteral("Genereaza"), QStringLiteral("btnGenereaza"));
    root->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { genereaza(); }); });
}

// Must be called before the dialog is shown: the device number has no box of its own, and
// genereaza takes it from here.
void TfrmNrDoc::propune(const QDate& data, const QString& nr, const QString& nrObiect) {
    m_data->setDate(data);
    m_nr->setText(nr);
    m_obiect = nrObiect;
}

QDate TfrmNrDoc::dataDoc() const { return m_data->date(); }
QString TfrmNrDoc::nrDoc() const { return m_nr->text(); }
void TfrmNrDoc::setNrDoc(const QString& nr) { m_nr->setText(nr); }

// Uses what the boxes hold at the click, so a date or number changed by the operator replaces the
// proposed one. If issuing throws, the message and accept() are skipped and the dialog stays open
// with its values.
void TfrmNrDoc::genereaza() {
    {
        // The inner block ends the busy cursor before the message waits for the operator.
        BusyCursor busy;
        // the function marks the reading with the invoice itself
        MeteredDeviceService(*roleConnection(ConnectionRole::ConQIR))
            .issueInvoice(m_data->date(), m_nr->text(), m_obiect);
    }
    dialogs().message(QStringLiteral("S-a generat factura client"));
    accept();
}

QIR_REGISTER_WINDOW(TfrmAparateContor)
QIR_REGISTER_WINDOW(TfrmAparateContorCauta)
QIR_REGISTER_WINDOW(TfrmNrDoc)

} // namespace qir
