/*
 * Builds the windows that collect an invoice by cash receipt, settlement, promissory note, cheque,
 * card, voucher or regularisation. They share one path: prepareOn reads the invoice, asks the
 * window's refusal and lets prepare fill the boxes, then the button runs Genereaza, which checks
 * the boxes and has a Collection built. store writes that collection and rereads the invoice, so
 * m_inv follows the database. An amount can have two values, one in the collection's currency and
 * one in the invoice's, with CollectionRates converting between them. The `older` flag gives some
 * windows a second behaviour, with other proposed dates, other boxes and fewer messages.
 */
#include "collections/FrmFactIncas.h"
#include "app/families/WindowDataset.h"
#include "app/door/WindowRegistry.h"
#include "collections/FrmDocFinShow.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHash>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qir {

QIR_REGISTER_WINDOW(TfrmFactIncasCh_INC_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasDecont_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasBO_INC_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasCEC_INC_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasCard_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasB_Cadou_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasB_Masa_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasVOU_INC_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasReg_INC_pg)
QIR_REGISTER_WINDOW(TfrmFactIncasare)
QIR_REGISTER_WINDOW(TfrmFactIncasDecont)
QIR_REGISTER_WINDOW(TfrmFactIncasareBO_INC)
QIR_REGISTER_WINDOW(TfrmFactIncasareCEC_INC)
QIR_REGISTER_WINDOW(TfrmFactIncasareCard)
QIR_REGISTER_WINDOW(TfrmFactIncasareB_Cadou)
QIR_REGISTER_WINDOW(TfrmFactIncasareB_Masa)
QIR_REGISTER_WINDOW(TfrmFactIncasareVOU_INC)
QIR_REGISTER_WINDOW(TfrmFactIncasare_Reg)
QIR_REGISTER_WINDOW(TfrmFactIncasare_Reg_Ext)

namespace {

using collections::Collection;
using collections::Invoice;

// Compared with the invoice's currency by exact text in the refusals and in the regularisation, so
// its spelling must match what the invoices hold.
const QString kLei = QStringLiteral("Lei");
const QString kPesteRest = QStringLiteral("Valoare incasare mai mare decat restul de incasat!");
const QString kDataContabilitate = QStringLiteral("Data incasarii nu poate fi mai mica decat data Contabilitatii!");
const QString kDataFactura = QStringLiteral("Data incasarii nu poate fi mai mica decat data Facturii!");
const QString kFaraCursFactura = QStringLiteral("Nu aveti completat cursul BNR pentru moneda facturii !");

QString text(const Decimal& d) { return d.normalized().toString(); }

// A box read as an amount; the conversion message when it is not a number.
Decimal amountOf(const QLineEdit* box) {
    // Throws instead of falling back to zero, so a mistyped amount stops the operation. Where the
    // call is made inside a builder given to store, the error is shown there and nothing is
    // written.
    const auto v = collections::parseAmount(box->text());
    if (!v) throw UserError(QStringLiteral("'%1' nu este un numar valid").arg(box->text()));
    return *v;
}

// A money box read as an amount: two decimals, half to even.
Decimal moneyOf(const QLineEdit* box) { return collections::moneyAmount(amountOf(box)); }

// A money box takes an amount of at most two decimals as it is typed.
void moneyBox(QLineEdit* box) {
    // Takes a comma or a point: "12,5", "-3.20" and the empty text pass, "12.505" does not. The
    // validator filters what is typed, not what setText puts in the box, so the readers of the box
    // still round and check.
    static const QRegularExpression amount(QStringLiteral("-?[0-9]*([.,][0-9]{0,2})?"));
    box->setValidator(new QRegularExpressionValidator(amount, box));
}

// Day and month are expected in two digits, as in 05.03.2024. A date that does not exist, such as
// 31.02.2024, throws like any other unreadable text.
QDate dateOf(const QLineEdit* box) {
    const QDate d = QDate::fromString(box->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid()) throw UserError(QStringLiteral("'%1' nu este o data valida").arg(box->text()));
    return d;
}

// Text made of spaces alone counts as empty and gives a null value; other text is stored without
// its outer spaces.
Value orNull(const QString& s) { return s.trimmed().isEmpty() ? Value() : Value(s.trimmed()); }

using Columns = QList<QPair<QString, Value>>;

// The invoice as a collection names it: "FactCI <number>/<date>".
QString factCi(const Invoice& inv) { return QStringLiteral("FactCI ") + inv.nrDoc + QLatin1Char('/') + inv.dateText(); }

// The columns every collection document carries (the insert names its
// columns, so their order is free): the work point, the amount in its
// currency at its rate, the partner, the text, the posting flag and the operator.
Columns documentColumns(const OperatorProfile& p, const Invoice& inv, const Value& valMon, const Value& moneda,
                        const Value& curs, const QString& reprezentind, bool contare) {
    // The callers join this list to their own with +, so a name listed here must not appear in
    // theirs, or the insert would name the column twice. The text is cut to 50 characters: a long
    // invoice number loses the end of the text, not the whole write.
    return {{QStringLiteral("eu_punct_lucru"), p.gEuPunctLucru},
            {QStringLiteral("da_nu_direct"), false},
            {QStringLiteral("val_mon"), valMon},
            {QStringLiteral("moneda"), moneda},
            {QStringLiteral("curs"), curs},
            {QStringLiteral("partener"), orNull(inv.partener)},
            {QStringLiteral("reprezentind"), reprezentind.left(50)},
            {QStringLiteral("da_nu_contare"), contare},
            {QStringLiteral("operator"), p.gEmitent},
            {QStringLiteral("emitent"), p.gEmitent}};
}

// The columns of a lei collection on the invoice's banks (promissory note,
// cheque, the older card): banks, remark, due date, amount and the invoice's texts.
Columns bankCollectionColumns(const OperatorProfile& p, const Invoice& inv, const QString& obs, const QDate& due,
                              const Decimal& v) {
    // The amount is recorded in lei at rate 1 whatever the invoice's currency; what it settles on
    // a foreign currency invoice travels apart, as the collection's valCom. Accounts and journal
    // are not here: the callers add them, since each kind finds them in its own way.
    return Columns{{QStringLiteral("banca_eu"), orNull(inv.bancaEu)},
                   {QStringLiteral("cont_banca_eu"), orNull(inv.contBancaEu)},
                   {QStringLiteral("banca"), orNull(inv.banca)},
                   {QStringLiteral("cont_banca"), orNull(inv.contBanca)},
                   {QStringLiteral("obs_txt"), orNull(obs)},
                   {QStringLiteral("data_scadenta"), due}} +
           documentColumns(p, inv, v, QStringLiteral("Lei"), Decimal(1), factCi(inv), true);
}

// The columns of a book-entry collection (regularisation, vouchers) from its
// account and journal boxes.
Columns bookEntryColumns(const OperatorProfile& p, const Invoice& inv, const QLineEdit* conts, const QLineEdit* conta,
                         const Value& valMon, const Value& moneda, const Value& curs, const QString& reprezentind,
                         bool contare, const QLineEdit* jurnal) {
    // The boxes are read when this runs, which is inside the builder given to store, so the
    // document gets what they show at the moment of generation. An empty account or journal box
    // becomes a null column.
    return Columns{{QStringLiteral("conts_doc"), orNull(conts->text())},
                   {QStringLiteral("conta_doc"), orNull(conta->text())},
                   {QStringLiteral("jurnal"), orNull(jurnal->text())}} +
           documentColumns(p, inv, valMon, moneda, curs, reprezentind, contare);
}

// A collection of the invoice's amount (valCom) as valFin in its own currency,
// allocated on `allocated`.
Collection collection(const QDate& d, const QString& tip, const QString& nr, const Columns& columns,
                      const Decimal& valFin, const Decimal& valCom, const QDate& allocated) {
    // valFin is in the collection's currency and valCom in the invoice's: 500 lei that settle 100
    // of a foreign currency carry 500 and 100. The fields not named here keep their defaults, and
    // a caller that needs another value (pesteRest, cuPreviz, garantie, checkCashCeiling) sets it
    // on the returned collection before handing it over.
    return Collection{.dataDoc = d,
                      .tipDoc = tip,
                      .nrDoc = nr,
                      .columns = columns,
                      .valFin = valFin,
                      .valCom = valCom,
                      .dataRepartizare = allocated,
                      .dataScadentaGar = {}};
}

// An equivalent box in the invoice's currency beside an amount box, at the
// rates `r`. In one currency there is no rate to agree on: the equivalent is
// the amount, shown and not editable. In two it is the amount at the day's
// rates (the rest to collect, `whole`, converts to itself), the operator's
// to check or agree. A missing rate (or currency) leaves it to the operator,
// and an amount that is not a number leaves it as it is.
void followAmount(QLineEdit* equivalent, const QLineEdit* amount, const std::optional<collections::CollectionRates>& r,
                  const Decimal& whole) {
    // Read-only is set before the return for missing rates. A box locked while the currencies were
    // the same thus opens again when the rates go missing and the operator has to fill it.
    const bool one = r && r->sameCurrency();
    equivalent->setReadOnly(one);
    if (!r) return;
    if (one) {
        // The text is copied as typed, not reformatted, so the two boxes read the same even while
        // the amount is not yet a valid number.
        equivalent->setText(amount->text());
        return;
    }
    if (const auto a = collections::parseAmount(amount->text()))
        equivalent->setText(text(r->toInvoice(collections::moneyAmount(*a), whole)));
}

// What a collection of `amount` settles on the invoice: in one currency the
// amount itself, whatever the equivalent box holds; in two, the box (the
// day's equivalent or an agreed one).
Decimal settledEquivalent(const collections::CollectionRates& r, const Decimal& amount, const QLineEdit* equivalent) {
    // With one currency the box is not even parsed. With two, a box that is not a number throws
    // through moneyOf, and a readable one is rounded to two decimals.
    return r.sameCurrency() ? amount : moneyOf(equivalent);
}

// A database refusal or a conversion error, as the operator reads it.
QString errorText(std::exception_ptr e) { return currentExceptionText(e); }

// The window's title by the kind of collection it issues.
QString collectionTitle(const QString& tipDoc) {
    // These keys serve the titles alone: the card window asks for Card_INC here, while the
    // document it writes is of kind CardINC. A kind without an entry gets the plain "Incasare "
    // followed by its code.
    static const QHash<QString, QString> titles = {
        {QStringLiteral("BO_INC"), QStringLiteral("Incasare cu bilet la ordin")},
        {QStringLiteral("CEC_INC"), QStringLiteral("Incasare cu CEC")},
        {QStringLiteral("Card_INC"), QStringLiteral("Incasare cu card")},
        {QStringLiteral("B_Cadou"), QStringLiteral("Incasare cu bonuri cadou")},
        {QStringLiteral("B_Masa"), QStringLiteral("Incasare cu bonuri de masa")},
        {QStringLiteral("VOU_INC"), QStringLiteral("Incasare cu voucher")},
        {QStringLiteral("Reg_INC"), QStringLiteral("Diverse incasari")}};
    return titles.value(tipDoc, QStringLiteral("Incasare ") + tipDoc);
}

} // namespace

// ============================================================== common part

TFactIncasWindow::TFactIncasWindow(const QString& name, const QString& caption, const QString& buttonCaption,
                                   bool older)
    : Form(name), m_older(older) {
    setWindowTitle(caption);
    setTranslated(false);
    auto* v = new QVBoxLayout(this);
    // The form layout is placed above the button now, while it is still empty. The derived
    // constructors run later and add their rows to it, so the rows come out above the button
    // however many there are.
    m_form = new QFormLayout;
    v->addLayout(m_form);
    m_genereaza = commandButton(this, buttonCaption, QStringLiteral("btnGenereaza"), [this] { Genereaza(); });
    v->addWidget(m_genereaza);
}

// The connection is looked up by role at each call and not kept. The reads and the write of a
// collection all go through this one role, so that what was just written is seen when the invoice
// is read again.
Connection& TFactIncasWindow::conn() const { return *roleConnection(ConnectionRole::PgConn); }

QLineEdit* TFactIncasWindow::addBox(const QString& caption, const QString& objectName, bool readOnly) {
    auto* e = new QLineEdit(this);
    e->setObjectName(objectName);
    e->setReadOnly(readOnly);
    m_form->addRow(caption, e);
    return e;
}

// Starts on today; the windows put their own date in when they are prepared.
QDateEdit* TFactIncasWindow::addDate(const QString& caption, const QString& objectName) {
    auto* d = new QDateEdit(QDate::currentDate(), this);
    d->setObjectName(objectName);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setCalendarPopup(true);
    m_form->addRow(caption, d);
    return d;
}

QLineEdit* TFactIncasWindow::addPickBox(const QString& caption, const QString& objectName,
                                        const std::function<void()>& pick, bool readOnly, const QString& buttonName) {
    auto* e = new QLineEdit(this);
    e->setObjectName(objectName);
    e->setReadOnly(readOnly);
    auto* row = new QHBoxLayout;
    row->addWidget(e, 1);
    auto* b = new QPushButton(QStringLiteral("..."), this);
    b->setObjectName(buttonName);
    // Qt makes the push buttons of a dialog auto-default, so without this the Enter key pressed in
    // a box could open the picker.
    b->setAutoDefault(false);
    row->addWidget(b);
    m_form->addRow(caption, row);
    // The function is captured by value: the parameter is a reference that is gone by the time the
    // button is clicked.
    connect(b, &QPushButton::clicked, this, [pick] { runGuarded(pick); });
    return e;
}

// One row holds two boxes, so they are handed back through the pointer references and the caller's
// members are set by the call. The "..." button is added only when `pick` holds a function.
void TFactIncasWindow::addAccountRow(const QString& caption, QLineEdit*& conts, QLineEdit*& conta, bool readOnly,
                                     const std::function<void()>& pick, const QString& buttonName) {
    conts = new QLineEdit(this);
    conta = new QLineEdit(this);
    conts->setReadOnly(readOnly);
    conta->setReadOnly(readOnly);
    auto* row = new QHBoxLayout;
    row->addWidget(conts);
    row->addWidget(conta, 2);
    if (pick) {
        auto* b = new QPushButton(QStringLiteral("..."), this);
        b->setObjectName(buttonName);
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [pick] { runGuarded(pick); });
    }
    m_form->addRow(caption, row);
}

// Returns false when nothing was chosen and then leaves both boxes as they were. The
// regularisation window relies on the result to look up the account's currency only after a real
// choice.
bool TFactIncasWindow::pickAccountInto(QLineEdit* conts, QLineEdit* conta) {
    const std::optional<PickedRow> p =
        pick({win::TfrmConta_part, {.conts = QStringLiteral("%"), .moneda = m_inv.moneda}});
    if (!p) return false;
    conts->setText(p->value(QStringLiteral("conts")).asString());
    conta->setText(p->value(QStringLiteral("conta")).asString());
    return true;
}

// Same contract as the account picker: a cancelled choice returns false and the box keeps its
// text.
bool TFactIncasWindow::pickJournalInto(QLineEdit* jurnal) {
    const std::optional<PickedRow> p = pick({win::TfrmJurnal});
    if (!p) return false;
    jurnal->setText(p->value(QStringLiteral("jurnal")).asString());
    return true;
}

// The order matters: refusal and prepare read m_inv, so the invoice comes first, and a refused
// invoice never reaches prepare, which would propose a number for it. False means the operator has
// already seen the reason and the window must not be shown. An exception from prepare passes
// through to the caller, which also keeps the window closed.
bool TFactIncasWindow::prepareOn(const DocumentLineRef& invoice, const std::function<void()>& written) {
    m_ref = invoice;
    m_written = written;
    m_inv = collections::readInvoice(conn(), invoice.dataDoc, invoice.tipDoc, invoice.nrDoc);
    // a cancelled invoice is collected nothing, by any of the windows
    const QString no = m_inv.anulata ? QStringLiteral("Factura este anulata !") : refusal(m_inv);
    // For a cancelled invoice the window's own refusal is not asked at all, so its message cannot
    // hide this one and its queries do not run.
    if (!no.isEmpty()) {
        dialogs().message(no);
        return false;
    }
    BusyCursor busy;
    prepare();
    return true;
}

void TFactIncasWindow::collectInvoice(const DocumentLineRef& invoice, const std::function<void()>& written) {
    if (prepareOn(invoice, written)) showModal();
}

// Silences the success message in the older windows only. Errors do not pass through here: store
// shows them in both.
void TFactIncasWindow::reportWritten(const QString& text) {
    if (!m_older) dialogs().message(text);
}

// For an invoice of 3 May collected on 20 May, the older windows propose 3 May and the newer ones
// 20 May.
QDate TFactIncasWindow::proposedDate() const { return m_older ? m_inv.dataDoc : QDate::currentDate(); }

// Rereading matters most where the window stays open after a write: the next generation is then
// checked against the rest that is left, not the one read at opening. The caller's function runs
// after it and may be empty.
void TFactIncasWindow::written() {
    m_inv = collections::readInvoice(conn(), m_ref.dataDoc, m_ref.tipDoc, m_ref.nrDoc);
    if (m_written) m_written();
}

// Runs the builder and the write under one catch, so a box that cannot be read is reported just
// like a refusal of the database. An empty result means the error was already shown; callers need
// only skip their success steps. The builder is called before store returns, which is why the
// lambdas passed in can capture locals by reference.
std::optional<collections::Written> TFactIncasWindow::store(const std::function<Collection()>& build,
                                                            const QString& errorPrefix) {
    BusyCursor busy;
    try {
        // The collection is built completely before writeCollection starts, so an exception in the
        // builder leaves nothing half written.
        const collections::Written w = collections::writeCollection(conn(), m_inv, build());
        written();
        return w;
    } catch (...) {
        dialogs().message(errorPrefix + errorText(std::current_exception()), MessageKind::Error);
    }
    return std::nullopt;
}

// Lei is the document side and the invoice's currency the other side, both at day `d`. With `say`
// false a missing rate stays silent, for callers that are only proposing an amount.
std::optional<collections::CollectionRates> TFactIncasWindow::leiRates(const QDate& d, bool say) {
    auto r = collections::collectionRates(conn(), kLei, m_inv.moneda, d);
    if (!r && say) dialogs().message(kFaraCursFactura);
    return r;
}

// Without a rate the rest is proposed unconverted, so the box is not left empty. The generation
// reads the rates again for the day in its box and stops with a message if they are missing.
Decimal TFactIncasWindow::restInLei(const QDate& d) {
    const auto r = leiRates(d, false);
    return r ? r->toDocument(m_inv.rest) : m_inv.rest;
}

// The invoice's own day is accepted: for an invoice of 10 May, 10 May passes and 9 May is refused
// with the message.
bool TFactIncasWindow::notBeforeInvoice(const QDate& d) {
    if (m_inv.dataDoc <= d) return true;
    dialogs().message(kDataFactura);
    return false;
}

// An invalid limit in the operator's profile means no limit at all. Otherwise the limit day itself
// is still allowed and the day before it is not.
bool TFactIncasWindow::notBeforeBooks(const QDate& d) {
    if (!profile().gDataCOContabilitate.isValid() || d >= profile().gDataCOContabilitate) return true;
    dialogs().message(kDataContabilitate);
    return false;
}

// ============================================================== cash receipt

TfrmFactIncasCh_INC_pg::TfrmFactIncasCh_INC_pg(const QString& name, bool older)
    : TFactIncasWindow(name, QStringLiteral("Genereaza Chitanta de Incasare"), QStringLiteral("Genereaza"), older) {
    data = addDate(QStringLiteral("Data Chitanta"), QStringLiteral("cxDateEditData"));
    nr = addBox(QStringLiteral("Nr Chitanta"), QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare Chitanta"), QStringLiteral("cxTextEditValoare"));
    moneda = addBox(QStringLiteral("in Moneda"), QStringLiteral("cxTextEditMoneda"), true);
    casa = addPickBox(
        QStringLiteral("in Casa"), QStringLiteral("cxTextEditCasa"), [this] { pickCasa(); }, false,
        QStringLiteral("btnCasa"));
    // Read-only because the account is not chosen by itself: setCasa fills it together with the
    // cash desk it belongs to.
    addAccountRow(QStringLiteral("Cont Contabil"), conts, conta, true);
    // This row is built by hand because it holds three widgets: the equivalent, the invoice's
    // currency and the request to check it.
    echivalent = new QLineEdit(this);
    echivalent->setObjectName(QStringLiteral("cxTextEditEchivalent"));
    monedaFactura = new QLineEdit(this);
    monedaFactura->setReadOnly(true);
    auto* ech = new QHBoxLayout;
    ech->addWidget(echivalent, 2);
    ech->addWidget(monedaFactura);
    ech->addWidget(new QLabel(QStringLiteral("(Verificati/Completati)"), this));
    m_form->addRow(QStringLiteral("Echivalent in Moneda Facturii"), ech);
    moneyBox(valoare);
    moneyBox(echivalent);
    cursIntermonede = addBox(QStringLiteral("Curs Intermonede Rezultat"), QStringLiteral("cxTextEditCursInter"), true);
    cursIntermonede->setStyleSheet(QStringLiteral("color: red"));
    cursIntermonede->setToolTip(QStringLiteral("(IncasMonedaChitanta/IncasMonedaFactura)"));
    cursChitanta = addBox(QStringLiteral("Curs BNR Moneda Chitanta"), QStringLiteral("cxTextEditCursChitanta"), true);
    cursFactura = addBox(QStringLiteral("Curs BNR Moneda Factura"), QStringLiteral("cxTextEditCursFactura"), true);
    comInt = addBox(QStringLiteral("ComInt"), QStringLiteral("cxTextEditComInt"), true);
    print = commandButton(this, QStringLiteral("PRINT"), QStringLiteral("btnPrint"), [this] { Print(); });
    layout()->addWidget(print);
    // editingFinished comes on Enter or when the box is left, not at each key, so a half typed
    // amount is not converted.
    connect(valoare, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { amountLeft(); }); });
    connect(echivalent, &QLineEdit::editingFinished, this, [this] { runGuarded([this] { equivalentLeft(); }); });
    connect(data, &QDateEdit::editingFinished, this, [this] { runGuarded([this] { dateLeft(); }); });
    // The date has two handlers. A change rereads the rates at once, while leaving the box, above,
    // proposes a number for the new day. The visibility test keeps the date set during preparation
    // from asking for a cash desk before one is chosen.
    connect(data, &QDateEdit::dateChanged, this, [this] {
        if (isVisible()) runGuarded([this] { dateEditing(); });
    });
}

// The invoice plays no part in this test. Negative invoices are accepted here, unlike in the card
// and voucher windows, and are written as payments.
QString TfrmFactIncasCh_INC_pg::refusal(const Invoice&) {
    const Value c = collections::operatorCashDesk(conn(), profile().gEmitent);
    if (c.isNull() || c.asString().trimmed().isEmpty())
        return profile().gEmitent + QStringLiteral(" nu aveti definita o casa implicita!");
    return {};
}

void TfrmFactIncasCh_INC_pg::prepare() {
    // The sign is dropped because the kind of the document carries the direction: a rest of -120
    // is offered as 120 and written as a Ch_PL.
    const Decimal r = m_inv.rest.sign() < 0 ? -m_inv.rest : m_inv.rest;
    {
        // Without the blocker, setting the date would fire dateChanged and recompute from boxes
        // that are not filled yet.
        const QSignalBlocker b(data);
        data->setDate(QDate::currentDate());
    }
    // Set before the cash desk, because setCasa already converts whatever this box holds.
    valoare->setText(text(r));
    m_amount = r;
    // the cash desk: the run's default in the invoice's currency, else the
    // first of the invoice's work point in that currency
    const OperatorProfile& p = profile();
    // Two tries, both in the invoice's currency, so that the usual case needs no conversion. If
    // both fail the window still opens, and Genereaza insists on a desk as long as the currency
    // box is empty.
    std::optional<collections::CashDesk> desk;
    if (!p.gCasaImplicita.isEmpty()) desk = collections::cashDesk(conn(), p.gCasaImplicita, m_inv.moneda);
    if (!desk) desk = collections::firstCashDeskOf(conn(), m_inv.euPunctLucru, m_inv.moneda);
    if (desk) {
        setCasa(desk->casa, desk->moneda, desk->conts, desk->conta);
    } else {
        dialogs().message(QStringLiteral("Va rugam alegeti casa din butonul ... Nu aveti definita corect "
                                         "CasaImplicita, MonedaImplicita in Emitent!"));
    }
    // setCasa ran before the invoice's rate was read, so the equivalent it computed may lack a
    // rate. It is reset to the rest here and worked out again below, once both rates are in their
    // boxes.
    echivalent->setText(text(r));
    m_equivalent = r;
    monedaFactura->setText(m_inv.moneda);
    readInvoiceRate();
    // the amount in the invoice's currency at the day's rates
    recomputeEquivalent();
    // The proposal is remembered apart from the box. Comparing the two later tells an untouched
    // number from a typed one, both when the date changes and at generation.
    m_proposed =
        collections::proposeNumber(conn(), QStringLiteral("Ch_INC"), p.gEmitent, m_inv.magazieSursa, data->date());
    nr->setText(m_proposed);
    comInt->setText(m_inv.comInt);
}

// False tells the callers to stop before converting anything. A visible window is also closed,
// since no receipt can be written in this currency on that day; during preparation the window is
// not visible yet and only the message appears.
bool TfrmFactIncasCh_INC_pg::readReceiptRate() {
    const auto rate = collections::bnrRate(conn(), moneda->text().trimmed(), data->date());
    if (!rate) {
        dialogs().message(QStringLiteral("Nu aveti completat cursul BNR!"));
        if (isVisible()) reject();
        return false;
    }
    cursChitanta->setText(text(*rate));
    return true;
}

bool TfrmFactIncasCh_INC_pg::readInvoiceRate() {
    // the rate of the receipt's day: a day without one converts nothing
    cursFactura->clear();
    // If no rate is found the box stays empty, rates() then has nothing to give and the equivalent
    // is left to the operator. Otherwise the rate of the previous date would go on converting
    // silently.
    const auto rate = collections::bnrRate(conn(), m_inv.moneda, data->date());
    if (!rate) {
        dialogs().message(kFaraCursFactura);
        return false;
    }
    cursFactura->setText(text(*rate));
    return true;
}

Decimal TfrmFactIncasCh_INC_pg::absRest() const { return m_inv.rest.sign() < 0 ? -m_inv.rest : m_inv.rest; }

// The rates come from the two rate boxes, not from the database, so the boxes must be refreshed
// first whenever the desk or the date changes.
std::optional<collections::CollectionRates> TfrmFactIncasCh_INC_pg::rates() const {
    collections::CollectionRates r;
    r.docCurrency = moneda->text().trimmed();
    r.invoiceCurrency = m_inv.moneda.trimmed();
    // Returns before the boxes are read: a receipt in the invoice's own currency needs no rate,
    // and an empty rate box must not block it.
    if (r.sameCurrency()) return r;
    const auto doc = collections::parseAmount(cursChitanta->text());
    const auto inv = collections::parseAmount(cursFactura->text());
    // A rate of zero or below counts as missing, just like an empty box.
    if (!doc || !inv || doc->sign() <= 0 || inv->sign() <= 0) return std::nullopt;
    r.docRate = *doc;
    r.invoiceRate = *inv;
    return r;
}

// Brings m_amount, the equivalent box, m_equivalent and the shown rate into line, in that order,
// each step reading the one before it. Without a chosen desk there is no currency to convert from
// and nothing changes.
void TfrmFactIncasCh_INC_pg::recomputeEquivalent() {
    if (moneda->text().trimmed().isEmpty()) return;
    // the amount as the box holds it now (typed, and the desk or the date changed before it was left)
    if (const auto a = collections::parseAmount(valoare->text())) m_amount = collections::moneyAmount(*a);
    // a rate missing: the operator completes the equivalent
    followAmount(echivalent, valoare, rates(), absRest());
    // Read back from the box and not from the conversion, so that an equivalent typed by the
    // operator is kept when followAmount had no rate to work with.
    if (const auto e = collections::parseAmount(echivalent->text())) m_equivalent = *e;
    recomputeRate();
}

void TfrmFactIncasCh_INC_pg::recomputeRate() {
    // what the rate shows for nothing left to collect is left empty
    if (m_equivalent.isZero()) {
        cursIntermonede->clear();
        return;
    }
    // An amount of 497.50 against an equivalent of 100 shows 4.975. Equal amounts show a plain 1
    // without a division.
    cursIntermonede->setText(m_amount == m_equivalent ? QStringLiteral("1")
                                                      : text(Decimal::divide(m_amount, m_equivalent, 6)));
}

// The currency has to be in its box before readReceiptRate, which takes it from there. When that
// rate is missing the equivalent is left untouched.
void TfrmFactIncasCh_INC_pg::setCasa(const QString& c, const QString& m, const QString& s, const QString& a) {
    casa->setText(c);
    moneda->setText(m);
    conts->setText(s);
    conta->setText(a);
    if (readReceiptRate()) recomputeEquivalent();
}

// The picker is given no currency, so a desk in another currency than the invoice's can be chosen
// here. That is the case the equivalent and the two rates exist for.
void TfrmFactIncasCh_INC_pg::pickCasa() {
    const std::optional<PickedRow> p = pick({win::TfrmCasa});
    if (!p) return;
    setCasa(p->value(QStringLiteral("casa")).asString(), p->value(QStringLiteral("moneda")).asString(),
            p->value(QStringLiteral("conts")).asString(), p->value(QStringLiteral("conta")).asString());
}

void TfrmFactIncasCh_INC_pg::amountLeft() {
    // Throws on text that is not a number before anything is changed, so m_amount and the
    // equivalent keep their last good values.
    m_amount = moneyOf(valoare);
    recomputeEquivalent();
    recomputeRate();
}

void TfrmFactIncasCh_INC_pg::equivalentLeft() {
    // in one currency the box is the amount: anything else put in it goes back
    if (const auto r = rates(); r && r->sameCurrency()) {
        recomputeEquivalent();
        return;
    }
    // With two currencies the typed value is taken as an agreed one: the amount stays, and only
    // the resulting rate is shown anew. Whether it may differ from the day's equivalent is asked
    // at generation.
    m_equivalent = amountOf(echivalent);
    recomputeRate();
}

// Both rates belong to the receipt's day, so both are read again before the conversion. If the
// receipt's rate is missing the method ends at once, because readReceiptRate has already told the
// operator and closed the window.
void TfrmFactIncasCh_INC_pg::dateEditing() {
    if (moneda->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Alegeti mai intai o casa!"));
        return;
    }
    if (!readReceiptRate()) return;
    readInvoiceRate();
    recomputeEquivalent();
}

void TfrmFactIncasCh_INC_pg::dateLeft() {
    // Compared before m_proposed is overwritten. If 101 was proposed and still stands, the new
    // day's proposal replaces it; if the operator typed 250, it is kept.
    const bool same = nr->text().trimmed() == m_proposed;
    m_proposed = collections::proposeNumber(conn(), QStringLiteral("Ch_INC"), profile().gEmitent, m_inv.magazieSursa,
                                            data->date());
    if (same || nr->text().trimmed().isEmpty()) nr->setText(m_proposed);
}

// The checks run from the cheapest to the one that asks the operator, and nothing is written until
// all have passed. The window stays open afterwards, so that the stored receipt can be printed
// from it.
void TfrmFactIncasCh_INC_pg::Genereaza() {
    const QDate d = data->date();
    if (!notBeforeBooks(d)) return;
    if (moneda->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Alegeti mai intai o casa!"));
        return;
    }
    const Decimal amount = moneyOf(valoare);
    // The rate box is read-only and filled by readReceiptRate; if it is empty this throws, so no
    // receipt is written without its rate.
    const Decimal rate = amountOf(cursChitanta);
    // another currency than the invoice's: the equivalent at the day's
    // rates, or an agreed one the operator confirms; in one currency the
    // amount itself, as the box shows it
    const auto r = rates();
    if (!r) {
        dialogs().message(kFaraCursFactura);
        return;
    }
    // Refreshes the box so that it shows the amount about to be stored, even if the amount was
    // changed and the box was not left yet.
    if (r->sameCurrency()) recomputeEquivalent();
    const Decimal equivalent = settledEquivalent(*r, amount, echivalent);
    // Compared with the absolute rest, since amount and equivalent are positive for negative
    // invoices too. If the operator does not confirm, the method ends with nothing written and the
    // boxes unchanged.
    if (!collections::confirmAgreedEquivalent(*r, amount, equivalent, absRest())) return;
    BusyCursor busy;
    // The kind is the only place where the direction is recorded: the amount stays positive for
    // money paid back on a negative invoice.
    const QString tip = m_inv.negative() ? QStringLiteral("Ch_PL") : QStringLiteral("Ch_INC");
    const Value jurnal = collections::operatorCashJournal(conn(), profile().gEmitent);
    const auto w = store([&] {
        // the proposed number is left to the database (safe under concurrency); a typed one is kept
        Collection c = collection(
            d, tip, nr->text().trimmed() == m_proposed ? QString() : nr->text().trimmed(),
            Columns{{QStringLiteral("casa"), orNull(casa->text())},
                    {QStringLiteral("conts_doc"), orNull(conts->text())},
                    {QStringLiteral("conta_doc"), orNull(conta->text())},
                    {QStringLiteral("jurnal"), jurnal},
                    {QStringLiteral("conts_direct_coresp"), orNull(m_inv.contsDoc)},
                    {QStringLiteral("conta_direct_coresp"), orNull(m_inv.contaDoc)},
                    {QStringLiteral("com_int"), orNull(comInt->text())}} +
                documentColumns(profile(), m_inv, amount, moneda->text().trimmed(), rate, factCi(m_inv), true),
            amount, equivalent, collections::allocationDate(m_inv.dataDoc, d));
        c.checkCashCeiling = !older(); // the older window commits without asking
        return c;
    });
    if (!w) return;
    // When the number was left to the database this is the first time it is known, and Print takes
    // it from this box.
    nr->setText(w->nrDoc);
    // the box now holds a stored receipt's number, no longer a proposal:
    // pressed again with the boxes unchanged, the same key is sent and refused
    m_proposed.clear();
    dialogs().message(QStringLiteral("S-a generat chitanta!"));
}

// Looks the receipt up by the date, the kind and the number now in the boxes, so it prints the
// stored document with that key; if there is none, printReceipt throws its own message.
void TfrmFactIncasCh_INC_pg::Print() {
    // the receipt of the kind written (a payment of a negative invoice is a Ch_PL)
    TfrmDoc_fin_show::printReceipt(conn(), data->date(),
                                   m_inv.negative() ? QStringLiteral("Ch_PL") : QStringLiteral("Ch_INC"),
                                   nr->text().trimmed(), m_ref, this);
}

// ============================================================== settlement

TfrmFactIncasDecont_pg::TfrmFactIncasDecont_pg(const QString& name, bool older)
    : TFactIncasWindow(name, QStringLiteral("Decont"), QStringLiteral("Genereaza"), older) {
    data = addDate(QStringLiteral("DataDoc"), QStringLiteral("cxDateEditData"));
    nr = addBox(QStringLiteral("NrChitanta"), QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare"), QStringLiteral("cxTextEditValoare"));
    moneyBox(valoare);
    debitor = addPickBox(QStringLiteral("Debitor"), QStringLiteral("cxTextEditDebitor"), [this] { pickDebitor(); });
    addAccountRow(QString(), conts, conta);
    // Enter generates the settlement from any of the text boxes.
    m_genereaza->setDefault(true);
}

// The document is written in lei at rate 1, with the same amount for both currencies, which holds
// only for an invoice in lei.
QString TfrmFactIncasDecont_pg::refusal(const Invoice& inv) {
    return inv.moneda == kLei ? QString() : QStringLiteral("Functia este permisa numai pe documente in Lei");
}

// Proposes restDecont, the rest kept for settlements, and not the general rest of the other
// windows. The sign is dropped here as for the receipt, and the kind written later tells a
// collection from a payment.
void TfrmFactIncasDecont_pg::prepare() {
    Decimal s = m_inv.restDecont;
    if (s.sign() < 0) s = -s;
    // Set before the number is proposed, because the proposal depends on the day in the box.
    data->setDate(proposedDate());
    m_proposed = collections::proposeNumber(conn(), QStringLiteral("Ch_INC"), profile().gEmitent, m_inv.magazieSursa,
                                            data->date());
    nr->setText(m_proposed);
    valoare->setText(text(s));
    // No debtor is proposed: the operator has to name one, and Genereaza refuses an empty box.
    debitor->clear();
    conts->clear();
    conta->clear();
}

void TfrmFactIncasDecont_pg::pickDebitor() {
    // the register of debtors and creditors: the chosen debtor with its settlement account
    const std::optional<PickedRow> p = pick({win::TfrmDeb_Cred});
    if (!p) return;
    debitor->setText(p->value(QStringLiteral("partener")).asString());
    conts->setText(p->value(QStringLiteral("conts")).asString());
    conta->setText(p->value(QStringLiteral("conta")).asString());
}

void TfrmFactIncasDecont_pg::Genereaza() {
    if (debitor->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Completati Nume Debitor!"));
        return;
    }
    const QDate d = data->date();
    if (!notBeforeBooks(d)) return;
    // Rounded in two steps, and the first can decide the second: 10.01496 becomes 10.0150 and
    // then, half to even, 10.02, while a single rounding to two decimals would give 10.01.
    const Decimal v = amountOf(valoare).rounded(4).rounded(2, Decimal::Rounding::HalfEven);
    // The invoice is read again so that the amount is compared with the rest as it is now: a
    // collection written elsewhere since the window was opened is already counted.
    m_inv = collections::readInvoice(conn(), m_ref.dataDoc, m_ref.tipDoc, m_ref.nrDoc);
    const Decimal s = m_inv.restDecont.sign() < 0 ? -m_inv.restDecont : m_inv.restDecont;
    // Collecting exactly the rest is allowed. For a rest of -300 the limit is 300, because the
    // sign was dropped just above.
    if (v > s) {
        dialogs().message(kPesteRest);
        return;
    }
    // The builder decides the kind from the invoice just reread, and an untouched proposal is sent
    // as an empty number, as for the cash receipt.
    const auto w = store([&] {
        Collection c = collection(
            d, m_inv.negative() ? QStringLiteral("Ch_PL") : QStringLiteral("Ch_INC"),
            nr->text().trimmed() == m_proposed ? QString() : nr->text().trimmed(),
            Columns{{QStringLiteral("deb_cred"), debitor->text().trimmed()},
                    {QStringLiteral("conts_doc"), orNull(conts->text())},
                    {QStringLiteral("conta_doc"), orNull(conta->text())},
                    {QStringLiteral("jurnal"), QStringLiteral("Casa")}} +
                documentColumns(profile(), m_inv, v, kLei, Decimal(1),
                                QStringLiteral("Incasare Factura ") + m_inv.nrDoc + QStringLiteral(" din ") +
                                    m_inv.dateText(),
                                true),
            v, v, collections::allocationDate(m_inv.dataDoc, d));
        c.cuPreviz = false;
        return c;
    });
    if (w) reportWritten(QStringLiteral("S-a Emis Decontul!"));
    // Closes after a refused write too, since store has already shown the error. The visibility
    // test lets the method also run on a window that was prepared but never shown.
    if (isVisible()) accept();
}

// ============================================================== promissory note and cheque

TFactIncasEfect::TFactIncasEfect(const QString& name, const QString& tipDoc, bool older)
    : TFactIncasWindow(name, collectionTitle(tipDoc), QStringLiteral("Genereaza"), older), m_tip(tipDoc) {
    // A plain text box and not a date editor: its content is checked by dateOf only at generation,
    // where an unreadable date throws.
    data = addBox(QStringLiteral("Data_doc"), QStringLiteral("cxTextEditData"));
    nr = addBox(tipDoc == QLatin1String("CEC_INC") ? QStringLiteral("Nr_CEC") : QStringLiteral("Nr_Bilet_la_Ordin"),
                QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare"), QStringLiteral("cxTextEditValoare"));
    moneyBox(valoare);
    scadenta = addBox(QStringLiteral("Data Scadenta"), QStringLiteral("cxTextEditScadenta"));
    codNonCash = addBox(QStringLiteral("Cod non Cash"), QStringLiteral("cxTextEditCod"));
    observatii = addBox(QStringLiteral("observatii"), QStringLiteral("cxTextEditObs"));
    // the banks the collection is written with: the invoice's own and its client's, as the invoice has them
    auto* g = new QGroupBox(QStringLiteral(" Banci/Scadenta"), this);
    g->setObjectName(QStringLiteral("cxGroupBox_Banci"));
    auto* gl = new QGridLayout(g);
    // These four boxes only show the banks. The written columns are taken from the invoice itself,
    // so making a box editable would not change what is stored.
    const auto box = [g](const char* name) {
        auto* e = new QLineEdit(g);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        return e;
    };
    bancaEu = box("cxDBTextEdit_BancaEu");
    contBancaEu = box("cxDBTextEdit_ContBancaEu");
    banca = box("cxDBTextEdit_Banca");
    contBanca = box("cxDBTextEdit_ContBanca");
    gl->addWidget(new QLabel(QStringLiteral("Banca"), g), 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Cont"), g), 0, 2);
    gl->addWidget(bancaEu, 1, 1);
    gl->addWidget(contBancaEu, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Client"), g), 2, 0);
    gl->addWidget(banca, 2, 1);
    gl->addWidget(contBanca, 2, 2);
    m_form->addRow(g);
}

// The invoice must carry the company's own bank and account, because the document is written with
// them. The sign is tested first, so a negative invoice gets that reason even if its banks are
// missing as well.
QString TFactIncasEfect::refusal(const Invoice& inv) {
    const QString e = profile().gEmitent;
    if (inv.negative())
        return e + (m_tip == QLatin1String("CEC_INC")
                        ? QStringLiteral(" nu puteti face incasari cu cec_uri pe aceasta factura !")
                        : QStringLiteral(" nu puteti face incasari cu bilete la ordin pe aceasta factura !"));
    if (inv.bancaEu.isEmpty() || inv.contBancaEu.isEmpty())
        return e + (m_tip == QLatin1String("CEC_INC")
                        ? QStringLiteral(" nu aveti completat pe factura, Emitent Banca si Cont!")
                        : QStringLiteral(" nu aveti completate pe factura, Emitent Banca si Cont !"));
    return {};
}

void TFactIncasEfect::prepare() {
    const QString day = proposedDate().toString(QStringLiteral("dd.MM.yyyy"));
    data->setText(day);
    // The instrument is in lei, so the rest is converted for the proposed day; the operator may
    // lower it for a partial collection.
    valoare->setText(text(restInLei(proposedDate())));
    // The due date starts equal to the document's day and is meant to be changed; nothing here
    // compares the two.
    scadenta->setText(day);
    nr->clear();
    codNonCash->clear();
    bancaEu->setText(m_inv.bancaEu);
    contBancaEu->setText(m_inv.contBancaEu);
    banca->setText(m_inv.banca);
    contBanca->setText(m_inv.contBanca);
    // the code the typed one must match: the invoice's client's (the older
    // window does not refuse a client it cannot find: its code is empty)
    const std::optional<QString> code = collections::nonCashCode(conn(), m_inv.partener);
    // Thrown out of prepare, this also stops the opening of the window: collectInvoice does not
    // reach showModal.
    if (!code && !older())
        throw UserError(QStringLiteral("Nu am gasit partenerul ") + m_inv.partener + QLatin1Char('!'));
    m_codClient = code.value_or(QString());
}

void TFactIncasEfect::Genereaza() {
    // An exact comparison without trimming, so a space or a different letter case makes the code
    // wrong.
    if (m_codClient != codNonCash->text()) {
        dialogs().message(QStringLiteral("Cod Incasare Eronat!"));
        return;
    }
    // a lei instrument: its amount in the invoice's currency at the day's rates
    const Decimal v = moneyOf(valoare);
    const QDate d = dateOf(data);
    const auto r = leiRates(d);
    if (!r) return;
    // Passing the rest makes the whole proposal settle the whole rest. At a rate of 0.05 a rest of
    // 33.33 is proposed as 1.67 lei, which divided back gives 33.40; taken that way it would be
    // refused as above the rest.
    const Decimal vc = r->toInvoice(v, m_inv.rest);
    if (vc > m_inv.rest) {
        dialogs().message(kPesteRest);
        return;
    }
    const QDate due = dateOf(scadenta);
    const auto w = store([&] {
        // the rule's accounts and, with a rule, the kind's journal
        const collections::LeiRule rule = collections::leiRule(conn(), m_tip);
        // valFin carries the lei amount and valCom the converted one. The allocation is on the
        // document's own day, not through allocationDate as for cash, and without a rule for the
        // kind the journal stays null.
        return collection(
            d, m_tip, nr->text().trimmed(),
            Columns{{QStringLiteral("conts_direct_coresp"), rule.conts},
                    {QStringLiteral("conta_direct_coresp"), rule.conta},
                    {QStringLiteral("jurnal"), rule.found ? collections::kindJournal(conn(), m_tip) : Value()}} +
                bankCollectionColumns(profile(), m_inv, observatii->text(), due, v),
            v, vc, d);
    });
    if (w) reportWritten(QStringLiteral("S-a generat %1!").arg(m_tip));
    if (isVisible()) accept();
}

// ============================================================== card

TfrmFactIncasCard_pg::TfrmFactIncasCard_pg(const QString& name, bool older)
    : TFactIncasWindow(name, collectionTitle(QStringLiteral("Card_INC")), QStringLiteral("Genereaza"), older) {
    data = addDate(QStringLiteral("DataDoc"), QStringLiteral("cxDateEditData"));
    nr = addBox(QStringLiteral("Nr_document"), QStringLiteral("cxTextEditNr"));
    observatii = addBox(QStringLiteral("Observatii"), QStringLiteral("cxTextEditObs"));
    // Read-only: the account is changed through the picker, which brings its bank and currency
    // along, so the three boxes stay in step.
    iban = addPickBox(
        QStringLiteral("IBAN"), QStringLiteral("cxTextEditIban"), [this] { pickCont(); }, true);
    banca = addBox(QStringLiteral("Banca"), QStringLiteral("cxTextEditBanca"), true);
    monedaCont = addBox(QStringLiteral("Moneda"), QStringLiteral("cxTextEditMoneda"), true);
    valoareCard = addBox(QStringLiteral("ValoareCard"), QStringLiteral("cxTextEditValoareCard"));
    valComerciala = addBox(QStringLiteral("ValComerciala"), QStringLiteral("cxTextEditValComerciala"));
    moneyBox(valoareCard);
    moneyBox(valComerciala);
    risc = new QCheckBox(QStringLiteral("RiscEvaziuneFiscala"), this);
    m_form->addRow(QString(), risc);
    // the commercial value follows the card amount, the account and the day
    if (!older) {
        connect(valoareCard, &QLineEdit::editingFinished, this,
                [this] { runGuarded([this] { recomputeCommercial(); }); });
        // The first date is set before the window is shown, when no account is known yet; setCont
        // does the first conversion then.
        connect(data, &QDateEdit::dateChanged, this, [this] {
            if (isVisible()) runGuarded([this] { recomputeCommercial(); });
        });
    }
    if (older) {
        // the older card window: the invoice's own bank account, no terminal, no commercial value, no fiscal risk
        for (QWidget* w : std::initializer_list<QWidget*>{banca, monedaCont, valComerciala, risc})
            m_form->setRowVisible(w, false);
        // The account box sits in a nested layout together with its button, so its row cannot be
        // found by the widget as for the four above. The loop looks for the row whose field layout
        // contains the box and hides it whole, button included.
        for (int row = 0; row < m_form->rowCount(); ++row)
            if (QLayoutItem* it = m_form->itemAt(row, QFormLayout::FieldRole);
                it && it->layout() && it->layout()->indexOf(iban) >= 0)
                m_form->setRowVisible(row, false);
    }
}

// The bank on the invoice is required in the newer window too, even though the account can be
// picked there: the journal of the document comes from the invoice's bank.
QString TfrmFactIncasCard_pg::refusal(const Invoice& inv) {
    const QString e = profile().gEmitent;
    if (inv.negative()) return e + QStringLiteral(" nu puteti face incasari cu carduri pe aceasta factura !");
    if (inv.bancaEu.isEmpty() || inv.contBancaEu.isEmpty())
        return e + QStringLiteral(" nu aveti completate pe factura, Emitent Banca si Cont !");
    return {};
}

// The currency is in its box before the recalculation, which reads it from there. Called with
// empty texts it clears the account, and the commercial value is then left open for the operator.
void TfrmFactIncasCard_pg::setCont(const QString& b, const QString& cont, const QString& m) {
    banca->setText(b);
    iban->setText(cont);
    monedaCont->setText(m);
    recomputeCommercial();
}

void TfrmFactIncasCard_pg::recomputeCommercial() {
    const QString m = monedaCont->text().trimmed();
    // no account yet, or a rate missing: the operator completes it
    followAmount(valComerciala, valoareCard,
                 m.isEmpty() ? std::nullopt : collections::collectionRates(conn(), m, m_inv.moneda, data->date()),
                 m_inv.rest);
}

void TfrmFactIncasCard_pg::prepare() {
    {
        // The boxes are not filled yet, so dateChanged must not start a conversion here.
        const QSignalBlocker b(data);
        data->setDate(QDate::currentDate());
    }
    // the older card is a lei document: the rest in lei
    valoareCard->setText(text(older() ? restInLei(data->date()) : m_inv.rest));
    if (older()) {
        m_proposed =
            collections::proposeNumber(conn(), QStringLiteral("CardINC"), profile().gEmitent, QString(), m_inv.dataDoc);
        nr->setText(m_proposed);
        // The older window is complete at this point: the steps below fill boxes it does not show.
        return;
    }
    // followAmount leaves the box as it is when a rate is missing, so a value from an earlier
    // invoice would remain without this.
    valComerciala->clear();
    m_proposed =
        collections::proposeNumber(conn(), QStringLiteral("CardINC"), profile().gEmitent, QString(), m_inv.dataDoc);
    nr->setText(m_proposed);
    // the card terminal's own account; the rest proposed in its currency
    if (const auto a = collections::cardTerminalAccount(conn())) {
        // The card amount is put in the account's currency before setCont, because setCont derives
        // the commercial value from it. Without a rate the amount stays as the rest in the
        // invoice's currency and the operator corrects it.
        if (const auto r = collections::collectionRates(conn(), a->moneda, m_inv.moneda, data->date()))
            valoareCard->setText(text(r->toDocument(m_inv.rest)));
        setCont(a->banca, a->cont, a->moneda);
    } else {
        setCont(QString(), QString(), QString());
    }
    risc->setChecked(false);
}

// Changing the account does not convert the card amount. If the box holds 100 and an account in
// another currency is picked, it still holds 100 and only the commercial value is worked out anew.
void TfrmFactIncasCard_pg::pickCont() {
    const std::optional<PickedRow> p = pick({win::TfrmEu_Banca});
    if (!p) return;
    setCont(p->value(QStringLiteral("banca")).asString(), p->value(QStringLiteral("cont_banca")).asString(),
            p->value(QStringLiteral("moneda")).asString());
}

void TfrmFactIncasCard_pg::genereazaOlder() {
    // a lei document: its amount in the invoice's currency at the day's rates
    const Decimal v = moneyOf(valoareCard);
    const QDate d = data->date();
    const auto r = leiRates(d);
    if (!r) return;
    const Decimal vc = r->toInvoice(v, m_inv.rest);
    // The rest is rounded to two decimals for the comparison, as the converted amount is a money
    // amount; a remainder below a cent must not refuse a full collection.
    if (vc > m_inv.rest.rounded(2)) {
        dialogs().message(kPesteRest);
        return;
    }
    const auto w = store([&] {
        // The accounts and the journal follow the bank account written on the invoice, the only
        // one this older window works with.
        const collections::BankPosting acc = collections::bankPosting(conn(), m_inv.bancaEu, m_inv.contBancaEu);
        return collection(d, QStringLiteral("CardINC"),
                          nr->text().trimmed() == m_proposed ? QString() : nr->text().trimmed(),
                          Columns{{QStringLiteral("conts_doc"), acc.conts},
                                  {QStringLiteral("conta_doc"), acc.conta},
                                  {QStringLiteral("jurnal"), acc.jurnal}} +
                              bankCollectionColumns(profile(), m_inv, observatii->text(), d, v),
                          v, vc, d);
    });
    // Shows the number given by the database when the proposal was left untouched.
    if (w) nr->setText(w->nrDoc);
    if (isVisible()) accept();
}

void TfrmFactIncasCard_pg::Genereaza() {
    if (older()) {
        genereazaOlder();
        return;
    }
    // another currency than the invoice's: the commercial value at the day's
    // rates, or an agreed one the operator confirms (boxes that are not
    // numbers are the generation's conversion error below); in one currency
    // the commercial value is the card amount, as the box shows it
    const auto typed = collections::parseAmount(valoareCard->text());
    // Stays empty when no account currency is known. The commercial value is then taken from its
    // box as typed, with no comparison against the day's rates.
    std::optional<collections::CollectionRates> r;
    if (!monedaCont->text().trimmed().isEmpty()) {
        QString missing;
        // `missing` receives the currency that has no rate, so that the message can tell the
        // invoice's currency from the account's.
        r = collections::collectionRates(conn(), monedaCont->text(), m_inv.moneda, data->date(), &missing);
        if (r && r->sameCurrency()) recomputeCommercial();
        const auto typedCom = collections::parseAmount(valComerciala->text());
        // The comparison needs two readable amounts. If either is not a number the step is
        // skipped, and the builder below throws on the same box, so the error comes with the
        // card's own prefix and nothing is written.
        if (typed && typedCom) {
            if (!r) {
                dialogs().message(missing == m_inv.moneda.trimmed() ? kFaraCursFactura
                                                                    : QStringLiteral("Nu aveti completat cursul BNR!"));
                return;
            }
            if (!collections::confirmAgreedEquivalent(*r, collections::moneyAmount(*typed),
                                                      collections::moneyAmount(*typedCom), m_inv.rest))
                return;
        }
    }
    const auto w = store(
        [&] {
            const Decimal v = moneyOf(valoareCard);
            const Decimal vc = r ? settledEquivalent(*r, v, valComerciala) : moneyOf(valComerciala);
            // The journal is that of the invoice's bank, while the bank and account columns hold
            // the account shown in the window; the two can differ.
            const Value jurnal = collections::bankPosting(conn(), m_inv.bancaEu, m_inv.contBancaEu).jurnal;
            const QDate d = data->date();
            const Value rate = monedaCont->text() == kLei
                                   ? Value(Decimal(1))
                                   : Value(collections::bnrRate(conn(), monedaCont->text(), d).value_or(Decimal()));
            Collection c = collection(
                d, QStringLiteral("CardINC"), nr->text().trimmed() == m_proposed ? QString() : nr->text().trimmed(),
                Columns{{QStringLiteral("jurnal"), jurnal},
                        {QStringLiteral("banca_eu"), orNull(banca->text())},
                        {QStringLiteral("cont_banca_eu"), orNull(iban->text())},
                        {QStringLiteral("obs_txt"), orNull(observatii->text())},
                        {QStringLiteral("data_scadenta"), d},
                        {QStringLiteral("risc_evaziune_fiscala"), risc->isChecked()}} +
                    documentColumns(profile(), m_inv, v, orNull(monedaCont->text()), rate, factCi(m_inv), true),
                v, vc, d);
            c.pesteRest = true; // the card payment as the terminal took it, also above the rest
            return c;
        },
        QStringLiteral("Incasarea prin Card nu a fost adaugata. Eroare="));
    if (w) {
        // Both the number and the message wait for a successful write. After an error the box
        // keeps what was typed and store has shown the reason.
        nr->setText(w->nrDoc);
        reportWritten(QStringLiteral("S-a emis Card_INC!"));
    }
    if (isVisible()) accept();
}

// ============================================================== vouchers

namespace {
// The texts and the numbering rule of one voucher kind. refusalNegative starts with a space
// because it is put after the operator's name, while refusalCurrency stands alone. reprezentind
// takes the invoice's number as %1 and its date as %2. `proposed` tells whether a number is
// proposed or must be typed.
struct BonKind {
    QString button, refusalNegative, refusalCurrency, reprezentind, success;
    bool proposed;
};
// Any kind other than the first two is treated as VOU_INC, so a new kind needs its own branch here
// or it will carry the voucher's texts and numbering.
BonKind bonKind(const QString& tip) {
    if (tip == QLatin1String("B_Cadou"))
        return {QStringLiteral("Genereaza B_Cadou"),
                QStringLiteral(" nu puteti face incasari cu Bonuri Cadou pe aceasta factura !"),
                QStringLiteral("Se accepta tichete cadou, doar pentru facturi in Lei !"),
                QStringLiteral("FactCI%1/%2"),
                QStringLiteral("S-a emis incasare prin B_Cadou!"),
                true};
    if (tip == QLatin1String("B_Masa"))
        return {QStringLiteral("Genereaza B_Masa"),
                QStringLiteral(" nu puteti face incasari cu Bonuri de masa pe aceasta factura !"),
                QStringLiteral("Se accepta bonuri de masa, doar pentru facturi in Lei !"),
                QStringLiteral("IncasB_Masa.Fact.%1 din %2"),
                QStringLiteral("S-a generat incasaere prin B_Masa!"),
                true};
    return {QStringLiteral("Genereaza VOU_INC"),
            QStringLiteral(" nu puteti face incasari cu Vouchere pe aceasta factura !"),
            QStringLiteral("Se accepta bonuri de masa, doar pentru facturi in Lei !"),
            QStringLiteral("IncasVOU_INC.Fact.%1 din %2"),
            QStringLiteral("S-a generat incasare prin VOU_INC!"),
            false};
}
} // namespace

TFactIncasBon::TFactIncasBon(const QString& name, const QString& tipDoc, bool older)
    : TFactIncasWindow(name, collectionTitle(tipDoc), bonKind(tipDoc).button, older), m_tip(tipDoc) {
    data = addDate(QStringLiteral("Data_incasarii"), QStringLiteral("cxDateEditData"));
    nr = addBox(QStringLiteral("Nr_document"), QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare_incasata"), QStringLiteral("cxTextEditValoare"));
    moneyBox(valoare);
    // The older window has pick buttons beside the account and the journal; the newer one has
    // boxes without them. The same members are set in both branches, so the rest of the class does
    // not need to know which one ran.
    if (older) {
        addAccountRow(
            QStringLiteral("Cont"), conts, conta, false, [this] { pickCont(); }, QStringLiteral("btnCont"));
        jurnal = addPickBox(
            QStringLiteral("Jurnal"), QStringLiteral("cxTextEditJurnal"), [this] { pickJurnal(); }, false,
            QStringLiteral("btnJurnal"));
    } else {
        addAccountRow(QStringLiteral("Cont"), conts, conta);
        jurnal = addBox(QStringLiteral("Jurnal"), QStringLiteral("cxTextEditJurnal"));
    }
    contare = new QCheckBox(QStringLiteral("da_nu_contare"), this);
    m_form->addRow(QString(), contare);
}

// Lei only, because Genereaza writes the same value as the document's amount and as the settled
// amount, at rate 1.
QString TFactIncasBon::refusal(const Invoice& inv) {
    const BonKind k = bonKind(m_tip);
    if (inv.negative()) return profile().gEmitent + k.refusalNegative;
    if (inv.moneda != kLei) return k.refusalCurrency;
    return {};
}

void TFactIncasBon::prepare() {
    // The rule of the kind supplies the accounts; they are proposals in the boxes, and what stands
    // there at generation is what gets written.
    const collections::LeiRule rule = collections::leiRule(conn(), m_tip);
    conts->setText(rule.conts.asString());
    conta->setText(rule.conta.asString());
    jurnal->setText(collections::kindJournal(conn(), m_tip).asString());
    data->setDate(proposedDate());
    // VOU_INC gets no proposal: its number is typed by the operator and Genereaza refuses an empty
    // one. The date is set before this step because the proposed number depends on it.
    if (bonKind(m_tip).proposed) {
        m_proposed = collections::proposeNumber(conn(), m_tip, profile().gEmitent, m_inv.magazieSursa, data->date());
        nr->setText(m_proposed);
    }
    valoare->setText(text(m_inv.rest));
    contare->setChecked(true);
}

void TFactIncasBon::pickCont() {
    if (m_tip == QLatin1String("B_Masa")) pickAccountInto(conts, conta); // the other vouchers' button does nothing
}

void TFactIncasBon::pickJurnal() {
    if (m_tip == QLatin1String("B_Masa")) pickJournalInto(jurnal);
}

void TFactIncasBon::Genereaza() {
    const BonKind k = bonKind(m_tip);
    if (!k.proposed && nr->text().trimmed().isEmpty()) {
        dialogs().message(QStringLiteral("Trebuie sa completati numarul documentului VOU_INC !"));
        return;
    }
    const QDate d = data->date();
    // The limit here is the invoice's day, not the accounting date that the cash receipt and the
    // settlement check.
    if (!notBeforeInvoice(d)) return;
    const auto w = store([&] {
        const Decimal v = moneyOf(valoare);
        // An untouched proposal goes as an empty number for the database to fill, while a typed
        // one goes as it stands. The two-argument arg fills both places in one pass, so a percent
        // sign inside the invoice's number is not taken for a place. For B_Masa and invoice 123
        // the text starts "IncasB_Masa.Fact.123 din".
        Collection c = collection(
            d, m_tip, k.proposed && nr->text().trimmed() == m_proposed ? QString() : nr->text().trimmed(),
            bookEntryColumns(profile(), m_inv, conts, conta, v, m_inv.moneda, Decimal(1),
                             k.reprezentind.arg(m_inv.nrDoc, m_inv.dateText()), contare->isChecked(), jurnal),
            v, v, d);
        c.pesteRest = true; // vouchers are taken at their face value, also above the rest
        return c;
    });
    if (w) {
        nr->setText(w->nrDoc);
        reportWritten(k.success);
    }
    if (isVisible()) accept();
}

// ============================================================== regularisation

namespace {
// The one kind under which both regularisation windows write and propose numbers.
const QString kRegInc = QStringLiteral("Reg_INC");
} // namespace

TfrmFactIncasReg_INC_pg::TfrmFactIncasReg_INC_pg(const QString& name, bool older)
    : TFactIncasWindow(name, collectionTitle(QStringLiteral("Reg_INC")), QStringLiteral("Genereaza Reg_INC"), older) {
    data = addBox(QStringLiteral("Data_doc_reg"), QStringLiteral("cxTextEditData"));
    nr = addBox(QStringLiteral("Nr_doc_reg"), QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare_Reg"), QStringLiteral("cxTextEditValoare"));
    moneyBox(valoare);
    monedaFactura = addBox(QStringLiteral("MonedaFactura"), QStringLiteral("cxTextEditMonedaFactura"), older);
    curs = addBox(QStringLiteral("CursMonFactLaDataReg"), QStringLiteral("cxTextEditCurs"));
    // the account: typed in the newer window, only picked in the older one
    conts = addPickBox(
        QStringLiteral("Cont_Reg"), QStringLiteral("cxTextEditConts"), [this] { pickCont(); }, older,
        QStringLiteral("btnCont"));
    conta = addBox(QString(), QStringLiteral("cxTextEditConta"), older);
    // Names the currency the document will be written in. It is filled from the rule or the picked
    // account but stays editable, and Genereaza converts by what it says.
    monedaCont = addBox(QStringLiteral("Mon"), QStringLiteral("cxTextEditMon"));
    jurnal = addPickBox(
        QStringLiteral("Jurnal"), QStringLiteral("cxTextEditJurnal"), [this] { pickJurnal(); }, false,
        QStringLiteral("btnJurnal"));
    garantie = new QCheckBox(QStringLiteral("da_nu_garantie"), this);
    m_form->addRow(QString(), garantie);
    scadentaGar = addBox(QStringLiteral("DataSc_Gar"), QStringLiteral("cxTextEditScadentaGar"));
    contare = new QCheckBox(QStringLiteral("da_nu_contare"), this);
    m_form->addRow(QString(), contare);
}

void TfrmFactIncasReg_INC_pg::prepare() {
    // dateOf reads this text back at generation, so the invoice's date text has to stay in the
    // form that dateOf accepts.
    data->setText(m_inv.dateText());
    scadentaGar->clear();
    // the regularisation account and its currency: the Reg_INC rule in lei (this time only when changed)
    const collections::LeiRule rule = collections::leiRule(conn(), kRegInc);
    conts->setText(rule.conts.asString());
    conta->setText(rule.conta.asString());
    // Without a rule the accounts come out of an empty rule and the currency falls back to lei.
    monedaCont->setText(rule.found ? rule.moneda.asString() : kLei);
    monedaFactura->setText(m_inv.moneda);
    if (m_inv.moneda == kLei) {
        curs->setText(QStringLiteral("1"));
    } else if (const auto rate = collections::bnrRate(conn(), m_inv.moneda, m_inv.dataDoc)) {
        curs->setText(text(*rate));
    } else {
        // A missing rate does not stop the window from opening: the operator can type one. If the
        // box is left empty where the conversion needs it, the generation reports it as not a
        // number.
        curs->clear();
        dialogs().message(QStringLiteral("Completati cursul monedei facturii la data reglarii(CursMonFactLaDataReg), "
                                         "apoi generati reglarea !!"));
    }
    jurnal->setText(collections::kindJournal(conn(), kRegInc).asString());
    // The proposal is not remembered here, unlike in the cash window: Genereaza sends the number
    // exactly as the box shows it.
    nr->setText(collections::proposeNumber(conn(), kRegInc, profile().gEmitent, m_inv.magazieSursa, m_inv.dataDoc));
    valoare->setText(text(m_inv.rest));
    garantie->setChecked(false);
    contare->setChecked(true);
}

// ============================================================== regularisation of an export invoice

TfrmFactIncasare_Reg_Ext::TfrmFactIncasare_Reg_Ext()
    : TFactIncasWindow(QStringLiteral("frmFactIncasare_Reg_Ext"), QStringLiteral("Diverse incasari factura externa"),
                       QStringLiteral("Genereaza Reg_INC")) {
    data = addBox(QStringLiteral("Data_doc_reg"), QStringLiteral("cxTextEditData"));
    nr = addBox(QStringLiteral("Nr_doc_Reg"), QStringLiteral("cxTextEditNr"));
    valoare = addBox(QStringLiteral("Valoare_Reg"), QStringLiteral("cxTextEditValoare"));
    moneyBox(valoare);
    moneda = addBox(QStringLiteral("Moneda"), QStringLiteral("cxTextEditMoneda"), true);
    curs = addBox(QStringLiteral("Curs"), QStringLiteral("cxTextEditCurs"));
    // The account and the journal below it are read-only here, so they change only through their
    // pickers.
    addAccountRow(
        QStringLiteral("Cont_Reg"), conts, conta, true, [this] { pickCont(); }, QStringLiteral("btnCont"));
    jurnal = addPickBox(
        QStringLiteral("Jurnal"), QStringLiteral("cxTextEditJurnal"), [this] { pickJurnal(); }, true,
        QStringLiteral("btnJurnal"));
    garantie = new QCheckBox(QStringLiteral("da_nu_garantie"), this);
    m_form->addRow(QString(), garantie);
    contare = new QCheckBox(QStringLiteral("da_nu_contare"), this);
    m_form->addRow(QString(), contare);
}

void TfrmFactIncasare_Reg_Ext::prepare() {
    // Taken once, so that the date shown and the rate read for it belong to the same day even
    // around midnight.
    const QDate today = QDate::currentDate();
    data->setText(today.toString(QStringLiteral("dd.MM.yyyy")));
    moneda->setText(m_inv.moneda);
    if (const auto rate = collections::bnrRate(conn(), m_inv.moneda, today)) {
        curs->setText(text(*rate));
    } else {
        curs->clear();
        dialogs().message(
            QStringLiteral("Completati cursul monedei facturii la data reglarii, apoi generati reglarea !!"));
    }
    const auto account = collections::firstRevenueAccount(conn());
    // Without a revenue account both boxes are emptied, and the operator picks one with the
    // button.
    conts->setText(account ? account->first : QString());
    conta->setText(account ? account->second : QString());
    jurnal->setText(collections::kindJournal(conn(), QStringLiteral("Reg_PL")).asString());
    valoare->setText(text(collections::settlementRestWithoutReverseChargeVat(conn(), m_inv)));
    nr->setText(collections::proposeNumber(conn(), kRegInc, profile().gEmitent, m_inv.magazieSursa, m_inv.dataDoc));
    garantie->setChecked(false);
    contare->setChecked(true);
}

void TfrmFactIncasare_Reg_Ext::pickCont() { pickAccountInto(conts, conta); }

void TfrmFactIncasare_Reg_Ext::pickJurnal() { pickJournalInto(jurnal); }

// The amount stays in the invoice's currency on both sides, so no conversion is done and the rate
// is only recorded on the document. That is why an empty rate is accepted here, while the other
// regularisation needs it to convert a foreign currency.
void TfrmFactIncasare_Reg_Ext::Genereaza() {
    const QDate d = dateOf(data);
    if (!notBeforeInvoice(d)) return;
    const auto w = store([&] {
        const Decimal amount = moneyOf(valoare);
        // the box as it stands: empty sends no rate
        const Value rate = curs->text().trimmed().isEmpty() ? Value() : Value(amountOf(curs));
        Collection c = collection(d, kRegInc, nr->text().trimmed(),
                                  bookEntryColumns(profile(), m_inv, conts, conta, amount, m_inv.moneda, rate,
                                                   QStringLiteral("Regl.Incas.Fact. ") + m_inv.nrDoc +
                                                       QStringLiteral(" din ") + m_inv.dateText(),
                                                   contare->isChecked(), jurnal),
                                  amount, amount, d);
        c.cuPreviz = false; // the rest it proposes leaves the foreseen collections aside
        // The flag goes without a due date for the guarantee, as this window has no box for one.
        c.garantie = garantie->isChecked();
        return c;
    });
    // a refusal (shown by store) leaves the window open with what was typed, to be corrected
    if (w && isVisible()) accept();
}

// The currency follows a picked account only. An account typed in the newer window leaves the
// currency box as it was, for the operator to set.
void TfrmFactIncasReg_INC_pg::pickCont() {
    if (pickAccountInto(conts, conta))
        monedaCont->setText(collections::accountCurrency(conn(), conts->text(), conta->text()));
}

void TfrmFactIncasReg_INC_pg::pickJurnal() { pickJournalInto(jurnal); }

void TfrmFactIncasReg_INC_pg::Genereaza() {
    // Only an empty date is caught here; whether the text is a real date is checked in the
    // builder, when dateOf reads it.
    if (garantie->isChecked() && scadentaGar->text().trimmed().isEmpty()) {
        dialogs().message(
            QStringLiteral("Daca este Garantie, completati si data scadentei garantiei, apoi generati reglarea !!"));
        return;
    }
    const QDate d = dateOf(data);
    if (!notBeforeInvoice(d)) return;
    // The conversion is done inside the builder, so a missing rate or an unreadable box is shown
    // by store and the window stays open.
    const auto w = store([&] {
        const Decimal amount = moneyOf(valoare);
        // the regularisation's currency is its account's: the amount, in the
        // invoice's currency at the rate box, converted to it (the account's
        // own rate of the day when it is a third currency)
        collections::CollectionRates r;
        r.docCurrency = monedaCont->text().trimmed();
        r.invoiceCurrency = m_inv.moneda.trimmed();
        // Skipped only when both sides are lei. Otherwise, with 4.975 in the rate box: a foreign
        // invoice on a lei account gets rates 4.975 and 1, so 100 becomes 497.50 lei; on an
        // account in the same currency both rates are equal and the amount is unchanged; on a
        // third currency the account's side takes its own rate of the day. For a lei invoice on a
        // foreign account the invoice's side is 1 and the rate box is not read.
        if (!r.sameCurrency() || r.docCurrency != kLei) {
            r.invoiceRate = r.invoiceCurrency == kLei ? Decimal(1) : amountOf(curs);
            if (r.docCurrency == kLei) {
                r.docRate = Decimal(1);
            } else if (r.sameCurrency()) {
                r.docRate = r.invoiceRate;
            } else {
                const auto rate = collections::bnrRate(conn(), r.docCurrency, d);
                // A rate of zero is refused along with a missing one, so the document never
                // carries it.
                if (!rate || rate->sign() <= 0) throw UserError(QStringLiteral("Nu aveti completat cursul BNR!"));
                r.docRate = *rate;
            }
        }
        // The document is written with this value in the account's currency, while the invoice is
        // settled with the amount typed in its own.
        const Decimal valFin = r.toDocument(amount);
        Collection c = collection(d, kRegInc, nr->text().trimmed(),
                                  bookEntryColumns(profile(), m_inv, conts, conta, valFin, r.docCurrency, r.docRate,
                                                   factCi(m_inv), contare->isChecked(), jurnal),
                                  valFin, amount, d);
        c.garantie = garantie->isChecked();
        // The guarantee's date is read only when the box is ticked, so text left there without the
        // tick is ignored and cannot stop the write.
        if (c.garantie) c.dataScadentaGar = dateOf(scadentaGar);
        return c;
    });
    // a refusal (shown by store) leaves the window open with what was typed, to be corrected
    if (!w) return;
    reportWritten(QStringLiteral("S-a generat incasarea prin Reg_INC!"));
    if (isVisible()) accept();
}

} // namespace qir
