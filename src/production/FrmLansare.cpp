/*
 * Plans production launches and issues their documents. TfrmLansare holds the launches and, linked
 * to the current one, its product lines; the search window runs the same query there and moves it
 * to the launch it stands on. Vouchers go through a check window, which walks the structures of
 * the launch's products, calls LaunchService only when no errors were found and then publishes a
 * change of lans_prod that makes the launch window read its lines again. A launch is known by its
 * data_lansare, and that timestamp is what the windows pass to each other.
 */
#include "production/FrmLansare.h"
#include "core/Today.h"
#include "app/families/SearchShowing.h"
#include "production/LaunchService.h"
#include "production/FrmCautari.h"
#include "app/families/CodeListWindow.h"
#include "production/WindowParts.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "app/door/WindowContracts.h"
#include "app/families/QueryWindow.h"
#include "app/services/HelpSite.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qir {

namespace {

using production::button;
using production::dateEdit;
using production::gridOver;

// The trees of a check into the tree view and its errors (or the text of a
// clean check) into the memo; the label turns red when there are errors.
void showCheck(const production::LaunchCheckResult& res, QTreeWidget* tree, QPlainTextEdit* memo, QLabel* label,
               const QString& cleanText) {
    tree->clear();
    for (const production::WalkResult& t : res.trees) {
        // n.parent is a position in this list, so a parent has to come before its children, and
        // the list starts anew for each tree. With parents -1, 0, 0 the first node becomes a top
        // row and the other two its children.
        QList<QTreeWidgetItem*> items;
        for (const production::TreeNode& n : t.nodes) {
            auto* it = n.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[n.parent]);
            it->setText(0, n.article);
            items << it;
        }
    }
    tree->expandAll();
    // The label keeps its colour between checks, so a clean result has to set the normal one back,
    // taken from the tree; otherwise the red of an earlier check would stay.
    QPalette pal = label->palette();
    if (res.ok()) {
        memo->setPlainText(cleanText);
        pal.setColor(QPalette::WindowText, tree->palette().color(QPalette::WindowText));
    } else {
        memo->setPlainText(res.errors.join('\n'));
        pal.setColor(QPalette::WindowText, Qt::red);
    }
    label->setPalette(pal);
}

// The panes of a check in `row`: the materials' tree ("TreeView2") and beside
// it "ERORI:" (named `errorsName`) over the read-only memo ("Memo1"); the
// caller adds under the memo in the returned column.
QVBoxLayout* checkPanes(QWidget* owner, QHBoxLayout* row, const QString& errorsName, QTreeWidget*& tree,
                        QLabel*& errors, QPlainTextEdit*& memo) {
    // tree, errors and memo are set here for the caller, so its pointers need not hold anything
    // before the call.
    tree = new QTreeWidget(owner);
    tree->setObjectName(QStringLiteral("TreeView2"));
    tree->setHeaderLabel(QStringLiteral("Arbore MATERIALE"));
    row->addWidget(tree, 1);
    auto* right = new QVBoxLayout;
    errors = new QLabel(QStringLiteral("ERORI:"), owner);
    errors->setObjectName(errorsName);
    right->addWidget(errors);
    memo = new QPlainTextEdit(owner);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setReadOnly(true);
    right->addWidget(memo, 1);
    // The column is in the row from here on: the caller fills it further but must not add it to a
    // layout again.
    row->addLayout(right, 1);
    return right;
}

} // namespace

// ----------------------------------------------------------------- launch window

TfrmLansare::TfrmLansare() : Form(QStringLiteral("frmLansare")) {
    setWindowTitle(QStringLiteral("Lansare"));
    Connection* c = roleConnection(ConnectionRole::ConQIR);
    // Given its query but not opened: the list stays closed until cauta() sets pDataS, which is
    // why the methods below test isActive() first.
    m_lans = new Dataset(c, launchesSql(), this);
    m_lans->setObjectName(QStringLiteral("dsLans"));
    // data_lansare alone identifies a launch when changes are written; a line needs scv besides
    // it.
    m_lans->setUpdateTable(QStringLiteral("lans"), {QStringLiteral("data_lansare")});
    m_lans->onNewRecord += [this](Dataset& d) {
        // This timestamp is the launch's key, matched by value in showLaunch() and in the link to
        // the lines. It is cut to whole seconds: 10:15:30.456 is set as 10:15:30.
        const QDateTime now = QDateTime::currentDateTime();
        d.setValue(QStringLiteral("data_lansare"),
                   QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
        d.setValue(QStringLiteral("data_pentru_care_se_lanseaza"), QDate::currentDate());
        d.setValue(QStringLiteral("emitent"), profile().gEmitent);
        d.setValue(QStringLiteral("eu_punct_lucru"), profile().gEuPunctLucru);
    };
    m_prod =
        new Dataset(c, QStringLiteral("select * from lans_prod where data_lansare = :data_lansare order by scv"), this);
    m_prod->setObjectName(QStringLiteral("dsLans_Prod"));
    m_prod->setUpdateTable(QStringLiteral("lans_prod"), {QStringLiteral("data_lansare"), QStringLiteral("scv")});
    // The lines follow the current launch: its data_lansare fills the parameter of the same name
    // in the query above.
    m_prod->setMaster(m_lans, {{QStringLiteral("data_lansare"), QStringLiteral("data_lansare")}});
    m_prod->onNewRecord += [this](Dataset& d) {
        // A line needs a saved launch to belong to. With the launch still in edit, or with no
        // launch at all, the exception leaves before any field of the new line is set.
        if (m_lans->isEditing() || m_lans->isEmpty()) {
            dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
            throw AbortSilently();
        }
        const Value launch = m_lans->value(QStringLiteral("data_lansare"));
        d.setValue(QStringLiteral("data_lansare"), launch);
        // scv completes the line's key, so it is asked from the service for this very launch.
        d.setValue(QStringLiteral("scv"), LaunchService(*m_prod->connection()).nextLineScv(launch));
        d.setValue(QStringLiteral("emitent"), profile().gEmitent);
        // Without a default internal order the field is left alone, not set to an empty text.
        if (!profile().gComIntDefault.isEmpty()) d.setValue(QStringLiteral("com_int"), profile().gComIntDefault);
    };

    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* bCauta = button(this, QStringLiteral(" Cautare"), QStringLiteral("btnCautare"));
    top->addWidget(bCauta);
    auto* bCautaComInt = button(this, QStringLiteral("Cautare dupa ComInt"), QStringLiteral("cxButton1"));
    top->addWidget(bCautaComInt);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("Label3"));
    top->addWidget(m_counter);
    top->addStretch(1);
    auto* help = button(this, QStringLiteral("help"), QStringLiteral("labelQIRhelp"));
    top->addWidget(help);
    connect(help, &QPushButton::clicked, this,
            [] { runGuarded([] { openHelpUrl(helpPageUrl(QStringLiteral("frmProductieLansare"))); }); });
    root->addLayout(top);
    // the current launch's card
    m_binder = new FieldBinder(m_lans, this);
    auto* card = new QHBoxLayout;
    // Each row gives a caption, a field, an object name, whether the editor is a date box and
    // whether it is read only. Of the five only the target date can be changed here; the key, the
    // issuer, the work point and the note's date are just shown.
    const struct {
        const char *caption, *field, *name;
        bool date, readOnly;
    } boxes[] = {{"*Data:", "data_lansare", "cxDBDateEdit1", false, true},
                 {"*DataPtCareSeLanseaza:", "data_pentru_care_se_lanseaza", "cxDBDateEdit2", true, false},
                 {"Emitent:", "emitent", "DBEdit1", false, true},
                 {"PunctLucru:", "eu_punct_lucru", "DBEdit3", false, true},
                 {"DataEmitereNP:", "data_emitere_bon", "DBEdit2", false, true}};
    for (const auto& b : boxes) {
        auto* label = new QLabel(QString::fromLatin1(b.caption), this);
        QWidget* editor = nullptr;
        if (b.date) {
            // The handler below uses m_dataBC, which is created further down. That holds because
            // it runs on the operator's editing, after the constructor has ended.
            auto* d = new QDateEdit(this);
            d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
            d->setCalendarPopup(true);
            // leaving the target date proposes it as the vouchers' date
            connect(d, &QDateEdit::editingFinished, this, [this, d] { m_dataBC->setDate(d->date()); });
            editor = d;
        } else {
            editor = new QLineEdit(this);
        }
        editor->setObjectName(QString::fromLatin1(b.name));
        // Remembered so that the focus handler can tell when this box is left.
        if (qstrcmp(b.field, "data_emitere_bon") == 0) m_dataEmitereNP = editor;
        label->setBuddy(editor);
        m_binder->bind(editor, QString::fromLatin1(b.field), b.readOnly);
        card->addWidget(label);
        card->addWidget(editor);
    }
    card->addStretch(1);
    root->addLayout(card);
    auto* gl =
        gridOver(this, m_lans, QStringLiteral("gridLans"),
                 {"data_lansare", "data_pentru_care_se_lanseaza", "emitent", "eu_punct_lucru", "data_emitere_bon"});
    root->addWidget(gl, 1);
    auto* gp = gridOver(this, m_prod, QStringLiteral("gridLansProd"),
                        {"scv", "produs", "cant_lans", "com_int", "obs_txt", "emitent", "data_emitere_bon"});
    root->addWidget(gp, 2);
    m_gridProd = gp;
    // the line's product and internal order
    new FormGridButtons(
        {this, gp, m_prod},
        {listPicker<FormGrid>(DocPart::None, QStringLiteral("produs"), win::TfrmProdusCauta, {{"produs", "produs"}}),
         listPicker<FormGrid>(DocPart::None, QStringLiteral("com_int"), win::TfrmCom_int, {{"com_int", "com_int"}})});

    auto* gen = new QGroupBox(QStringLiteral("Generare plan din Np operate"), this);
    auto* genL = new QHBoxLayout(gen);
    m_npFrom = dateEdit(gen, QStringLiteral("DateTimePicker2"));
    m_npTo = dateEdit(gen, QStringLiteral("DateTimePicker3"));
    // Passed on as the timestamp of the generated launch, so it carries the time to the second and
    // not just the day.
    m_launchAt = new QDateTimeEdit(QDateTime::currentDateTime(), gen);
    m_launchAt->setObjectName(QStringLiteral("cxDateEdit1"));
    m_launchAt->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    genL->addWidget(new QLabel(QStringLiteral("Data_Incep NP"), gen));
    genL->addWidget(m_npFrom);
    genL->addWidget(new QLabel(QStringLiteral("Data_Sf NP"), gen));
    genL->addWidget(m_npTo);
    genL->addWidget(new QLabel(QStringLiteral("Data_Lans"), gen));
    genL->addWidget(m_launchAt);
    auto* bGen = button(gen, QStringLiteral("Genereaza din NP"), QStringLiteral("Button1"));
    genL->addWidget(bGen);
    auto* bVerif = button(gen, QStringLiteral("Verificare"), QStringLiteral("Button2"));
    genL->addWidget(bVerif);
    connect(bVerif, &QPushButton::clicked, this, [this] { runGuarded([this] { verificare(); }); });
    root->addWidget(gen);

    auto* bcBox = new QGroupBox(QStringLiteral(" Lansare Bon de Consum "), this);
    auto* bcL = new QHBoxLayout(bcBox);
    // Both radio buttons have bcBox as parent, which makes them exclude each other: checking one
    // clears the other.
    m_colectiv = new QRadioButton(QStringLiteral("Colectiv"), bcBox);
    m_individual = new QRadioButton(QStringLiteral("Individual"), bcBox);
    m_colectiv->setChecked(true);
    m_dataBC = dateEdit(bcBox, QStringLiteral("DateTimePicker4"));
    bcL->addWidget(m_colectiv);
    bcL->addWidget(m_individual);
    bcL->addWidget(new QLabel(QStringLiteral("Data BC"), bcBox));
    bcL->addWidget(m_dataBC);
    auto* bLans = button(bcBox, QStringLiteral(" Lanseaza BC"), QStringLiteral("BitBtn1"));
    auto* bList = button(bcBox, QStringLiteral(" Listare Borderou BC"), QStringLiteral("BitBtn3"));
    bcL->addWidget(bLans);
    bcL->addWidget(bList);
    root->addWidget(bcBox);
    auto* bottom = new QHBoxLayout;
    auto* bNP = button(this, QStringLiteral("Lanseaza Nota de Predare"), QStringLiteral("BitBtn2"));
    auto* bPer = button(this, QStringLiteral("Verificare Arbore Lansare in Perioada"), QStringLiteral("Button5"));
    auto* bCons = button(this, QStringLiteral("Analiza Consumuri"), QStringLiteral("Button3"));
    auto* bConsPer = button(this, QStringLiteral("Consumuri in perioada"), QStringLiteral("Button4"));
    bottom->addWidget(bNP);
    bottom->addWidget(bPer);
    bottom->addWidget(bCons);
    bottom->addWidget(bConsPer);
    bottom->addStretch(1);
    root->addLayout(bottom);
    connect(bPer, &QPushButton::clicked, this,
            [] { runGuarded([] { form<TfrmVerificareLansare_Perioada>().showForm(); }); });

    connect(bCons, &QPushButton::clicked, this, [this] { runGuarded([this] { analizaConsumuri(); }); });
    connect(bConsPer, &QPushButton::clicked, this, [this] { runGuarded([this] { consumuriInPerioada(); }); });
    connect(bCauta, &QPushButton::clicked, this, [] { runGuarded([] { form<TfrmLansare_Cauta>().showForm(); }); });
    connect(bCautaComInt, &QPushButton::clicked, this, [] {
        runGuarded([] {
            // Looked up by its window name; when none is found the button does nothing.
            if (Form* w = findWindow(win::TfrmLansare_Cauta_ComInt)) w->showForm();
        });
    });
    connect(bGen, &QPushButton::clicked, this, [this] {
        runGuarded([this] { genereazaDinNP(m_npFrom->date(), m_npTo->date(), m_launchAt->dateTime()); });
    });
    connect(bLans, &QPushButton::clicked, this, [this] { runGuarded([this] { lanseazaBC(); }); });
    connect(bList, &QPushButton::clicked, this, [this] { runGuarded([this] { listareBorderouBC(); }); });
    connect(bNP, &QPushButton::clicked, this, [this] { runGuarded([this] { lanseazaNP(); }); });
    // Hooked up only now, when m_counter and m_dataBC exist. Each move to a launch proposes its
    // target date for the vouchers and replaces a date chosen by hand before; an empty list leaves
    // the date as it was.
    m_lans->afterScroll += [this](Dataset& d) {
        m_counter->setText(counterText());
        if (!d.isEmpty()) m_dataBC->setDate(d.asDate(QStringLiteral("data_pentru_care_se_lanseaza")));
    };
    // a launch or a line in edit or insert holds the window open
    setCloseText(CloseText::TastatiComit);
    watchDataset(m_prod, gp);
    watchDataset(m_lans, gl);
    // the per-launch check issues the vouchers of the lines: they show it
    m_notice = ChangeNotice::subscribe([this](const TableChange& c) {
        // Changes made through m_prod itself are skipped by the source test. A publisher without a
        // dataset passes nullptr, as continua() does, so its change gets through; closed lines are
        // left closed.
        if (c.table == QLatin1String("lans_prod") && c.source != m_prod && m_prod->isActive()) m_prod->refresh();
    });
    // the focus does not leave the line grid with a pending line for another
    // part of this window; a list opened over it (a "...") takes it freely
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        // Focus that goes nowhere or to another window is not a leave. This covers the message
        // boxes too, which take the focus while a line is still pending.
        if (!from || !to || to->window() != this) return;
        // isAncestorOf() is false for the grid itself, hence the separate test of `to`. Moves
        // between the cells and editors of the grid pass without a question.
        if (m_gridProd->isAncestorOf(from) && !m_gridProd->isAncestorOf(to) && to != m_gridProd)
            runGuarded([this] { leaveLinesGrid(); });
        else if (from == m_dataEmitereNP)
            runGuarded([this] { leaveDataEmitereNP(); });
    });
    resize(1000, 700);
}

// True when no line is pending. Otherwise the focus goes back to the grid before the message, so
// the operator is on the pending line again once the message is closed.
bool TfrmLansare::leaveLinesGrid() {
    if (!m_prod->isEditing()) return true;
    m_gridProd->setFocus();
    dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
    return false;
}

// Unlike leaveLinesGrid() this leaves the focus where it went: it tells that the launch is still
// in edit and returns false.
bool TfrmLansare::leaveDataEmitereNP() {
    if (!m_lans->isEditing()) return true;
    dialogs().message(QStringLiteral("Tastati Commit sau RollBack"));
    return false;
}

// The subscribed handler holds a pointer to this window, so the subscription must end with it; a
// later publish would otherwise call into a deleted object.
TfrmLansare::~TfrmLansare() { ChangeNotice::unsubscribe(m_notice); }

void TfrmLansare::FormClose() {
    // The lines go before the launches that drive them. Once both are closed currentLaunch() is
    // null, so the commands on the current launch do nothing until the next search.
    m_prod->close();
    m_lans->close();
}

void TfrmLansare::analizaConsumuri() {
    if (!m_lans->isActive() || m_lans->isEmpty()) return;
    // The cast also gives null for a window that is not a TQueryWindow, so one test covers both
    // cases.
    auto* w = qobject_cast<TQueryWindow*>(findWindow(win::TfrmAnaliza_Consumuri_Plan_Lansare));
    if (!w) return;
    // Set before showModal(), which holds this method until the window is closed.
    w->setParam(QStringLiteral("pdata_lansare"), Value(currentLaunch()));
    w->showModal();
}

void TfrmLansare::consumuriInPerioada() {
    if (Form* w = findWindow(win::TfrmProductie_Consumuri_Lansare_Perioada)) w->showForm();
}

// Moves the list to the launch with this key and, through afterScroll and the master link, the
// counter, the voucher date and the lines with it. False for a closed list or a null key,
// otherwise the answer of locate().
bool TfrmLansare::showLaunch(const QDateTime& launch) {
    if (!m_lans->isActive() || launch.isNull()) return false;
    return m_lans->locate(QStringLiteral("data_lansare"), Value(launch));
}

// A closed or empty list gives a null time, which the commands use as the sign that there is no
// launch to work on.
QDateTime TfrmLansare::currentLaunch() const {
    if (!m_lans->isActive() || m_lans->isEmpty()) return {};
    return m_lans->asDateTime(QStringLiteral("data_lansare"));
}

// Built from the profile as it is at the call: narrowed to the operator's work point when there is
// one and gDaNuSchimbarePL is off, otherwise over all points. Both texts take :pDataS but only the
// narrowed one :pPunctLucru, so a caller must look for it before setting it. Both have to keep
// "select *", which TfrmLansare_Cauta::cauta() replaces with its own columns.
QString TfrmLansare::launchesSql() const {
    const OperatorProfile& p = profile();
    const bool ownPoint = !p.gEuPunctLucru.isNull() && !p.gDaNuSchimbarePL;
    return ownPoint ? QStringLiteral("select * from lans where data_pentru_care_se_lanseaza >= :pDataS "
                                     "and eu_punct_lucru = :pPunctLucru order by data_pentru_care_se_lanseaza, "
                                     "data_lansare")
                    : QStringLiteral("select * from lans where data_pentru_care_se_lanseaza >= :pDataS "
                                     "order by data_pentru_care_se_lanseaza, data_lansare");
}

// recNo() counts from 0: on the third of 12 launches it is 2 and the text is "Inreg. 3 din 12". An
// empty list gives "Inreg. 0 din 0", a closed one no text.
QString TfrmLansare::counterText() const {
    if (!m_lans->isActive()) return {};
    return QStringLiteral("Inreg. %1 din %2")
        .arg(m_lans->isEmpty() ? 0 : m_lans->recNo() + 1)
        .arg(m_lans->recordCount());
}

// Shows the lines that would stop genereazaDinNP() for the same two dates, without generating
// anything.
void TfrmLansare::verificare() {
    BusyCursor busy;
    form<TfrmProductie_VerifNpProdus>().showFor(m_npFrom->date(), m_npTo->date());
}

bool TfrmLansare::collective() const { return m_colectiv->isChecked(); }
// An exclusive radio button that is checked cannot be cleared on its own, so "off" is set by
// checking the other one.
void TfrmLansare::setCollective(bool on) { (on ? m_colectiv : m_individual)->setChecked(true); }
QDate TfrmLansare::voucherDate() const { return m_dataBC->date(); }
void TfrmLansare::setVoucherDate(const QDate& d) { m_dataBC->setDate(d); }

// Lists the launches whose target date is `from` or later, with no upper limit.
void TfrmLansare::cauta(const QDate& from) {
    BusyCursor busy;
    m_lans->close();
    // the operator's work point may change between searches
    m_lans->setSql(launchesSql());
    m_lans->setParam(QStringLiteral("pDataS"), Value(from));
    // The query over all work points has no such parameter to set.
    if (m_lans->sql().contains(QLatin1String(":pPunctLucru")))
        m_lans->setParam(QStringLiteral("pPunctLucru"), profile().gEuPunctLucru);
    m_lans->open();
    // Set here as well, so the text fits the new list without relying on a scroll event.
    m_counter->setText(counterText());
}

// Tests the handover lines first, then generates, then brings the list up to date. The same
// connection serves the test, the generation and the list.
void TfrmLansare::genereazaDinNP(const QDate& from, const QDate& to, const QDateTime& launch) {
    BusyCursor busy;
    LaunchService svc(*m_lans->connection());
    // One line without a product stops the whole generation; the lines found for the same period
    // are shown in place of a message.
    if (!svc.handoverLinesWithoutProduct(from, to).isEmpty()) {
        form<TfrmProductie_VerifNpProdus>().showFor(from, to);
        return;
    }
    svc.generateFromHandoverNotes(from, to, profile().gEmitent, launch);
    // A launch left in edit is dropped, not saved, before the list is read again. This comes after
    // the generation, so when that throws the operator's edit is still there.
    if (m_lans->isEditing()) m_lans->cancel();
    // A closed list has no search date yet and is opened from the day of the new launch; an open
    // one keeps the date it was searched with.
    if (!m_lans->isActive())
        cauta(launch.date());
    else
        m_lans->refresh();
    m_lans->last();
    dialogs().message(QStringLiteral("S-a generat planul de lansare cnf. notelor de predare!"));
}

// Issues nothing itself. When the launch still has lines to issue, the launch, the way of issuing
// and the voucher date go to the check window, whose "Continua" button issues the vouchers.
void TfrmLansare::lanseazaBC() {
    if (currentLaunch().isNull()) return;
    BusyCursor busy;
    if (!LaunchService(*m_lans->connection()).hasLinesToIssue(currentLaunch())) {
        dialogs().message(QStringLiteral("Toate produsele sunt lansate in productie!"));
        return;
    }
    TfrmVerificareLansare& check = form<TfrmVerificareLansare>();
    check.openOn({currentLaunch(), collective(), voucherDate()});
    check.showForm();
    // The vouchers may come later than this, when the operator presses "Continua"; the change
    // notice then has the lines read again.
    m_prod->refresh();
}

void TfrmLansare::listareBorderouBC() {
    if (currentLaunch().isNull()) return;
    // The printing is done by the consumption voucher window, reached through its
    // LaunchVoucherPrint contract, on the connection of this list.
    contractOf<LaunchVoucherPrint>(win::TfrmBonConsum).printLaunchVouchers(m_lans->connection(), currentLaunch(), this);
}

void TfrmLansare::lanseazaNP() {
    if (currentLaunch().isNull()) return;
    // One handover note per launch: a filled data_emitere_bon marks a launch that already has it,
    // and the command stops there.
    if (!m_lans->isNull(QStringLiteral("data_emitere_bon"))) {
        dialogs().message(QStringLiteral("Lansarea are deja generata NP !"));
        return;
    }
    BusyCursor busy;
    QString text;
    try {
        // The issuer and the date come from the launch's own row, not from the current operator's
        // profile as in genereazaDinNP().
        const LaunchService::HandoverNote np =
            LaunchService(*m_lans->connection())
                .generateHandoverNote(currentLaunch(), m_lans->value(QStringLiteral("emitent")),
                                      m_lans->value(QStringLiteral("data_pentru_care_se_lanseaza")));
        text = QStringLiteral("S-a generat NP cu numarul : ") + np.nr + QStringLiteral(" din data : ") +
               np.data.toString(QStringLiteral("dd.MM.yyyy"));
    } catch (...) {
        // Read again after a failure too, so the window shows the launch as the database has it;
        // the error then goes on to the caller.
        m_lans->refresh();
        throw;
    }
    dialogs().message(text);
    m_lans->refresh();
}

// ----------------------------------------------------------------- search

TfrmLansare_Cauta::TfrmLansare_Cauta() : Form(QStringLiteral("frmLansare_Cauta")) {
    setWindowTitle(QStringLiteral("Cautare Lansare"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("De la data pentru care se lanseaza:"), this));
    m_from = dateEdit(this, QStringLiteral("DateTimePicker1"));
    top->addWidget(m_from);
    auto* b = button(this, QStringLiteral("cauta"), QStringLiteral("btnCauta"));
    b->setToolTip(QStringLiteral("cauta"));
    top->addWidget(b);
    top->addStretch(1);
    root->addLayout(top);
    // Created without a query: cauta() derives it from the one of the launch window at each
    // search.
    m_ds = new Dataset(roleConnection(ConnectionRole::ConQIR), QString(), this);
    m_ds->setObjectName(QStringLiteral("dsLansCauta"));
    m_grid = gridOver(this, m_ds, QStringLiteral("gridLansCauta"),
                      {{"data_pentru_care_se_lanseaza", "DataPentruCareSeLanseaza"},
                       {"data_lansare", "DataLansare"},
                       {"emitent", "Emitent"},
                       {"eu_punct_lucru", "EuPunctLucru"}});
    // The search only chooses a launch; changes to it are made in the launch window.
    m_grid->setReadOnly(true);
    root->addWidget(m_grid, 1);
    auto* bottom = new QHBoxLayout;
    m_filterField = new QComboBox(this);
    m_filterField->setObjectName(QStringLiteral("cbFiltru"));
    // the columns' headers shown, their fields kept as the items' data (the empty item: no filter)
    m_filterField->addItem(QStringLiteral("DataLansare"), QStringLiteral("data_lansare"));
    m_filterField->addItem(QStringLiteral("EuPunctLucru"), QStringLiteral("eu_punct_lucru"));
    m_filterField->addItem(QString(), QString());
    // Starts on EuPunctLucru. The signals are connected further down, so this choice does not run
    // applyFilter() while the dataset is still closed.
    m_filterField->setCurrentIndex(1);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edFiltru"));
    m_counterLabel = new QLabel(this);
    m_counterLabel->setObjectName(QStringLiteral("Label23"));
    bottom->addWidget(m_filterField);
    bottom->addWidget(m_filter, 1);
    bottom->addWidget(m_counterLabel);
    root->addLayout(bottom);
    // the launch window follows the launch the search shows
    m_ds->afterScroll += [](Dataset& d) {
        // Finds the launch only if the other window has read it too, which cauta() sees to by
        // searching there first, from the same date.
        if (!d.isEmpty()) form<TfrmLansare>().showLaunch(d.asDateTime(QStringLiteral("data_lansare")));
    };
    connect(b, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            cauta();
            updateCounter();
        });
    });
    connect(m_filter, &QLineEdit::textChanged, this, [this] { runGuarded([this] { applyFilter(); }); });
    connect(m_filterField, &QComboBox::currentTextChanged, this, [this] { runGuarded([this] { applyFilter(); }); });
    resize(600, 400);
}

void TfrmLansare_Cauta::FormShow() {
    if (m_showing.shown(m_ds->isActive())) {
        // shown again: read again from the date the box holds, on the launch it was on
        readOnRow(*m_ds, {QStringLiteral("data_lansare")}, [this] { cauta(); });
        return;
    }
    m_from->setDate(today());
    cauta();
}

void TfrmLansare_Cauta::setFrom(const QDate& d) { m_from->setDate(d); }
void TfrmLansare_Cauta::cauta() {
    BusyCursor busy;
    // the launch window lists the same launches, the search's first one current
    TfrmLansare& l = form<TfrmLansare>();
    // Must come before m_ds is opened: moving through the rows of m_ds looks them up in the launch
    // window, which would otherwise still hold the list of the previous search.
    l.cauta(m_from->date());
    m_ds->close();
    QString sql = l.launchesSql();
    // Keeps the conditions and the order of the launch window's query and narrows only the
    // columns, to the four this grid shows.
    sql.replace(QStringLiteral("select *"),
                QStringLiteral("select data_pentru_care_se_lanseaza, data_lansare, emitent, eu_punct_lucru"));
    m_ds->setSql(sql);
    m_ds->setParam(QStringLiteral("pDataS"), Value(m_from->date()));
    if (sql.contains(QLatin1String(":pPunctLucru")))
        m_ds->setParam(QStringLiteral("pPunctLucru"), profile().gEuPunctLucru);
    m_ds->open();
    // The filter still in the box is laid over the new rows, and the counter follows it.
    applyFilter();
}

// Works on the rows already read, with no new query. The text is matched as a prefix: "20" becomes
// the pattern "20%". Blanks around it are cut, and an empty text or the empty item leaves the
// filter cleared, so all rows show.
void TfrmLansare_Cauta::applyFilter() {
    grid::GridView& g = m_grid->grid();
    grid::GridFilter& f = g.filter();
    f.clear();
    const QString field = m_filterField->currentData().toString();
    const QString t = m_filter->text().trimmed();
    if (!field.isEmpty() && !t.isEmpty()) f.add(field, grid::FilterOp::Like, Value(t + QLatin1Char('%')), t + '%');
    g.applyFilter();
    updateCounter();
}

QString TfrmLansare_Cauta::counterText() const { return m_counterLabel->text(); }

// Counts the rows left by the filter, not those read. focusedRow() counts from 0 and a negative
// one is taken as the first row: with 5 rows, -1 gives "Inreg. 1 din 5" and 2 gives "Inreg. 3 din
// 5". Without rows both numbers are 0.
void TfrmLansare_Cauta::updateCounter() {
    if (!m_ds->isActive()) return;
    const int shown = m_grid->grid().rowCount();
    const int at = shown == 0 ? 0 : qMax(0, m_grid->grid().focusedRow()) + 1;
    m_counterLabel->setText(QStringLiteral("Inreg. %1 din %2").arg(at).arg(shown));
}

// ----------------------------------------------------------------- handover lines without a structure

namespace {
QueryWindowSpec verifNpSpec() {
    QueryWindowSpec s(QStringLiteral("frmProductie_VerifNpProdus"),
                      QStringLiteral("Articole din Note de Predare  care nu sunt in tabela Produse:"),
                      QStringLiteral("Err"));
    s.role = ConnectionRole::ConQIR;
    // the lines the generation from handover notes refuses, as the launch service finds them
    s.sql = LaunchService::handoverLinesWithoutProductSql();
    // The same names are used by showFor() when it sets the period, so they have to change
    // together.
    s.params = {QStringLiteral("d1"), QStringLiteral("d2")};
    s.columns = {{QStringLiteral("data_doc")},
                 {QStringLiteral("tip_doc")},
                 {QStringLiteral("nr_doc")},
                 {QStringLiteral("scv")},
                 {QStringLiteral("articol")}};
    s.closeOnHide = true;
    s.warning = QStringLiteral("Articole din Note de Predare  care nu sunt in tabela Produse:");
    return s;
}
} // namespace

TfrmProductie_VerifNpProdus::TfrmProductie_VerifNpProdus() : TQueryWindow(verifNpSpec()) {}

// Both dates are set before anything is read. A window already on screen only needs its rows
// loaded again, a hidden one is brought up.
void TfrmProductie_VerifNpProdus::showFor(const QDate& from, const QDate& to) {
    setParam(QStringLiteral("d1"), Value(from));
    setParam(QStringLiteral("d2"), Value(to));
    if (isVisible())
        load();
    else
        showForm();
}

// ----------------------------------------------------------------- per-launch check

TfrmVerificareLansare::TfrmVerificareLansare() : Form(QStringLiteral("frmVerificareLansare")) {
    setWindowTitle(QStringLiteral("Verificare Lansare"));
    auto* root = new QHBoxLayout(this);
    QVBoxLayout* right = checkPanes(this, root, QStringLiteral("Label1"), m_tree, m_erori, m_memo);
    auto* b = button(this, QStringLiteral("&Continua"), QStringLiteral("Button1"));
    right->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { continua(); }); });
    resize(800, 500);
}

// Each showing checks anew, on the launch held in m_issue; lanseazaBC() therefore calls openOn()
// before showForm().
void TfrmVerificareLansare::FormShow() { runCheck(); }

QString TfrmVerificareLansare::memo() const { return m_memo->toPlainText(); }

void TfrmVerificareLansare::runCheck() {
    BusyCursor busy;
    // Cleared before the database is read, so that an error on the way does not leave the previous
    // check on display.
    m_memo->clear();
    m_tree->clear();
    Connection& c = *roleConnection(ConnectionRole::ConQIR);
    // The products still to be issued are the roots: their structures are loaded first, then the
    // flags of the articles found in them, and checkLaunch() works on these alone. The result
    // stays in m_result, because continua() decides by it without checking again.
    const QStringList roots = LaunchService(c).productsToIssue(m_issue.launch);
    const production::ComponentLists comp = production::loadStructures(c, roots);
    m_result = production::checkLaunch(roots, comp, production::loadArticleFlags(c, comp, roots), false);
    showCheck(m_result, m_tree, m_memo, m_erori,
              QStringLiteral("NU aveti erori. Puteti continua lansarea in productie!"));
}

void TfrmVerificareLansare::continua() {
    // Errors cannot be passed over: the window closes after the message, and a new showing is
    // needed to check again.
    if (!m_result.ok()) {
        dialogs().message(QStringLiteral("Rezolvati mai intai erorile si apoi reincercati!"));
        close();
        return;
    }
    // how the vouchers are made and their date as the launch window shows
    // them now: the operator may change them while the check is shown
    if (TfrmLansare* l = existingForm<TfrmLansare>(); l && l->currentLaunch() == m_issue.launch) {
        // Taken only while the launch window stands on the launch checked here. Once it has moved
        // to another, its date and choice belong to that one, and the values given at opening
        // hold.
        m_issue.collective = l->collective();
        m_issue.voucherDate = l->voucherDate();
    }
    {
        BusyCursor busy;
        LaunchService(*roleConnection(ConnectionRole::ConQIR))
            .issueVouchers(m_issue.launch, profile().gEmitent, m_issue.collective, m_issue.voucherDate);
    }
    // the launch's lines now carry their voucher
    ChangeNotice::publish({QStringLiteral("lans_prod"), TableChange::Kind::Posted, nullptr});
    // Reached only when issueVouchers() did not throw; after an error the window is not closed and
    // keeps its result, so "Continua" can be pressed again.
    dialogs().message(QStringLiteral("Bonurile au fost create!"));
    close();
}

// ----------------------------------------------------------------- per-period check

TfrmVerificareLansare_Perioada::TfrmVerificareLansare_Perioada()
    : Form(QStringLiteral("frmVerificareLansare_Perioada")) {
    setWindowTitle(QStringLiteral("Verificare Arbore Lansare in Perioada"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_from = dateEdit(this, QStringLiteral("DateTimePicker1"));
    m_to = dateEdit(this, QStringLiteral("DateTimePicker2"));
    top->addWidget(m_from);
    top->addWidget(m_to);
    auto* b = button(this, QStringLiteral("cauta"), QStringLiteral("btnCauta"));
    b->setToolTip(QStringLiteral("cauta"));
    top->addWidget(b);
    top->addWidget(new QLabel(QStringLiteral("Setati perioada pentru care s-a lansat, apoi apasati lupa!"), this));
    top->addStretch(1);
    root->addLayout(top);
    auto* body = new QHBoxLayout;
    checkPanes(this, body, QString(), m_tree, m_erori, m_memo);
    root->addLayout(body, 1);
    connect(b, &QPushButton::clicked, this, [this] { runGuarded([this] { runCheck(); }); });
    resize(800, 500);
}

// Each showing puts both dates on today but runs no check; the operator starts it with the button.
void TfrmVerificareLansare_Perioada::FormShow() { setPeriod(QDate::currentDate(), QDate::currentDate()); }

void TfrmVerificareLansare_Perioada::setPeriod(const QDate& from, const QDate& to) {
    m_from->setDate(from);
    m_to->setDate(to);
}

QString TfrmVerificareLansare_Perioada::memo() const { return m_memo->toPlainText(); }

// The walk of the per-launch check over the products of a whole period. It is for information: the
// result goes straight to the panes and is not kept, and nothing is issued from here.
void TfrmVerificareLansare_Perioada::runCheck() {
    BusyCursor busy;
    m_memo->clear();
    Connection& c = *roleConnection(ConnectionRole::ConQIR);
    const QStringList roots = LaunchService(c).productsOfPeriod(m_from->date(), m_to->date());
    const production::ComponentLists comp = production::loadStructures(c, roots);
    // The last argument is true here and false in the per-launch check, so the two calls are not
    // interchangeable.
    showCheck(production::checkLaunch(roots, comp, production::loadArticleFlags(c, comp, roots), true), m_tree, m_memo,
              m_erori, QStringLiteral("NU aveti erori. Puteti lansa pentru perioada aleasa!"));
}

// a line without its product is refused by the database
QIR_DB_ERROR_TEXT(lans_prod_produs_ck, "Completati Produsul!")
[[maybe_unused]] const bool kLansProdCaptions = [] {
    // Runs once, while the program's static objects are set up; the constant exists only to make
    // that happen, hence maybe_unused. The captions give the two columns operator-facing names,
    // such as "Cantitate" for cant_lans.
    DbErrorTexts& t = DbErrorTexts::instance();
    t.registerColumnCaption(QStringLiteral("lans_prod"), QStringLiteral("cant_lans"), QStringLiteral("Cantitate"));
    t.registerColumnCaption(QStringLiteral("lans_prod"), QStringLiteral("obs_txt"), QStringLiteral("Observatii"));
    return true;
}();
QIR_DB_ERROR_TEXT(lans_prod_cant_lans_pozitiva, "Cantitatea lansata (Cantitate) trebuie sa fie pozitiva!")

QIR_REGISTER_WINDOW(TfrmLansare)
QIR_REGISTER_WINDOW(TfrmVerificareLansare_Perioada)
QIR_REGISTER_WINDOW(TfrmLansare_Cauta)
QIR_REGISTER_WINDOW(TfrmVerificareLansare)

} // namespace qir
