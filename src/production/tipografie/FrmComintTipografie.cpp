/*
 * Edits printing orders in one window and searches them in another, with the small pick lists that
 * fill the coded fields. The editor keeps a header dataset on com_int and a detail dataset tied to
 * it as master; showOrder is the way to load an order, and VerificareRolWin then sets locks and
 * buttons from the user's role and the order's validation stamps. Scrolling in the search list
 * calls showOrder on the editor, and a post in the editor refreshes the list. Validations stamp or
 * transfer the order, reload it and then may send an e-mail, so pending edits must be settled
 * first.
 */
#include "production/tipografie/FrmComintTipografie.h"
#include "app/services/AppService.h"
#include "app/windows/FrmAlegeTipizat.h"
#include "app/windows/FrmProcedures.h"
#include "app/services/MailUtilities.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Dialogs.h"
#include "core/FieldBinder.h"
#include "core/Result.h"
#include "core/Session.h"
#include "core/Today.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "production/WindowParts.h"
#include "production/tipografie/TipografieComenzi.h"
#include "production/tipografie/TipografieEmail.h"
#include "production/tipografie/TipografieTransfer.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qir {

namespace {

// Returns the columns of com_int without a row, so the header dataset can be open while no order
// is shown.
const QString kNoOrder = QStringLiteral("select * from com_int limit 0");
const QString kOneOrder = QStringLiteral("select * from com_int where com_int = :pComInt");

// the print data that must be filled before it is saved
const QStringList kRequired = {QStringLiteral("articol"),
                               QStringLiteral("redactor"),
                               QStringLiteral("da_nu_lucrare_noua"),
                               QStringLiteral("da_nu_urgenta"),
                               QStringLiteral("da_nu_cip"),
                               QStringLiteral("da_nu_bn"),
                               QStringLiteral("format_carte"),
                               QStringLiteral("tip_finisare"),
                               QStringLiteral("nr_pagini"),
                               QStringLiteral("tip_hartie"),
                               QStringLiteral("tiraj"),
                               QStringLiteral("tip_coperta"),
                               QStringLiteral("semnare_coperta"),
                               QStringLiteral("nr_ex_gratuite_autor"),
                               QStringLiteral("nr_ex_cump_autor"),
                               QStringLiteral("pret_coperta"),
                               QStringLiteral("tehnoredactor"),
                               QStringLiteral("da_nu_carte_electronica"),
                               QStringLiteral("forma_predare"),
                               QStringLiteral("distributie"),
                               QStringLiteral("distributie2"),
                               QStringLiteral("obs_distributie")};

// the pick list of each coded field
const QList<QPair<QString, KeyOf<PickList>>> kPickLists = {{QStringLiteral("format_carte"), win::TfrmFormatCarte},
                                                           {QStringLiteral("tip_hartie"), win::TfrmTipHartie},
                                                           {QStringLiteral("tip_coperta"), win::TfrmTipCoperta},
                                                           {QStringLiteral("semnare_coperta"), win::TfrmSemnareCoperta},
                                                           {QStringLiteral("tip_finisare"), win::TfrmTipFinisare},
                                                           {QStringLiteral("tehnoredactor"), win::TfrmTehnoredactor}};

// An empty key means the field has no list. build uses this to decide whether a line gets a "..."
// button, and alege uses it to refuse the field.
KeyOf<PickList> listOf(const QString& field) {
    for (const auto& [f, l] : kPickLists)
        if (f == field) return l;
    return {};
}

} // namespace

// ---------------------------------------------------------------- editor

TfrmComintTipografie::TfrmComintTipografie() : Form(QStringLiteral("frmComIntTipografie")) {
    setWindowTitle(QStringLiteral("Comanda tipografie"));
    setCloseText(CloseText::TastatiComit);
    Connection* c = roleConnection(ConnectionRole::PgConn);
    // The dataset starts on the empty query; showOrder switches it between this and kOneOrder.
    dsComInt = new Dataset(c, kNoOrder, this);
    dsComInt->setObjectName(QStringLiteral("dsComInt"));
    dsComInt->setUpdateTable(QStringLiteral("com_int"), {QStringLiteral("com_int")});
    // Rows are read from the view, which also brings columns of the title, but are written to the
    // table com_int_tipografie. The master link below supplies :com_int from the header row.
    dsComIntTipografie = new Dataset(
        c, QStringLiteral("select * from view_com_int_tipografie where com_int = :com_int order by com_int"), this);
    dsComIntTipografie->setObjectName(QStringLiteral("dsComIntTipografie"));
    dsComIntTipografie->setUpdateTable(QStringLiteral("com_int_tipografie"), {QStringLiteral("com_int")});
    dsComIntTipografie->setMaster(dsComInt, {{QStringLiteral("com_int"), QStringLiteral("com_int")}}, true);
    // The user can't type into these fields. Those that the window fills itself are written with
    // setValueQuiet, in alegeTitlu and validareRedactor.
    for (const char* f : {"isbn_carte", "grupa_articol", "data_contract_drept_autor", "nr_contract_drept_autor",
                          "nr_ani_valabilitate_contract", "data_valabilitate_contract_drept_autor", "autori",
                          "da_nu_carte_electronica_articol", "data_validare_redactor", "data_validare_redactor_sef",
                          "data_validare_supervisor", "articol"})
        setFieldReadOnly(*dsComIntTipografie, QString::fromLatin1(f), true);
    watchDataset(dsComInt);
    watchDataset(dsComIntTipografie);

    dsComIntTipografie->beforePost += [this](Dataset& d) {
        // Overwrites whatever the "Bibl. Nat." box held, so the two flags are always saved equal.
        // A new order starts with da_nu_bn true and da_nu_lucrare_noua false, and is saved with
        // both false unless "Lucrare NOUA" is ticked.
        d.setValue(QStringLiteral("da_nu_bn"), d.asBool(QStringLiteral("da_nu_lucrare_noua")));
        // The first missing field in list order is reported, and text of blanks only counts as
        // missing. The exception stops the post, and since it comes before the title's category is
        // written, incomplete data doesn't change the title either.
        for (const QString& f : kRequired)
            if (d.isNull(f) || d.value(f).asString().trimmed().isEmpty())
                throw UserError(QStringLiteral("Campul %1 trebuie completat").arg(f));
        // the distribution remarks are the title's
        TipografieComenzi(*d.connection())
            .setTitleCategory(d.value(QStringLiteral("articol")), d.value(QStringLiteral("obs_distributie")));
    };
    // The list is refreshed only if the search window already exists, and it stays on the order
    // just saved. The rights are worked out again because the saved row may now carry a validation
    // stamp.
    dsComIntTipografie->afterPost += [this](Dataset&) {
        if (auto* s = existingForm<TfrmComIntTipografie_Cauta>()) s->showChanges(currentOrder());
        VerificareRolWin();
    };
    // Both handlers end in afterScroll, which uses the header binder and the buttons. These exist
    // only after build, so neither dataset may be opened earlier in the constructor.
    dsComInt->afterScroll += [this](Dataset&) { afterScroll(); };
    dsComInt->afterOpen += [this](Dataset&) { afterScroll(); };
    build();
    // the database of the printing house itself: validations only by role
    if (c && c->settings().database == QStringLiteral("morvan")) {
        // This is only the starting state of the buttons: VerificareRolWin sets each one again
        // whenever the role's rights hold a value for it.
        m_rol->hide();
        m_btnRed->setEnabled(false);
        m_btnSef->setEnabled(false);
        m_btnSup->setEnabled(false);
    }
}

// Builds the header row, the two-column field grid and the button bar, and connects the buttons.
// Each editor takes its field's name as object name and is bound to that field as it is created,
// so the order of the calls below is the order on screen.
void TfrmComintTipografie::build() {
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* lblTitlu = new QLabel(QStringLiteral("COMANDA TIPAR"), this);
    QFont f = lblTitlu->font();
    f.setBold(true);
    lblTitlu->setFont(f);
    top->addWidget(lblTitlu);
    top->addWidget(new QLabel(QStringLiteral("Nr."), this));
    auto* nr = new QLineEdit(this);
    nr->setObjectName(QStringLiteral("com_int"));
    top->addWidget(nr);
    top->addWidget(new QLabel(QStringLiteral("din"), this));
    auto* data = new QLineEdit(this);
    data->setObjectName(QStringLiteral("data_emitere"));
    top->addWidget(data);
    // The header has its own binder, separate from m_bind, so that locking the print data never
    // touches it. Both of its fields are bound read-only; the order number comes from newOrder.
    m_hdr = new FieldBinder(dsComInt, this);
    m_hdr->bind(nr, QStringLiteral("com_int"), true);
    m_hdr->bind(data, QStringLiteral("data_emitere"), true);
    m_btnInsert = commandButton(this, QStringLiteral("Insert"), QStringLiteral("btnInsert"));
    m_btnDelete = commandButton(this, QStringLiteral("Delete"), QStringLiteral("btnDelete"));
    top->addWidget(m_btnInsert);
    top->addWidget(m_btnDelete);
    top->addStretch(1);
    m_rol = new QLabel(this);
    m_rol->setObjectName(QStringLiteral("lblRol"));
    top->addWidget(m_rol);
    root->addLayout(top);

    m_bind = new FieldBinder(dsComIntTipografie, this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one captioned line and moves row on, so after the call the line just made is at row -
    // 1. The lambdas capture local variables by reference and are usable only inside build; the
    // click handler copies field because it outlives it.
    auto line = [&](const QString& caption, const QString& field, bool ro = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(field);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        m_bind->bind(e, field, ro);
        // The button's name must begin with "btn_", because VerificareRolWin finds the pick
        // buttons by that prefix to enable or disable them with the data.
        if (listOf(field)) {
            auto* b = commandButton(this, QStringLiteral("..."), QStringLiteral("btn_") + field);
            grid->addWidget(b, row, 2);
            connect(b, &QPushButton::clicked, this, [this, field] { runGuarded([&] { alege(field); }); });
        }
        ++row;
        return e;
    };
    line(QStringLiteral("Titlul lucrarii: "), QStringLiteral("articol"), true);
    // The title field is read-only and isn't in kPickLists, so line gives it no button. This one
    // is named without the underscore, which keeps it out of the "btn_" sweep: it follows the
    // cautareTitlu right instead.
    m_btnTitlu = commandButton(this, QStringLiteral("..."), QStringLiteral("btnTitlu"));
    // line has already moved row on, hence row - 1 to land beside the title.
    grid->addWidget(m_btnTitlu, row - 1, 2);
    connect(m_btnTitlu, &QPushButton::clicked, this, [this] { runGuarded([this] { alegeTitlu(); }); });
    line(QStringLiteral("Autor(i):"), QStringLiteral("autori"), true);
    line(QStringLiteral("ISBN:"), QStringLiteral("isbn_carte"), true);
    line(QStringLiteral("Colectia:"), QStringLiteral("grupa_articol"), true);
    line(QStringLiteral("Contract:"), QStringLiteral("nr_contract_drept_autor"), true);
    line(QStringLiteral(""), QStringLiteral("data_contract_drept_autor"), true);
    line(QStringLiteral("Durata contract:"), QStringLiteral("nr_ani_valabilitate_contract"), true);
    line(QStringLiteral("Data expirarii:"), QStringLiteral("data_valabilitate_contract_drept_autor"), true);
    // Same as line, for yes/no fields; it returns the box so that some can get further behaviour.
    auto check = [&](const QString& caption, const QString& field) {
        auto* cb = new QCheckBox(this);
        cb->setObjectName(field);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(cb, row, 1);
        m_bind->bind(cb, field);
        ++row;
        return cb;
    };
    m_lucrareNoua = check(QStringLiteral("Lucrare NOUA"), QStringLiteral("da_nu_lucrare_noua"));
    check(QStringLiteral("URGENTA"), QStringLiteral("da_nu_urgenta"));
    auto* cip = check(QStringLiteral("CIP:"), QStringLiteral("da_nu_cip"));
    m_bn = check(QStringLiteral("Bibl. Nat.:"), QStringLiteral("da_nu_bn"));
    auto* el = check(QStringLiteral("Carte Electronica:"), QStringLiteral("da_nu_carte_electronica"));
    // These boxes spell out their state beside the tick. The text is set once here because toggled
    // fires only on a change, so a box that stays unticked would otherwise have no text.
    for (QCheckBox* cb : {cip, m_bn, el}) {
        cb->setText(QStringLiteral("NU"));
        connect(cb, &QCheckBox::toggled, cb,
                [cb](bool on) { cb->setText(on ? QStringLiteral("DA") : QStringLiteral("NU")); });
    }
    // "Lucrare NOUA" carries "Bibl. Nat." with it
    connect(m_lucrareNoua, &QCheckBox::toggled, this, [this](bool on) {
        // Filling the boxes from a stored row also fires toggled. The condition lets the change
        // through only when the user is on the box or the record is being edited, so merely
        // showing an order doesn't alter "Bibl. Nat.".
        if (m_lucrareNoua->hasFocus() || dsComIntTipografie->isEditing()) m_bn->setChecked(on);
    });
    line(QStringLiteral("Formatul cartii:"), QStringLiteral("format_carte"));
    line(QStringLiteral("Numar de pagini:"), QStringLiteral("nr_pagini"));
    line(QStringLiteral("Tiraj:"), QStringLiteral("tiraj"));
    line(QStringLiteral("Hartie:"), QStringLiteral("tip_hartie"));
    line(QStringLiteral("Coperta (mat /selectiv /lucios):"), QStringLiteral("tip_coperta"));
    line(QStringLiteral("Semnare coperta:"), QStringLiteral("semnare_coperta"));
    line(QStringLiteral("Tip finisare:"), QStringLiteral("tip_finisare"));
    line(QStringLiteral("Termen de aparitie:"), QStringLiteral("termen_aparitie"));
    line(QStringLiteral("Exemplare, gratuite autor:"), QStringLiteral("nr_ex_gratuite_autor"));
    line(QStringLiteral("Exemplare, cumpara autorul (telefon):"), QStringLiteral("nr_ex_cump_autor"));
    line(QStringLiteral("Exemplare, cumpara INSTITUTIA (persoana contact):"), QStringLiteral("nr_ex_cump_institutie"));
    line(QStringLiteral("Pret:"), QStringLiteral("pret_coperta"));
    line(QStringLiteral("Tehnoredactor:"), QStringLiteral("tehnoredactor"));
    line(QStringLiteral("Redactor:"), QStringLiteral("redactor"));
    line(QStringLiteral("Adresa livrare:"), QStringLiteral("distributie"));
    line(QStringLiteral("Telefon/email:"), QStringLiteral("distributie2"));
    line(QStringLiteral("ObsDistributie:"), QStringLiteral("obs_distributie"));
    line(QStringLiteral("Observatii:"), QStringLiteral("obs"));
    line(QStringLiteral("Forma predare:"), QStringLiteral("forma_predare"));
    line(QStringLiteral("Data validare redactor:"), QStringLiteral("data_validare_redactor"), true);
    line(QStringLiteral("Data validare redactor sef:"), QStringLiteral("data_validare_redactor_sef"), true);
    root->addLayout(grid);

    auto* bar = new QHBoxLayout;
    auto* bPost = commandButton(this, QStringLiteral("Post"), QStringLiteral("btnPost"));
    auto* bCancel = commandButton(this, QStringLiteral("Renunta"), QStringLiteral("btnCancel"));
    m_btnRed = commandButton(this, QStringLiteral("ValidareRedactor"), QStringLiteral("ValidareRedactor"));
    m_btnSef = commandButton(this, QStringLiteral("ValidareRedactorSef"), QStringLiteral("ValidareRedactorSef"));
    m_btnSup = commandButton(this, QStringLiteral("ValidareSupervisor"), QStringLiteral("ValidareSupervisor"));
    m_btnSup->hide();
    auto* bPrint = commandButton(this, QStringLiteral("PRINT"), QStringLiteral("btnPrint"));
    auto* bLista =
        commandButton(this, QStringLiteral("VizualizareComenziTipar"), QStringLiteral("VizualizareComenziTipar"));
    m_btnSterge = commandButton(this, QStringLiteral("STERGERE COMANDA"), QStringLiteral("btnStergere"));
    // Hidden until FormShow, which shows it for RolTipografie::RedactorSef only.
    m_btnSterge->hide();
    for (QPushButton* b : {bPost, bCancel, m_btnRed, m_btnSef, m_btnSup, bPrint, bLista, m_btnSterge})
        bar->addWidget(b);
    root->addLayout(bar);

    // The methods behind these buttons throw UserError to refuse, and exceptions must not pass
    // through Qt's event loop, so each click goes through runGuarded.
    auto guarded = [this](QPushButton* b, void (TfrmComintTipografie::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { (this->*fn)(); }); });
    };
    guarded(m_btnInsert, &TfrmComintTipografie::comandaNoua);
    connect(m_btnDelete, &QPushButton::clicked, this, [this] {
        runGuarded([this] {
            if (!dsComInt->isActive() || dsComInt->isEmpty()) return;
            // The number has to be taken before the row is removed. Showing the same number again
            // then reads from the database what is left of the order.
            const QString cod = currentOrder();
            dsComInt->remove();
            showOrder(cod);
        });
    });
    guarded(bPost, &TfrmComintTipografie::salveaza);
    guarded(bCancel, &TfrmComintTipografie::renunta);
    guarded(m_btnRed, &TfrmComintTipografie::validareRedactor);
    guarded(m_btnSef, &TfrmComintTipografie::validareRedactorSef);
    guarded(m_btnSup, &TfrmComintTipografie::validareSupervisor);
    guarded(bPrint, &TfrmComintTipografie::print);
    guarded(bLista, &TfrmComintTipografie::vizualizareComenziTipar);
    guarded(m_btnSterge, &TfrmComintTipografie::stergereComanda);
    resize(760, 900);
}

QWidget* TfrmComintTipografie::editorOf(const QString& field) const { return m_bind->editor(field); }

QString TfrmComintTipografie::rolWin() const { return profile().gRolWin; }

// An empty string stands for "no order", whether the header is closed or has no row. Callers test
// it before they act, and showOrder takes it to mean the empty query.
QString TfrmComintTipografie::currentOrder() const {
    return dsComInt->isActive() && !dsComInt->isEmpty() ? dsComInt->asString(QStringLiteral("com_int")) : QString();
}

// Loads an order, or none for an empty number. The dataset is closed before its SQL changes, and
// the parameter is set only for the query that names it.
void TfrmComintTipografie::showOrder(const QString& comInt) {
    dsComInt->close();
    if (comInt.isEmpty()) {
        dsComInt->setSql(kNoOrder);
    } else {
        dsComInt->setSql(kOneOrder);
        dsComInt->setParam(QStringLiteral("pComInt"), comInt);
    }
    dsComInt->open();
    // The detail needs opening only the first time; after that it follows the header through the
    // master link.
    if (!dsComIntTipografie->isActive()) dsComIntTipografie->open();
    // Opening the header has already triggered this through afterOpen, but on the first load the
    // detail was still closed then and stare would have returned the default state. The rights are
    // therefore set again with the detail open.
    VerificareRolWin();
}

void TfrmComintTipografie::afterScroll() {
    m_hdr->refresh();
    VerificareRolWin();
}

void TfrmComintTipografie::FormShow() {
    m_rol->setText(QStringLiteral("Rol: ") + rolWin());
    const QDate t = today();
    // Narrows the query period to today at the start; the search window writes its own period when
    // a search is run.
    form<TfrmComIntTipografie_Cauta>().scriePerioada(t, t);
    showOrder(QString());
    VerificareRolWin();
    const RolTipografie rol = rolTipografie(rolWin());
    // Comes after VerificareRolWin on purpose, since that call could enable the button again. With
    // no order shown, an editor has nothing to validate.
    if (rol == RolTipografie::Redactor && dsComIntTipografie->isEmpty()) m_btnRed->setEnabled(false);
    m_btnSterge->setVisible(rol == RolTipografie::RedactorSef);
}

// Reduces the shown order to the facts that the rights depend on: whether it belongs to the
// current user and which of the three validation stamps are set. Without a row the default state
// is returned, so the rights for "no order" come from a default StareComandaTipografie.
StareComandaTipografie TfrmComintTipografie::stare() const {
    StareComandaTipografie st;
    const Dataset& d = *dsComIntTipografie;
    if (!d.isActive() || d.isEmpty()) return st;
    st.own = d.asString(QStringLiteral("redactor")) == profile().gEmitent;
    st.r = !d.isNull(QStringLiteral("data_validare_redactor"));
    st.s = !d.isNull(QStringLiteral("data_validare_redactor_sef"));
    st.p = !d.isNull(QStringLiteral("data_validare_supervisor"));
    return st;
}

// Applies the rights of the role in the order's present state to buttons, editors and datasets. It
// has to run after anything that changes the order shown or its stamps. m_drepturi keeps the
// result, and comandaNoua reads it later.
void TfrmComintTipografie::VerificareRolWin() {
    m_drepturi = drepturiComandaTipografie(rolTipografie(rolWin()), stare());
    const DrepturiComandaTipografie& d = m_drepturi;
    // The button rights are optional values: a right without a value leaves the button as it was,
    // which is how a state set elsewhere, such as in FormShow, can survive this call.
    if (d.validareRedactor) m_btnRed->setEnabled(*d.validareRedactor);
    if (d.validareRedactorSef) m_btnSef->setEnabled(*d.validareRedactorSef);
    if (d.validareSupervisor) m_btnSup->setEnabled(*d.validareSupervisor);
    if (d.cautareTitlu) m_btnTitlu->setEnabled(*d.cautareTitlu);
    // The lock is set on the dataset as well as on the editors. The binder stops typing, while
    // alege checks the dataset's lock before it writes a picked value.
    setLockType(*dsComIntTipografie, d.dateReadOnly ? LockType::ReadOnly : LockType::Optimistic);
    m_bind->setReadOnly(d.dateReadOnly);
    if (d.antetInsert) m_btnInsert->setEnabled(*d.antetInsert);
    if (d.antetDelete) m_btnDelete->setEnabled(*d.antetDelete);
    setLockType(*dsComInt, d.antetReadOnly ? LockType::ReadOnly : LockType::Optimistic);
    // Catches every pick button made by line, so a new coded field needs no change here.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName().startsWith(QStringLiteral("btn_"))) b->setEnabled(!d.dateReadOnly);
}

// The button's enabled state is itself the record of the right, so the validation methods ask it
// again here rather than rely on the click having come from an enabled button.
bool TfrmComintTipografie::validareEnabled(ValidareTipografie v) const {
    switch (v) {
        case ValidareTipografie::Redactor:
            return m_btnRed->isEnabled();
        case ValidareTipografie::RedactorSef:
            return m_btnSef->isEnabled();
        case ValidareTipografie::Supervisor:
            return m_btnSup->isEnabled();
    }
    // Reached only for a value outside the enumerators, which is refused.
    return false;
}

// Called before steps that reload the order or read it back from the database. showOrder closes
// the header, so edits still open must be saved or cancelled by then.
void TfrmComintTipografie::VerificareStareDs() {
    requireBrowse(*dsComInt);
    requireBrowse(*dsComIntTipografie);
}

// Creates the header in the database first and then opens an unsaved detail row for it. Until that
// row is posted the order exists as a header only, which renunta relies on to recognise an
// abandoned one.
void TfrmComintTipografie::comandaNoua() {
    VerificareStareDs();
    // Refuses only on a locked header or an explicit "no"; an antetInsert right without a value
    // does not refuse.
    if (lockType(*dsComInt) == LockType::ReadOnly || (m_drepturi.antetInsert && !*m_drepturi.antetInsert))
        throw UserError(textValidareRefuzata(rolWin()));
    const QString cod = TipografieComenzi(*dsComInt->connection()).newOrder(profile().gEmitent);
    showOrder(cod);
    // showOrder has just applied the rights for an order with no detail row, which may lock the
    // print data. Unlocking must therefore come after it and before append.
    setLockType(*dsComIntTipografie, LockType::Optimistic);
    m_bind->setReadOnly(false);
    m_btnTitlu->setEnabled(true);
    dsComIntTipografie->append();
    // The key and the flags get values here so that the row is tied to its header and the required
    // flags are not null when it is posted.
    dsComIntTipografie->setValue(QStringLiteral("com_int"), cod);
    dsComIntTipografie->setValue(QStringLiteral("da_nu_lucrare_noua"), false);
    dsComIntTipografie->setValue(QStringLiteral("da_nu_urgenta"), false);
    dsComIntTipografie->setValue(QStringLiteral("da_nu_cip"), true);
    dsComIntTipografie->setValue(QStringLiteral("da_nu_bn"), true);
    dsComIntTipografie->setValue(QStringLiteral("da_nu_carte_electronica"), true);
    // Makes the order the user's own, which is what stare compares for the rights.
    dsComIntTipografie->setValue(QStringLiteral("redactor"), profile().gEmitent);
    m_bind->refresh();
    if (QWidget* t = m_bind->editor(QStringLiteral("articol"))) t->setFocus();
}

void TfrmComintTipografie::salveaza() {
    // The check of required fields runs inside post. If it throws, the refresh is skipped and the
    // record is still the user's to complete.
    if (dsComIntTipografie->isEditing()) dsComIntTipografie->post();
    m_bind->refresh();
}

void TfrmComintTipografie::renunta() {
    dsComIntTipografie->cancel();
    m_bind->refresh();
    const QString cod = currentOrder();
    // After the cancel, an order without a detail row can only be a header whose print data was
    // never saved. An existing order keeps its detail row and so is not deleted here.
    if (!cod.isEmpty() && dsComIntTipografie->isEmpty()) {
        // a new order abandoned: its header goes too
        TipografieComenzi(*dsComInt->connection()).deleteOrderHeader(cod);
        showOrder(QString());
        // showOrder has applied the role's rights; with no order left there is nothing to
        // validate, as in FormShow.
        m_btnRed->setEnabled(false);
    } else if (auto* s = existingForm<TfrmComIntTipografie_Cauta>()) {
        // Called without a number, so the list is read again but not moved to a particular order.
        s->showChanges();
    }
}

// Reads the order again from the database, the detail following the header. Needed after a
// validation, because stamps and rights on screen would otherwise be those from before it.
void TfrmComintTipografie::refreshDetail() {
    const QString cod = currentOrder();
    showOrder(cod);
    m_bind->refresh();
}

// Stamps the order with the editor's validation and sends the mail. Unlike the other two
// validations it writes the stamp here and transfers nothing.
void TfrmComintTipografie::validareRedactor() {
    VerificareStareDs();
    if (!validareEnabled(ValidareTipografie::Redactor) || dsComIntTipografie->isEmpty())
        throw UserError(textValidareRefuzata(rolWin()));
    BusyCursor busy;
    // This is an ordinary post, so the required fields are checked first and an incomplete order
    // can't be stamped. setValueQuiet is used because the stamp field is read-only for the user.
    dsComIntTipografie->edit();
    dsComIntTipografie->setValueQuiet(QStringLiteral("data_validare_redactor"), QDateTime::currentDateTime());
    dsComIntTipografie->post();
    refreshDetail();
    // A user with the RedactorSef role sends no mail at this step; validareRedactorSef has its
    // own.
    if (rolTipografie(rolWin()) == RolTipografie::RedactorSef) return;
    // Tests the reloaded row, so the mail goes out only if the stamp is really in the database.
    if (!dsComIntTipografie->isNull(QStringLiteral("data_validare_redactor"))) TrimiteEmail();
}

void TfrmComintTipografie::validareRedactorSef() {
    validareCuTransfer(ValidareTipografie::RedactorSef, "data_validare_redactor");
}

void TfrmComintTipografie::validareSupervisor() {
    validareCuTransfer(ValidareTipografie::Supervisor, "data_validare_supervisor");
}

// Shared by the two validations that go with a transfer to the other database. The caller names
// the stamp whose presence allows the mail.
void TfrmComintTipografie::validareCuTransfer(ValidareTipografie v, const char* stamp) {
    VerificareStareDs();
    if (!validareEnabled(v)) throw UserError(textValidareRefuzata(rolWin()));
    BusyCursor busy;
    TrimiteComTipInAltaBazaDeDate();
    VerificareRolWin();
    // The transfer has reloaded the order by now, so this reads the stamp as stored, not as it was
    // when the button was clicked.
    if (!dsComIntTipografie->isNull(QString::fromLatin1(stamp))) TrimiteEmail();
}

bool TfrmComintTipografie::TrimiteComTipInAltaBazaDeDate() {
    Connection& c = *dsComInt->connection();
    // The target's settings are worked out from those of the current connection. User, role and a
    // single time are handed to the transfer, which does its own writing.
    TransferComandaTipografie t(c, setariBazaTipografie(c.settings()));
    const RezultatTransferTipografie r =
        t.trimite(currentOrder(), rolTipografie(rolWin()), profile().gEmitent, QDateTime::currentDateTime());
    // Reloads before reporting, so even after a failed transfer the window behind the message
    // shows the order as it now stands.
    refreshDetail();
    if (!r.ok) dialogs().message(r.eroare, MessageKind::Error);
    return r.ok;
}

// Collects the data of the shown order and reports one of three outcomes: not attempted, which
// stays silent; sent, with the recipients; or failed, with the log lines in a window.
void TfrmComintTipografie::TrimiteEmail() {
    ComandaPentruEmail c;
    c.comInt = currentOrder();
    c.dataEmitere = dsComInt->asDate(QStringLiteral("data_emitere"));
    c.titlu = dsComIntTipografie->asString(QStringLiteral("articol"));
    c.validataDeRedactor = !dsComIntTipografie->isNull(QStringLiteral("data_validare_redactor"));
    const RezultatEmailTipografie r = trimiteEmailComandaTipografie(session(), rolTipografie(rolWin()), c);
    // Not attempted is no error, so the user sees nothing.
    if (!r.incercat) return;
    if (r.trimis) {
        dialogs().message(QStringLiteral("E-mail trimis catre ") + r.destinatari + QStringLiteral("."));
        return;
    }
    // Reached only when sending was tried and did not succeed.
    auto& log = form<TfrmMesajeTransmitereEmail>();
    log.showForm();
    log.addLine(QStringLiteral("Eroare"));
    for (const QString& l : r.jurnal) log.addLine(l);
}

void TfrmComintTipografie::print() {
    VerificareStareDs();
    if (currentOrder().isEmpty()) return;
    BusyCursor busy;
    const std::optional<TipizatAles> t = TfrmAlegeTipizat::alegeTipizat(QStringLiteral("ComTip"), false);
    // Covers both a cancelled choice and a form that is not printed by the Java service; neither
    // prints anything.
    if (!t || !t->da_nu_r_java_service) return;
    // The report gets the order number as its parameter and a title made of the service name and
    // the number, such as "X - 15". An empty return text means success.
    const QString err = ensureFrmProcedures(session()).printRaportUnParam(
        currentOrder(), t->r_java_service, t->r_java_service + QStringLiteral(" - ") + currentOrder(),
        QStringLiteral("open"), 1);
    if (!err.isEmpty()) dialogs().message(err, MessageKind::Error);
}

void TfrmComintTipografie::stergereComanda() {
    // The role is checked again here although the button is shown only to that role, because the
    // deletion can't be undone.
    if (rolTipografie(rolWin()) != RolTipografie::RedactorSef || currentOrder().isEmpty()) return;
    if (!dialogs().question(QStringLiteral("Functia este ireversibila! Doriti stergerea comenzii?"))) return;
    // The issue date must be read while the header is still loaded, so the empty order is shown
    // only afterwards.
    TipografieComenzi(*dsComInt->connection())
        .deleteOrder(currentOrder(), dsComInt->value(QStringLiteral("data_emitere")));
    showOrder(QString());
}

void TfrmComintTipografie::vizualizareComenziTipar() {
    // The list moves the editor to another order as it scrolls, so open edits have to be settled
    // before it is shown.
    VerificareStareDs();
    form<TfrmComIntTipografie_Cauta>().showWithoutList();
}

// Lets the user pick a title and copies its contract and book data into the order. Returns false,
// with the record unchanged, when the right is missing, no order is shown, the pick is cancelled
// or the title has no details.
bool TfrmComintTipografie::alegeTitlu() {
    if (!m_btnTitlu->isEnabled() || currentOrder().isEmpty()) return false;
    const std::optional<PickedRow> a = qir::pick({win::TfrmArticol});
    if (!a) return false;
    const Value articol = a->value(QStringLiteral("articol"));
    Dataset& d = *dsComIntTipografie;
    const Result r = TipografieComenzi(*d.connection()).titleDetails(articol);
    // Tested before edit, so a title without details doesn't leave the record in edit state.
    if (r.rowCount() == 0) return false;
    // Reads the first row by column name, so the column order of titleDetails doesn't matter.
    auto v = [&](const char* f) { return r.value(0, r.columnIndex(QString::fromLatin1(f))); };
    // After comandaNoua the row is already being appended, and that edit is continued.
    if (!d.isEditing()) d.edit();
    // Fields locked in the constructor are written with setValueQuiet, the ones the user may still
    // change with setValue.
    d.setValueQuiet(QStringLiteral("articol"), articol);
    for (const char* f : {"autori", "nr_contract_drept_autor", "data_contract_drept_autor",
                          "nr_ani_valabilitate_contract", "data_valabilitate_contract_drept_autor", "grupa_articol"})
        d.setValueQuiet(QString::fromLatin1(f), v(f));
    // A title without an ISBN gets a single blank instead of null.
    d.setValueQuiet(QStringLiteral("isbn_carte"),
                    v("isbn_carte").isNull() ? Value(QStringLiteral(" ")) : v("isbn_carte"));
    // Missing values get a default of "no" here and 0 for the price below, so these required
    // fields aren't null when the order is saved.
    d.setValue(QStringLiteral("da_nu_carte_electronica"),
               v("da_nu_carte_electronica").isNull() ? Value(false) : v("da_nu_carte_electronica"));
    d.setValue(QStringLiteral("forma_predare"), QStringLiteral("PDF"));
    d.setValue(QStringLiteral("pret_coperta"), v("pret_amanunt").isNull() ? Value(0) : v("pret_amanunt"));
    // The term is kept as text: a publication date of 5 March 2024 becomes "05.03.2024".
    d.setValue(QStringLiteral("termen_aparitie"),
               v("data_aparitie").isNull() ? Value()
                                           : Value(v("data_aparitie").asDate().toString(QStringLiteral("dd.MM.yyyy"))));
    // Has no default, so a title without a page count leaves nr_pagini empty and the post is
    // refused until the user fills it in.
    d.setValue(QStringLiteral("nr_pagini"),
               v("nr_pagini_carte").isNull() ? Value() : Value(v("nr_pagini_carte").asString()));
    // The title's category comes in here as the distribution remarks, and saving the order writes
    // the remarks back to the title. Editing them in the order therefore changes the title too.
    d.setValue(QStringLiteral("obs_distributie"), v("categorie"));
    m_bind->refresh();
    return true;
}

// Fills one coded field from its list; false means nothing was written.
bool TfrmComintTipografie::alege(const QString& field) {
    const KeyOf<PickList> list = listOf(field);
    if (!list || lockType(*dsComIntTipografie) == LockType::ReadOnly || currentOrder().isEmpty()) return false;
    const std::optional<PickedRow> row = qir::pick({list});
    if (!row) return false;
    // The value is copied from the column with the same name as the field, so every list in
    // kPickLists must offer a column named like the field it serves.
    copyPicked(*row, {{field, field}}, *dsComIntTipografie);
    m_bind->refresh();
    return true;
}

// ---------------------------------------------------------------- search

namespace {
// %1 takes the extra condition for the role, which must begin with "and". The period comes from
// data_list, not from parameters: the cross join attaches its row to every order, and an empty
// data_list gives an empty list. Both end dates are included. Despite the left join, orders
// without a com_int row drop out, because their null date fails the between.
const QString kListSql = QStringLiteral(R"(
select t.com_int, t.articol, t.redactor, c.data_emitere, t.data_validare_redactor, t.data_validare_redactor_sef,
       t.format_carte, t.nr_pagini, t.tiraj, t.pret_coperta, t.da_nu_lucrare_noua, a.data_contract_drept_autor,
       a.nr_contract_drept_autor, a.da_nu_carte_electronica, t.tehnoredactor, a.categorie, dl.data_incep, dl.data_sf
  from com_int_tipografie t
  left join com_int c on c.com_int = t.com_int
  left join articol a on a.articol = t.articol
  cross join data_list dl
 where c.data_emitere between dl.data_incep and dl.data_sf%1
 order by c.data_emitere desc, t.com_int desc)");
} // namespace

TfrmComIntTipografie_Cauta::TfrmComIntTipografie_Cauta() : Form(QStringLiteral("frmComIntTipografie_Cauta")) {
    setWindowTitle(QStringLiteral("Comenzi tipografie"));
    // Set up without a role condition; OpenDsRolWin builds the SQL again for every search.
    dsComIntTipografie = new Dataset(roleConnection(ConnectionRole::PgConn), kListSql.arg(QString()), this);
    dsComIntTipografie->setObjectName(QStringLiteral("dsComIntTipografie"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    DataInceput = new QDateEdit(this);
    DataInceput->setObjectName(QStringLiteral("DataInceput"));
    DataInceput->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DataSfarsit = new QDateEdit(this);
    DataSfarsit->setObjectName(QStringLiteral("DataSfarsit"));
    DataSfarsit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    auto* bCauta = commandButton(this, QStringLiteral("Cauta"), QStringLiteral("btnCauta"));
    bCauta->setDefault(true);
    top->addWidget(DataInceput);
    top->addWidget(DataSfarsit);
    top->addWidget(bCauta);
    m_field = new QComboBox(this);
    m_field->addItem(QStringLiteral("Articol"), QStringLiteral("articol")); // the field kept as the item's data
    m_field->addItem(QStringLiteral("Redactor"), QStringLiteral("redactor"));
    m_text = new QLineEdit(this);
    top->addWidget(new QLabel(QStringLiteral(" Filtru "), this));
    top->addWidget(m_field);
    top->addWidget(m_text);
    root->addLayout(top);
    auto* grid = new grid::GridWidget(this);
    grid->setObjectName(QStringLiteral("gridComIntTipografie"));
    grid->setDataset(dsComIntTipografie, false);
    grid::GridView& g = grid->grid();
    const QList<QPair<const char*, const char*>> cols = {{"com_int", "ComIntTipar"},
                                                         {"articol", "Titlu"},
                                                         {"data_emitere", "DataEmitere"},
                                                         {"format_carte", "FormatCarte"},
                                                         {"da_nu_carte_electronica", "CarteElectronica"},
                                                         {"da_nu_lucrare_noua", "DaNuLucrareNoua"},
                                                         {"tiraj", "Tiraj"},
                                                         {"nr_pagini", "NrPagini"},
                                                         {"pret_coperta", "Pret"},
                                                         {"data_contract_drept_autor", "DataContract"},
                                                         {"nr_contract_drept_autor", "NrContract"},
                                                         {"tehnoredactor", "Tehnoredactor"},
                                                         {"redactor", "Redactor"},
                                                         {"data_validare_redactor", "DataValidRedactor"},
                                                         {"data_validare_redactor_sef", "DataValidRedactorSef"},
                                                         {"categorie", "ObsDistributie"}};
    for (const auto& [f, c] : cols) g.addColumn(QString::fromLatin1(f), QString::fromLatin1(c));
    // Sent once after all columns are added, so the view isn't told of each one separately.
    emit g.columnsChanged();
    grid->setReadOnly(true);
    grid->setFilterRowVisible(true);
    root->addWidget(grid, 1);
    // Moving in the list loads the order into the editor window. An empty list is left out, so a
    // search with no hits keeps the editor on its order instead of clearing it.
    dsComIntTipografie->afterScroll += [](Dataset& d) {
        if (d.isEmpty()) return;
        form<TfrmComintTipografie>().showOrder(d.asString(QStringLiteral("com_int")));
    };
    connect(bCauta, &QPushButton::clicked, this, [this] { runGuarded([this] { cauta(); }); });
    connect(m_text, &QLineEdit::textEdited, this,
            [this](const QString& t) { setFilter(m_field->currentData().toString(), t); });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
        // QLineEdit sends textEdited only for typing, not for clear, so the filter has to be
        // removed explicitly on the next line. Otherwise the list would stay filtered on the
        // previous field.
        m_text->clear();
        setFilter(m_field->currentData().toString(), QString());
    });
    resize(1100, 500);
}

void TfrmComIntTipografie_Cauta::FormShow() {
    if (m_showing.shown(m_searched, DataSfarsit)) {
        // shown again after a search: read again for the period the boxes
        // hold, on the order it was on
        readOnRow(*dsComIntTipografie, {QStringLiteral("com_int")}, [this] { cauta(); });
        return;
    }
    // On a first showing only the boxes are filled; the list is not read until the user searches.
    DataInceput->setDate(primaZiALunii(today()));
    DataSfarsit->setDate(today());
}

void TfrmComIntTipografie_Cauta::showWithoutList() {
    // Before the first search an open dataset would show rows that nobody asked for, so it is
    // closed. After a search the list is kept and FormShow reads it again.
    if (!m_searched) dsComIntTipografie->close();
    showForm();
}

// Brings the list up to date after a change in the editor. A hidden list is skipped because
// FormShow reads it again when it is next shown after a search.
void TfrmComIntTipografie_Cauta::showChanges(const QString& comInt) {
    if (!isVisible() || !dsComIntTipografie->isActive()) return;
    dsComIntTipografie->refresh();
    // Puts the list back on the changed order; an empty number leaves the position to the refresh.
    if (!comInt.isEmpty()) dsComIntTipografie->locate({QStringLiteral("com_int")}, {Value(comInt)});
}

// kListSql reads its period from the database and has no date parameters, so this has to run on
// the dataset's own connection and before the list is opened.
void TfrmComIntTipografie_Cauta::scriePerioada(const QDate& from, const QDate& to) {
    AppService::writeQueryPeriod(*dsComIntTipografie->connection(), from, to);
}

// Opens the list with what the role may see: a Redactor their own orders, RedactorSef all of them,
// and a Supervisor only those already validated by the editor. Other roles get the full list on
// two named databases.
void TfrmComIntTipografie_Cauta::OpenDsRolWin() {
    QString cond;
    switch (rolTipografie(profile().gRolWin)) {
        case RolTipografie::Redactor:
            cond = QStringLiteral("\n   and t.redactor = :pEmitent");
            dsComIntTipografie->setParam(QStringLiteral("pEmitent"), profile().gEmitent);
            break;
        case RolTipografie::RedactorSef:
            break;
        case RolTipografie::Supervisor:
            cond = QStringLiteral("\n   and t.data_validare_redactor is not null");
            break;
        case RolTipografie::Altul: {
            const QString db = dsComIntTipografie->connection()->settings().database;
            // On other databases the method leaves without touching the dataset, so the list stays
            // as it was.
            if (db != QStringLiteral("morvan") && db != QStringLiteral("velmora")) return;
            break;
        }
    }
    dsComIntTipografie->close();
    dsComIntTipografie->setSql(kListSql.arg(cond));
    dsComIntTipografie->open();
}

// The period must be written first, since opening the list reads it.
void TfrmComIntTipografie_Cauta::cauta() {
    BusyCursor busy;
    scriePerioada(DataInceput->date(), DataSfarsit->date());
    OpenDsRolWin();
    // OpenDsRolWin may return without opening, so the flag is taken from the dataset. FormShow and
    // showWithoutList use it to tell a first showing from a later one.
    m_searched = dsComIntTipografie->isActive();
}

// Filters the loaded rows without a new query. The match ignores case and holds only at the
// beginning: "po" keeps "Poezii" but not "Apoi".
void TfrmComIntTipografie_Cauta::setFilter(const QString& field, const QString& text) {
    const QString pattern = text.toLower();
    if (pattern.isEmpty()) {
        dsComIntTipografie->clearFilter();
        return;
    }
    // The filter is kept by the dataset beyond this call, so field and pattern are captured by
    // value. The field index is looked up for each row and so doesn't depend on the column order
    // at the time of typing.
    dsComIntTipografie->setFilter([field, pattern](const Dataset& d, int src) {
        return d.sourceValue(src, d.fieldIndex(field)).asString().toLower().startsWith(pattern);
    });
}

// ---------------------------------------------------------------- pick lists

namespace {
// Describes a one-column list whose only column is also its key. translate is left to the caller
// because the lists differ in it.
CodeListSpec pickSpec(const QString& name, const QString& table, const QString& field, const QString& caption,
                      int width, bool translate) {
    CodeListSpec s(name, caption, table, table, {field});
    s.columns = {{field, caption, width}};
    s.inactiv = InactivFilter::None;
    s.filterRow = true;
    s.translate = translate;
    return s;
}
// A list of a query (nothing written), shown with its filter row.
CodeListSpec readOnlyPickSpec(const QString& name, const QString& subject, const QString& key, const QString& sql,
                              QList<CodeListColumn> columns) {
    // Takes the title from the first column's caption, which must happen before columns is moved
    // from below. The key must be one of the columns that sql returns.
    CodeListSpec s(name, columns.value(0).caption, subject, QString(), {key});
    s.sql = sql;
    s.columns = std::move(columns);
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.filterRow = true;
    s.translate = false;
    return s;
}
} // namespace

TfrmFormatCarte::TfrmFormatCarte(QWidget* parent)
    : TCodeListWindow(pickSpec(QStringLiteral("frmFormatCarte"), QStringLiteral("format_carte"),
                               QStringLiteral("format_carte"), QStringLiteral("FormatCarte"), 10, true),
                      parent) {}
TfrmTipHartie::TfrmTipHartie(QWidget* parent)
    : TCodeListWindow(
          [] {
              // The base class needs a finished description, so the lambda is run on the spot to
              // change one setting of pickSpec: this list has no filter row.
              CodeListSpec s = pickSpec(QStringLiteral("frmTipHartie"), QStringLiteral("tip_hartie"),
                                        QStringLiteral("tip_hartie"), QStringLiteral("TipHartie"), 100, true);
              s.filterRow = false;
              return s;
          }(),
          parent) {}
TfrmTipCoperta::TfrmTipCoperta(QWidget* parent)
    : TCodeListWindow(pickSpec(QStringLiteral("frmTipCoperta"), QStringLiteral("tip_coperta"),
                               QStringLiteral("tip_coperta"), QStringLiteral("TipCoperta"), 25, true),
                      parent) {}
// Table and column have different names here; the column must stay semnare_coperta, since the
// editor copies by that name.
TfrmSemnareCoperta::TfrmSemnareCoperta(QWidget* parent)
    : TCodeListWindow(pickSpec(QStringLiteral("frmSemnareCoperta"), QStringLiteral("qz_semnare_coperta"),
                               QStringLiteral("semnare_coperta"), QStringLiteral("semnare_coperta"), 100, false),
                      parent) {}
// Again the column, not the table, carries the name of the editor's field.
TfrmTipFinisare::TfrmTipFinisare(QWidget* parent)
    : TCodeListWindow(pickSpec(QStringLiteral("frmTipFinisare"), QStringLiteral("qz_tip_finisare"),
                               QStringLiteral("tip_finisare"), QStringLiteral("tip_finisare"), 100, false),
                      parent) {}
// emitent is renamed in the query so that the picked row has a tehnoredactor column, which alege
// needs to copy it. Discontinued names are left out.
TfrmTehnoredactor::TfrmTehnoredactor(QWidget* parent)
    : TCodeListWindow(
          readOnlyPickSpec(QStringLiteral("frmTehnoredactor"), QStringLiteral("Tehnoredactor"),
                           QStringLiteral("tehnoredactor"),
                           QStringLiteral("select emitent as tehnoredactor from emitent where not discontinued "
                                          "order by emitent"),
                           {{QStringLiteral("tehnoredactor"), QStringLiteral("Tehnoredactor"), 100}}),
          parent) {}
// Matches each role beginning with "redactor" in upper or lower case, so chief editors are
// included, and groups the names by role. The key column is emitent, not redactor, so the
// same-name copying of alege would not fit this list.
TfrmCautareRedactor::TfrmCautareRedactor(QWidget* parent)
    : TCodeListWindow(
          readOnlyPickSpec(QStringLiteral("frmCautareRedactor"), QStringLiteral("CautareRedactor"),
                           QStringLiteral("emitent"),
                           QStringLiteral("select emitent, rol_win from emitent where rol_win ilike 'redactor%' "
                                          "and emitent <> 'QIR' and not discontinued order by rol_win, emitent"),
                           {{QStringLiteral("emitent"), QStringLiteral("Redactor"), 30},
                            {QStringLiteral("rol_win"), QStringLiteral("Functie"), 25}}),
          parent) {}

QIR_REGISTER_WINDOW(TfrmComintTipografie)
QIR_REGISTER_WINDOW(TfrmComIntTipografie_Cauta)
QIR_REGISTER_WINDOW(TfrmFormatCarte)
QIR_REGISTER_WINDOW(TfrmTipHartie)
QIR_REGISTER_WINDOW(TfrmTipCoperta)
QIR_REGISTER_WINDOW(TfrmSemnareCoperta)
QIR_REGISTER_WINDOW(TfrmTipFinisare)
QIR_REGISTER_WINDOW(TfrmTehnoredactor)
QIR_REGISTER_WINDOW(TfrmCautareRedactor)

} // namespace qir
