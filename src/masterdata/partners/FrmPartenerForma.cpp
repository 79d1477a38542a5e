/*
 * Edits one partner in a dataset of at most one row, which the editors, pickers, detail windows
 * and links all share. `openOn` binds the name and loads the row. A save runs through `salveaza`,
 * then `beforePost`, which validates and notes whether the row is new, then `afterPost`, which for
 * a new partner may apply the cash-VAT check. `recoloreaza` judges the fiscal code, and both VAT
 * paths stop when it finds the code invalid. The read-only lock is tested at each way into a
 * change, since the pickers can start one too.
 */
#include "masterdata/partners/FrmPartenerForma.h"
#include "masterdata/partners/PartenerSatelit.h"
#include "masterdata/partners/PartnerService.h"
#include "masterdata/partners/PartenerAnaf.h"
#include "app/door/NotAvailable.h"
#include "masterdata/company/FrmEmitenti.h"
#include "ui_FrmPartenerForma.h"

#include "core/Session.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "core/Dialogs.h"
#include "core/Shell.h"
#include "app/families/CodeListWindow.h"
#include "app/door/WindowContracts.h"
#include "masterdata/partners/FrmPartener.h"
#include "masterdata/partners/FrmPartenerRaportare.h"
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

namespace qir {

namespace {

using DetailDef = card::WindowEntry;
using card::PickDef;

// Each entry names the card's field, the list to open and the copies from list column to card
// column. Choosing a locality fills four fields at once, so town, county and country codes come
// from the same row. The list is static because `findPick` hands out pointers into it.
const QList<PickDef>& pickDefs() {
    static const QList<PickDef> defs = {
        {"tara", win::TfrmTara, {{"tara", "tara"}}},
        {"adr_localitate",
         win::Tfrmlocalitate_judet_tara,
         {{"localitate", "adr_localitate"},
          {"cod_iso_tara", "adr_cod_iso_tara"},
          {"cod_judet", "adr_cod_iso_judet"},
          {"judet", "adr_judet"}}},
        {"adr_cod_iso_tara", win::TfrmIsoTara, {{"cod_tara", "adr_cod_iso_tara"}}},
        {"localit", win::TfrmLocalitate, {{"localit", "localit"}}},
        {"comisionar_default", win::TfrmEmitenti, {{"emitent", "comisionar_default"}}},
        {"comis_volum_vinz_client",
         win::TfrmComis_volum_vinz_client,
         {{"comis_volum_vinz_client", "comis_volum_vinz_client"}}},
        {"tip_dealer", win::TfrmTip_Dealer, {{"tip_dealer", "tip_dealer"}}},
        {"politica_pret", win::TfrmPolitica_Pret, {{"politica_pret", "politica_pret"}}},
        {"moneda_default", win::TfrmMoneda, {{"moneda", "moneda_default"}}},
        {"gr_partener", win::TfrmGr_Partener, {{"gr_partener", "gr_partener"}}},
        {"tip_transfer_marfa", win::TfrmTip_transfer_marfa, {{"tip_transfer_marfa", "tip_transfer_marfa"}}},
        {"mod_livrare_marfa_default", win::TfrmModLivrareMarfa, {{"mod_livrare_marfa", "mod_livrare_marfa_default"}}},
        {"tip_benef_taxe", win::TfrmTip_Benef_taxe, {{"tip_benef_taxe", "tip_benef_taxe"}}},
        {"gr_art_contare_client_default",
         win::TfrmGr_art_contare,
         {{"gr_art_contare", "gr_art_contare_client_default"}}},
        {"gr_art_contare_furnizor_default",
         win::TfrmGr_art_contare,
         {{"gr_art_contare", "gr_art_contare_furnizor_default"}}},
    };
    return defs;
}

// The caption is the link between a button and its window: the constructor compares it with the
// button's text, and `openDetail` looks it up again. Changing a caption here means changing the
// button too.
const QList<DetailDef>& detailDefs() {
    static const QList<DetailDef> defs = {
        {"Puncte de Lucru", win::TfrmPartener_Punct_Lucru_Partener, true},
        {"Limita de Creditare", win::TfrmPartener_LimitaCreditare, true},
        {"Bonitate", win::TfrmClienti_Nesolvabili, true},
        {"Delegati", win::TfrmPartener_delegat_Partener, true},
        {"Banca mea la Partener", win::TfrmPartener_Eu_Banca, true},
        {"Conturi Bancare", win::TfrmPartener_Banca, true},
        {"Persoane de Contact", win::TfrmPartenerContact, true},
        {"Conturi Contabile", win::TfrmPartenerConta, true},
        {"Alte Informatii", win::Tfrmpartener_AlteInformatii, false},
        {"Partener Raportare", win::TfrmPartenerRaportare, false},
        {"Cifra de Afaceri", win::TfrmPartenerCifraAfaceri, false},
        {"Adrese FTP", win::TfrmPartenerFtpUser, true},
        {"Entitati Publice", win::TfrmEntitatiPublice, true},
        {"OpenApi", win::TfrmCuiOpenApi, true},
        {"M. FinanteVechi", win::TfrmCuiMinisterulFinantelorPublice, true},
    };
    return defs;
}

// One table for the whole process, built on first use and returned by reference so that
// `setLinkAddress` can change it. An override therefore holds for a card created later as well.
QHash<QString, QString>& linkOverrides() {
    static QHash<QString, QString> h;
    return h;
}

// The names are more than labels: `linkAddress` builds the environment variable from them, and the
// constructor's button list repeats them.
const QList<QPair<QString, QString>>& defaultLinks() {
    static const QList<QPair<QString, QString>> l = {
        {"mFinante", "https://www.mfinante.gov.ro/agenticod.html"},
        {"ONRC", "https://portal.onrc.ro/"},
        {"AnafTvaIncasare", "https://www.anaf.ro/IncasareTva/index.jsp"},
        {"AnafInactivi", "https://www.anaf.ro/inactivi/"},
        {"SplitAplica", "https://www.anaf.ro/RegPlataDefalcataTVA/"},
        {"SplitIban", "https://www.anaf.ro/ContIBANTVA/"},
    };
    return l;
}

} // namespace

// The base classes are built before the member `dsPartener`, so `DatasetCard` receives a reference
// to a dataset that does not exist yet and may not use it in its constructor.
TfrmPartenerForma::TfrmPartenerForma(QWidget* parent)
    : Form(QStringLiteral("frmPartenerForma"), parent), card::DatasetCard(*this, dsPartener),
      dsPartener(roleConnection(ConnectionRole::PgConn),
                 QStringLiteral("select * from partener where partener= :ppartener")),
      ui(new Ui::TfrmPartenerForma) {
    ui->setupUi(this);
    dsPartener.setObjectName(QStringLiteral("dsPartener"));
    // The dataset is a member, so it is destroyed before the window's QObject base and leaves the
    // list of children before that base deletes them.
    dsPartener.setParent(this);
    // Saves and deletions go to `partener`, with the partner's name as the key, so renaming a
    // partner changes its key.
    dsPartener.setUpdateTable(QStringLiteral("partener"), {QStringLiteral("partener")});
    setCloseText(CloseText::ApasatiCommit);
    watchDataset(&dsPartener, ui->partener);

    // every editor named like a column edits that column
    m_binder = new FieldBinder(&dsPartener, this);
    card::bindColumnEditors(this, *m_binder, QStringLiteral("data_ins"));
    card::nameColumnsByLabels(*m_binder, QStringLiteral("partener"));

    dsPartener.onNewRecord += [](Dataset& d) {
        d.setValue(QStringLiteral("discontinued"), Value(false));
        d.setValue(QStringLiteral("data_ins"), Value(QDate::currentDate()));
    };
    // Throwing here stops the edit before it starts, whichever way it was asked for: the button, a
    // picker or `setCardRowValues`.
    dsPartener.beforeEdit += [this](Dataset&) {
        if (readOnlyLock()) throw UserError(QStringLiteral("Nu aveti dreptul de a adauga sau modifica parteneri."));
    };
    // The lock is tested again because an append from `pick` goes neither through `adauga` nor
    // through an edit. The checks run before the write, so a refused row stays on the card to be
    // completed.
    dsPartener.beforePost += [this](Dataset& d) {
        if (readOnlyLock()) throw UserError(QStringLiteral("Nu aveti dreptul de a adauga sau modifica parteneri."));
        if (d.value(QStringLiteral("partener")).asString().trimmed().isEmpty())
            throw UserError(QStringLiteral("Completati numele partenerului (*Partener)."));
        if (d.isNull(QStringLiteral("data_ins")))
            throw UserError(QStringLiteral("Completati data adaugarii (*Data Adaugarii)."));
        if (d.isNull(QStringLiteral("discontinued"))) d.setValue(QStringLiteral("discontinued"), Value(false));
        const Value cod = d.value(QStringLiteral("cod_cci"));
        // A code of blanks only, such as "   ", is stored as null. `afterSaveStep` and the VAT
        // button test for null to see that there is no code.
        if (!cod.isNull() && cod.asString().trimmed().isEmpty()) d.setValue(QStringLiteral("cod_cci"), Value());
        // a failed insert followed by an edit is not a new partner
        m_insertSaving = d.state() == DsState::Insert;
    };
    dsPartener.afterPost += [this](Dataset&) { afterSave(); };
    // The colour and the text belong to one row, so they are worked out again when another row
    // becomes current and after each open.
    dsPartener.afterScroll += [this](Dataset&) { runGuarded([this] { recoloreaza(); }); };
    dsPartener.afterOpen += [this](Dataset&) { runGuarded([this] { recoloreaza(); }); };
    // The editors' read-only state is set again at each change of dataset state, so entering or
    // leaving an edit cannot unlock them.
    connect(&dsPartener, &Dataset::stateChanged, this, [this] { m_binder->setReadOnly(readOnlyLock()); });
    // Runs when the field is left, not at each key: the validity checks ask the database, and a
    // half-typed code would show as invalid.
    connect(ui->cod_cci, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { recoloreaza(); }); });

    // navigator
    auto on = [this](QPushButton* b, void (TfrmPartenerForma::*fn)()) {
        // Wires each navigator button to a member function through `runGuarded`, so a UserError
        // thrown by the function does not escape into Qt's signal code. The button's function is
        // captured by value because this helper is gone when the click comes.
        connect(b, &QPushButton::clicked, this, [this, fn] { runGuarded([this, fn] { (this->*fn)(); }); });
    };
    on(ui->navInsert, &TfrmPartenerForma::adauga);
    on(ui->navEdit, &TfrmPartenerForma::modifica);
    on(ui->navPost, &TfrmPartenerForma::salveaza);
    on(ui->navCancel, &TfrmPartenerForma::renunta);
    on(ui->navDelete, &TfrmPartenerForma::sterge);
    on(ui->navRefresh, &TfrmPartenerForma::reimprospateaza);
    on(ui->btnQuery, &TfrmPartenerForma::reimprospateaza);
    on(ui->lblQIR, &TfrmPartenerForma::verificaTvaIncasareQIR);

    // "..." buttons
    card::connectPickButtons(this, pickDefs(), QStringLiteral("btnPick_"), [this](const QString& f) { pick(f); });
    // detail windows
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // The caption is copied into the handler, which outlives the loop. A button whose text
        // matches no entry is simply left unconnected here.
        const QString cap = b->text();
        for (const DetailDef& d : detailDefs())
            if (cap == QLatin1String(d.caption))
                connect(b, &QPushButton::clicked, this, [this, cap] { runGuarded([&] { openDetail(cap); }); });
    }
    connect(ui->btnANAF, &QPushButton::clicked, this, [this] { runGuarded([this] { preluareAnaf(*this); }); });
    // web links
    const QList<QPair<QPushButton*, QString>> links = {{ui->lnkMFinante, "mFinante"},
                                                       {ui->lnkONRC, "ONRC"},
                                                       {ui->lnkAnafTvaIncasare, "AnafTvaIncasare"},
                                                       {ui->lnkAnafInactivi, "AnafInactivi"},
                                                       {ui->lnkSplitAplica, "SplitAplica"},
                                                       {ui->lnkSplitIban, "SplitIban"}};
    for (const auto& [b, name] : links) {
        // `name` refers into the local list `links`, which no longer exists when the button is
        // clicked, so the handler needs its own copy.
        const QString n = name;
        connect(b, &QPushButton::clicked, this, [this, n] { runGuarded([&] { openLink(n); }); });
    }
    connect(ui->btnMail, &QToolButton::clicked, this,
            [this] { runGuarded([&] { openLink(QStringLiteral("Mail")); }); });
}

// Frees only the structure of pointers; the widgets have the window as parent and are deleted with
// it.
TfrmPartenerForma::~TfrmPartenerForma() { delete ui; }

QLabel* TfrmPartenerForma::lblCodFiscalStare() const { return ui->lblCodFiscalStare; }

bool TfrmPartenerForma::readOnlyLock() const { return lockType(dsPartener) == LockType::ReadOnly; }

// The dataset is closed first so that the new parameter takes effect at the open. A null partner
// matches no row, since in SQL nothing equals null, and leaves an open, empty dataset; `adauga`
// and `pick` use this to start a first record.
void TfrmPartenerForma::openOn(const Value& partener) {
    dsPartener.close();
    dsPartener.setParam(QStringLiteral("ppartener"), partener);
    dsPartener.open();
    m_binder->setReadOnly(readOnlyLock());
}

void TfrmPartenerForma::FormShow() {
    // One profile setting governs both buttons. It is read at each show, so a change appears the
    // next time the card is opened.
    const bool show = profile().gDaNuLimitaCreditareDelegati;
    ui->btnLimitaCreditare->setVisible(show);
    ui->btnDelegati->setVisible(show);
    m_binder->setReadOnly(readOnlyLock());
    m_binder->refresh();
}

void TfrmPartenerForma::done(int r) {
    // the reporting-partner window closes with every attempt to close the card
    if (auto* rap = existingForm<TfrmPartenerRaportare>(); rap && rap->isVisible()) rap->close();
    Form::done(r);
}

// ---------------------------------------------------------------- fiscal code

QString TfrmPartenerForma::codFiscalText(CodFiscal s) {
    switch (s) {
        case CodFiscal::Necompletat:
            return {};
        case CodFiscal::Valid:
            return QStringLiteral("Cod fiscal valid");
        case CodFiscal::Invalid:
            return QStringLiteral("Cod fiscal INVALID");
        case CodFiscal::Neverificat:
            return QStringLiteral("Cod fiscal neverificat (partener strain)");
    }
    return {};
}

// The order of the tests decides. "RO123" is checked as a CUI whatever the country. "123" with
// another country is not checked at all. "123" with country "RO" or none is checked as a CUI for a
// legal person and as a CNP otherwise. The prefix and country comparisons are case-sensitive.
TfrmPartenerForma::CodFiscal TfrmPartenerForma::recoloreaza() {
    CodFiscal s = CodFiscal::Necompletat;
    // A record being added counts as a row even when the dataset was empty, so its code is judged
    // while it is still being typed.
    const bool hasRow = dsPartener.isActive() && (dsPartener.isEditing() || !dsPartener.isEmpty());
    const QString cod = hasRow ? dsPartener.asString(QStringLiteral("cod_cci")).trimmed() : QString();
    if (!cod.isEmpty()) {
        TfrmPartener& lista = form<TfrmPartener>();
        const QString tara = dsPartener.asString(QStringLiteral("tara")).trimmed();
        if (cod.startsWith(QLatin1String("RO")))
            s = lista.isValidCui(cod) ? CodFiscal::Valid : CodFiscal::Invalid;
        else if (!tara.isEmpty() && tara != QLatin1String("RO"))
            s = CodFiscal::Neverificat;
        else if (dsPartener.asBool(QStringLiteral("da_nu_persoana_juridica")))
            s = lista.isValidCui(cod) ? CodFiscal::Valid : CodFiscal::Invalid;
        else
            s = lista.isValidCnp(cod) ? CodFiscal::Valid : CodFiscal::Invalid;
    }
    m_stare = s;
    // Only an invalid code is red; a foreign one that was not verified keeps the normal colour.
    // The empty style also removes the red left by an earlier result.
    const QString red = s == CodFiscal::Invalid ? QStringLiteral("color: red;") : QString();
    ui->cod_cci->setStyleSheet(red);
    ui->lblCodFiscalStare->setText(codFiscalText(s));
    ui->lblCodFiscalStare->setStyleSheet(red);
    return s;
}

bool TfrmPartenerForma::existaPartener(const QString& cui) {
    return PartnerService(*dsPartener.connection()).fiscalCodeExists(cui);
}

QPair<Value, Value> TfrmPartenerForma::cuiAtributFiscal(const QString& typed) {
    return PartnerService(*dsPartener.connection()).fiscalAttribute(typed);
}

// ---------------------------------------------------------------- navigator

void TfrmPartenerForma::adauga() {
    if (readOnlyLock()) throw UserError(QStringLiteral("Nu aveti dreptul de a adauga sau modifica parteneri."));
    // Appending needs an open dataset, so a card that has not been opened on a partner is opened
    // empty first. `requireBrowse` comes before the append so that a pending change is dealt with
    // before a new row begins.
    if (!dsPartener.isActive()) openOn(Value());
    requireBrowse(dsPartener, ui->partener);
    dsPartener.append();
    ui->partener->setFocus();
}

// ---------------------------------------------------------------- the row beside the card

Value TfrmPartenerForma::cardRowValue(const QString& field) const {
    const Dataset& ds = dsPartener;
    // Answers a null value when there is no row or no such column, so the caller cannot tell these
    // cases from an empty field.
    if (!ds.isActive() || !(ds.isEditing() || !ds.isEmpty()) || !ds.hasField(field)) return {};
    return ds.value(field);
}

void TfrmPartenerForma::setCardRowValues(const QList<QPair<QString, Value>>& values) {
    // From browse, `modifica` starts the edit, and under the read-only lock its `beforeEdit`
    // handler throws before a value is set. The values remain a pending edit until the card is
    // saved.
    if (!dsPartener.isEditing()) modifica();
    for (const auto& [field, v] : values) dsPartener.setValue(field, v);
    m_binder->refresh();
}

void TfrmPartenerForma::refreshCardRow() {
    if (card::refreshRow(dsPartener)) m_binder->refresh();
}

PartnerCardRow& partnerCardRow() { return form<TfrmPartenerForma>(); }
// Gives a pointer where `partnerCardRow` gives a reference, and the caller must test it for null.
PartnerCardRow* openPartnerCardRow() { return existingForm<TfrmPartenerForma>(); }

void TfrmPartenerForma::modifica() {
    // With no row, or with an edit already under way, the button does nothing and gives no
    // message.
    if (!dsPartener.isActive() || dsPartener.isEmpty() || dsPartener.isEditing()) return;
    dsPartener.edit();
}

void TfrmPartenerForma::salveaza() {
    if (!dsPartener.isEditing()) return;
    const QString nume = dsPartener.asString(QStringLiteral("partener"));
    try {
        dsPartener.post();
    } catch (const DbError& e) {
        // 23505 is the SQL state for a broken unique rule, here reported as a name already in use.
        // Other database errors pass on unchanged, and the edit stays open for correction.
        if (e.sqlState() == QLatin1String("23505"))
            throw UserError(QStringLiteral("Exista deja un partener cu numele \"%1\".").arg(nume));
        throw;
    }
}

void TfrmPartenerForma::renunta() {
    // The colour is worked out again because it may still describe the code that was just
    // abandoned.
    if (dsPartener.isEditing()) dsPartener.cancel();
    recoloreaza();
}

void TfrmPartenerForma::sterge() {
    if (!dsPartener.isActive() || dsPartener.isEmpty()) return;
    if (readOnlyLock()) throw UserError(QStringLiteral("Nu aveti dreptul de a adauga sau modifica parteneri."));
    requireBrowse(dsPartener, ui->partener);
    // The name is read before the deletion, for the question and for the message if the deletion
    // is refused.
    const QString nume = dsPartener.asString(QStringLiteral("partener"));
    if (!dialogs().question(QStringLiteral("Stergeti partenerul \"%1\"?").arg(nume))) return;
    try {
        dsPartener.remove();
    } catch (const DbError& e) {
        // 23503 is the SQL state for a broken foreign key: other records still refer to the
        // partner. The message offers marking it as discontinued, which keeps those references
        // whole.
        if (e.sqlState() == QLatin1String("23503"))
            throw UserError(
                QStringLiteral("Partenerul \"%1\" este folosit in documente sau in alte evidente si nu poate fi sters. "
                               "Marcati-l Discontinued.")
                    .arg(nume));
        throw;
    }
}

void TfrmPartenerForma::reimprospateaza() {
    requireBrowse(dsPartener, ui->partener);
    // Painting is off while the row reloads, so the editors do not flicker. The handler turns it
    // on again before passing the error on; without that, a failed reload would leave a window
    // that no longer repaints.
    setUpdatesEnabled(false);
    try {
        if (dsPartener.isActive())
            dsPartener.refresh();
        else
            dsPartener.open();
    } catch (...) {
        setUpdatesEnabled(true);
        throw;
    }
    setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- after save

void TfrmPartenerForma::afterSave() {
    // Either mark asks for the step: the one set by `beforePost` or the one that other code can
    // set. Both are cleared before the step runs, so a failure in it, or a later save of an edit,
    // does not start it again.
    const bool run = m_insertSaving || vda_nu_partener_insert;
    m_insertSaving = false;
    vda_nu_partener_insert = false; // once per new partner
    if (!run) return;
    try {
        afterSaveStep();
    } catch (...) {
        // the partner stays saved; the failure is only reported
        dialogs().message(currentExceptionText(std::current_exception()), MessageKind::Error);
    }
}

void TfrmPartenerForma::afterSaveStep() {
    BusyCursor busy;
    // The cheap reasons to stop come first: no code, an invalid code, or a partner that is not a
    // supplier. None of these gives a message, as the save itself succeeded.
    if (dsPartener.isNull(QStringLiteral("cod_cci"))) return;
    if (recoloreaza() == CodFiscal::Invalid) return;
    if (!dsPartener.asBool(QStringLiteral("da_nu_furnizor"))) return;
    PartnerService svc(*dsPartener.connection());
    // Three answers are possible. None means that the own turnover is not filled in, and the
    // operator is warned. True ends the step. Only false goes on to apply the check to the
    // partner.
    const std::optional<bool> ownCashVat = svc.ownCashVat();
    if (!ownCashVat) {
        dialogs().message(QStringLiteral("Atentie, eu_cifra_afaceri necompletata!"), MessageKind::Warning);
        return;
    }
    if (*ownCashVat) return;
    // A database error is shown here and goes no further; an error of another kind is left to
    // `afterSave`.
    try {
        ++m_aplicCalls;
        svc.applyCashVat(dsPartener.value(QStringLiteral("cod_cci")));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
    }
}

// The same check at the operator's request. Unlike the step after a save, it does not ask whether
// the partner is a supplier, only needs the turnover to be recorded, and lets a database error
// reach the button's guard. It ends by showing the partner's turnover window.
void TfrmPartenerForma::verificaTvaIncasareQIR() {
    if (!dsPartener.isActive() || dsPartener.isNull(QStringLiteral("cod_cci"))) return;
    BusyCursor busy;
    if (recoloreaza() == CodFiscal::Invalid) return;
    PartnerService svc(*dsPartener.connection());
    if (!svc.turnoverRecorded()) {
        dialogs().message(QStringLiteral("Atentie, eu_cifra_afaceri necompletata!"), MessageKind::Warning);
        return;
    }
    ++m_aplicCalls;
    svc.applyCashVat(dsPartener.value(QStringLiteral("cod_cci")));
    if (Form* f = windowOrNotAvailable(win::TfrmPartenerCifraAfaceri, QStringLiteral("Cifra de Afaceri"))) {
        // The partner is named before `showForm`, because the turnover window is built to read its
        // rows at show.
        if (auto* pw = dynamic_cast<PartnerWindow*>(f)) pw->openOnPartner(dsPartener.value(QStringLiteral("partener")));
        f->setProperty("frm", QStringLiteral("frmPartenerForma"));
        f->showForm();
    }
}

// ---------------------------------------------------------------- pickers

QStringList TfrmPartenerForma::pickFields() { return card::fieldsOf(pickDefs()); }

// The choice is made before the card is touched, so cancelling neither opens the dataset nor
// starts an edit. After a choice, a card without an open dataset is opened empty, and the values
// go into an edit or a new row.
void TfrmPartenerForma::pick(const QString& field) {
    const auto values = pickCardValues(field);
    if (!values) return;
    if (!dsPartener.isActive()) openOn(Value());
    card::editOrAppend(dsPartener);
    for (const auto& [to, v] : *values) dsPartener.setValue(to, v);
}

// An unknown field, an unavailable window and a cancelled choice all give no value. The card
// itself is not changed here, so a caller can take the values and set them elsewhere.
std::optional<QList<QPair<QString, Value>>> TfrmPartenerForma::pickCardValues(const QString& field) {
    const PickDef* def = card::findPick(pickDefs(), field);
    if (!def) return std::nullopt;
    if (!windowOrNotAvailable(def->list, field)) return std::nullopt;
    // "AgentVanzari" offers only the commission agents (the list's own query
    // is back afterwards, whether the operator chose a row or cancelled)
    const bool agents = field == QLatin1String("comisionar_default");
    // The `qir::` is needed: inside the class, the plain name finds the member `pick` and hides
    // the free function.
    const std::optional<PickedRow> row = qir::pick({def->list, {.commissionAgentsOnly = agents}});
    if (!row) return std::nullopt;
    QList<QPair<QString, Value>> values;
    // For `adr_localitate`, the row's `cod_judet` is returned under `adr_cod_iso_judet`, so the
    // caller sees only the card's column names.
    for (const PickCopy& c : def->copy) values << qMakePair(c.to, row->value(c.from));
    return values;
}

// ---------------------------------------------------------------- detail windows

QStringList TfrmPartenerForma::detailCaptions() { return card::captionsOf(detailDefs()); }

void TfrmPartenerForma::openDetail(const QString& caption) {
    const DetailDef* def = card::findEntry(detailDefs(), caption);
    if (!def) return;
    Form* f = windowOrNotAvailable(def->window, caption);
    if (!f) return;
    // a satellite reads and saves the partner itself: the card's edit is saved first
    if (dynamic_cast<TPartenerSatelit*>(f) && dsPartener.isEditing()) salveaza();
    // Read after the possible save above, so that a partner renamed in that edit is passed on
    // under its saved name. Without a row, the detail window receives null.
    const Value partener = dsPartener.isActive() && !dsPartener.isEmpty() ? dsPartener.value("partener") : Value();
    // Not each detail window depends on a partner; one that is not a `PartnerWindow` is shown as
    // it is.
    if (auto* pw = dynamic_cast<PartnerWindow*>(f)) pw->openOnPartner(partener);
    f->setProperty("frm", QStringLiteral("frmPartenerForma"));
    card::showEntry(*f, *def);
}

// ---------------------------------------------------------------- web links

QStringList TfrmPartenerForma::linkNames() {
    QStringList out;
    for (const auto& [n, a] : defaultLinks()) out << n;
    return out;
}

// An override wins over the environment, and the environment over the built-in address. For
// "SplitIban" the variable is QIR_LINK_SPLITIBAN. A variable set to nothing counts as not set, and
// an unknown name gives a null string.
QString TfrmPartenerForma::linkAddress(const QString& name) {
    if (linkOverrides().contains(name)) return linkOverrides().value(name);
    const QString env = qEnvironmentVariable(("QIR_LINK_" + name.toUpper()).toUtf8().constData());
    if (!env.isEmpty()) return env;
    for (const auto& [n, a] : defaultLinks())
        if (n == name) return a;
    return {};
}

// An empty address removes the override, so the link falls back to the environment or the built-in
// address instead of going dead.
void TfrmPartenerForma::setLinkAddress(const QString& name, const QString& address) {
    if (address.isEmpty())
        linkOverrides().remove(name);
    else
        linkOverrides().insert(name, address);
}

void TfrmPartenerForma::openLink(const QString& name) {
    QString target;
    // "Mail" is not in the table of links: its target comes from the current partner, and with no
    // address the button does nothing.
    if (name == QLatin1String("Mail")) {
        const QString adr =
            dsPartener.isActive() ? dsPartener.asString(QStringLiteral("email_adr")).trimmed() : QString();
        if (adr.isEmpty()) return;
        target = QStringLiteral("Mailto:") + adr;
    } else {
        target = linkAddress(name);
    }
    if (target.isEmpty()) return;
    // An empty answer means that the system accepted the target; any other text is the reason it
    // did not, and the operator sees it.
    const QString msg = shellOpenAnswerText(shell().execute(QStringLiteral("open"), target));
    if (!msg.isEmpty()) throw UserError(msg);
}

QIR_REGISTER_WINDOW(TfrmPartenerForma)

QIR_DB_ERROR_TEXT(partener_nr_zile_scadenta, "Numarul de zile de scadenta nu poate fi negativ!")

} // namespace qir
