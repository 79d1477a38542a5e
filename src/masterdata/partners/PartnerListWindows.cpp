/*
 * Defines the list windows that hang off a partner: contacts, FTP accounts, codes, delegates and
 * work points. Each is described by a CodeListSpec (query, columns, key, pickers, closing check)
 * handed to a common list window, and extra behaviour is added through dataset events. Two bases
 * differ in how the partner reaches the query: one binds :partener as soon as it is given a
 * partner, the other keeps it in m_partener and binds :ppartener at reopen. A spec's query must
 * therefore use the parameter name of its base. Passwords are set by separate statements on a
 * saved row, after which the list is read again.
 */
#include "masterdata/partners/PartnerListWindows.h"
#include "masterdata/partners/PartnerService.h"

#include "app/door/NotAvailable.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "app/door/keys/MasterdataKeys.h"
#include "app/families/CodeListLinks.h"
#include "app/services/SecretKey.h"
#include "core/Dialogs.h"
#include "core/NextNumber.h"
#include <QBoxLayout>
#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <algorithm>

namespace qir {

// ---------------------------------------------------------------- the two shapes

TPartnerDetailWindow::TPartnerDetailWindow(CodeListSpec spec, QWidget* parent, PartnerRead read)
    : TCodeListWindow(std::move(spec), parent), m_read(read) {
    // The partner is read from the query parameter at the moment a row is added, so a new row
    // belongs to the partner whose rows are listed. Several of these lists do not show the
    // partener column although it is part of the key, so it has to be filled here.
    ds().onNewRecord += [](Dataset& d) { d.setValue(QStringLiteral("partener"), d.param(QStringLiteral("partener"))); };
}

// The dataset is closed before the parameter changes, so rows of the former partner are not left
// under the new key. With AtShow a pending edit is dropped first and the dataset stays closed, the
// rows being read later; with AtOnce they are read here.
void TPartnerDetailWindow::openOnPartner(const Value& partener) {
    if (m_read == PartnerRead::AtShow && ds().isEditing()) ds().cancel();
    ds().close();
    ds().setParam(QStringLiteral("partener"), partener);
    if (m_read == PartnerRead::AtOnce) ds().open();
}

TPartnerPickWindow::TPartnerPickWindow(CodeListSpec spec, QWidget* parent, bool keepPendingRow)
    : TCodeListWindow(std::move(spec), parent), m_keepPendingRow(keepPendingRow) {
    // Captures the window, not the partner, because m_partener changes with every setPartner while
    // this handler is added once.
    ds().onNewRecord += [this](Dataset& d) { d.setValue(QStringLiteral("partener"), m_partener); };
}

// Only stores the partner and drops a pending edit; the rows on screen change at the next reopen.
// An empty key is stored as null, and since "partener = null" holds for no row in SQL, the
// partner's part of the list then comes up empty.
void TPartnerPickWindow::setPartner(const Value& partener) {
    if (ds().isEditing()) ds().cancel();
    m_partener = partener.isNull() || partener.asString().isEmpty() ? Value() : partener;
}

// Binds the stored partner and reads the rows. With m_keepPendingRow set and a row in edit it
// returns before touching anything, so both the rows and the bound parameter stay as they were. A
// setPartner called before it has already cancelled the edit, so the row is kept only when reopen
// comes alone.
void TPartnerPickWindow::reopen() {
    if (m_keepPendingRow && ds().isEditing()) return; // a pending row survives a refused close
    ds().close();
    ds().setParam(QStringLiteral("ppartener"), m_partener);
    ds().open();
}

// ---------------------------------------------------------------- contacts, FTP accounts, codes at the partner

static CodeListSpec contactSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerContact"), QStringLiteral("Persoane de contact"),
                   QStringLiteral("PartenerContact"), QStringLiteral("partener_contact"),
                   {QStringLiteral("partener"), QStringLiteral("scv")});
    // The parameter is :partener, the name TPartnerDetailWindow::openOnPartner sets and the
    // new-row handler reads back.
    s.sql = QStringLiteral("select * from partener_contact where partener = :partener order by scv");
    s.columns = {{QStringLiteral("scv"), QStringLiteral("Nr"), 4},
                 {QStringLiteral("persoana_contact"), QStringLiteral("PersoanaContact"), 30},
                 {QStringLiteral("telefon"), QStringLiteral("Telefon"), 15},
                 {QStringLiteral("functie"), QStringLiteral("Functie"), 15},
                 {QStringLiteral("email_adr"), QStringLiteral("Email"), 25},
                 {QStringLiteral("partener_punct_lucru"), QStringLiteral("PunctLucru"), 20},
                 {QStringLiteral("data_ins"), QStringLiteral("DataIns"), 10},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactiv = InactivFilter::OnEachShow;
    s.closing = ClosingCheck::ApasatiCommit;
    // In each pair the first name is the field of the chosen row and the second the field of the
    // contact that receives it; here both tables use the same name.
    s.pickers = {listPicker(QStringLiteral("partener_punct_lucru"), win::TfrmPartener_punct_lucru,
                            {{QStringLiteral("partener_punct_lucru"), QStringLiteral("partener_punct_lucru")}})};
    return s;
}

TfrmPartenerContact::TfrmPartenerContact(QWidget* parent) : TPartnerDetailWindow(contactSpec(), parent) {
    // Runs besides the base's handler that sets the partner; together they complete the key
    // (partener, scv). With contacts 1, 2 and 4 loaded the new one gets 5, where a count of rows
    // plus one would give 4 again and clash with the existing key.
    ds().onNewRecord += [](Dataset& d) {
        // after the largest number loaded (hidden rows included): a deletion
        // leaves a gap that a count of rows would fall back into
        d.setValue(QStringLiteral("scv"), Value(nextAfterLargest(d, QStringLiteral("scv"))));
        // The day comes from the clock of the workstation, not from the database server.
        d.setValue(QStringLiteral("data_ins"), Value(QDate::currentDate()));
    };
}

static CodeListSpec ftpSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerFtpUser"), QStringLiteral("Adrese FTP partener"),
                   QStringLiteral("PartenerFtpUser"), QStringLiteral("partener_ftp_user"),
                   {QStringLiteral("partener"), QStringLiteral("user_name")});
    // the password itself is never read: only whether there is one
    s.sql =
        QStringLiteral("select partener, user_name, case when user_pass is null then '' else '********' end as parola "
                       "from partener_ftp_user where partener = :partener order by user_name");
    // Shows the query's parola expression: empty without a password, otherwise eight asterisks
    // whatever the length of the real one.
    s.columns = {{QStringLiteral("user_name"), QStringLiteral("User"), 30},
                 {QStringLiteral("parola"), QStringLiteral("Parola"), 20, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartenerFtpUser::TfrmPartenerFtpUser(QWidget* parent) : TPartnerDetailWindow(ftpSpec(), parent) {
    // parola is computed by the query and is not a column of partener_ftp_user, so a value typed
    // there could not be saved. The mark is set again after each open.
    ds().afterOpen += [](Dataset& d) {
        if (d.hasField(QStringLiteral("parola"))) d.fieldDef(QStringLiteral("parola")).readOnly = true;
    };
    auto* parola = new QPushButton(QStringLiteral("Parola"), this);
    parola->setObjectName(QStringLiteral("btnParola"));
    // Qt makes push buttons of a dialog auto-default, so without this Enter could bring up the
    // password prompt.
    parola->setAutoDefault(false);
    connect(parola, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParola(); }); });
    // The bottom row is laid out by the base window, so it is found by asking each box layout for
    // the index of the OK button, which is -1 where it is absent. Inserting at that index puts the
    // new button just before OK: with OK at 2, Parola takes 2 and OK moves to 3.
    for (QBoxLayout* row : findChildren<QBoxLayout*>())
        if (row->indexOf(okButton()) >= 0) {
            row->insertWidget(row->indexOf(okButton()), parola);
            break;
        }
}

// Sets the password of the current account in the database, leaving the dataset's own edit and
// post out of it. The account is addressed by partner and user name as loaded, so the row must be
// saved first: a new or renamed one would not yet be known to the database under that name.
void TfrmPartenerFtpUser::schimbaParola() {
    if (ds().isEditing()) throw UserError(QStringLiteral("Salvati mai intai contul FTP, apoi schimbati parola."));
    if (!ds().isActive() || ds().isEmpty()) throw UserError(QStringLiteral("Alegeti contul FTP."));
    // Fetched before the prompts, so a failure here comes before the operator has typed a
    // password.
    const QString key = deploymentSecretKey();
    const QString titlu = QStringLiteral("Parola FTP");
    const std::optional<QString> p1 = dialogs().inputPassword(titlu, QStringLiteral("Parola noua:"));
    // Cancelling either prompt ends the change without a message and with nothing written.
    if (!p1) return;
    const std::optional<QString> p2 = dialogs().inputPassword(titlu, QStringLiteral("Confirmati parola:"));
    if (!p2) return;
    if (*p1 != *p2) {
        dialogs().message(QStringLiteral("Parolele nu coincid! Parola nu a fost schimbata."), MessageKind::Warning);
        return;
    }
    // All four values are bound as parameters, so quotes or other special characters in a password
    // cannot alter the statement.
    ds().connection()->exec(QStringLiteral("select o_partener_ftp_seteaza_parola(:p, :u, :parola, :k)"),
                            {{QStringLiteral("p"), ds().value(QStringLiteral("partener"))},
                             {QStringLiteral("u"), ds().value(QStringLiteral("user_name"))},
                             {QStringLiteral("parola"), Value(*p1)},
                             {QStringLiteral("k"), Value(key)}});
    // Reads the list again so that the parola column shows asterisks for an account that had no
    // password before.
    ds().refresh();
}

static CodeListSpec codEuSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerCodEu"), QStringLiteral("Coduri la partener"),
                   QStringLiteral("PartenerCodEu"), QStringLiteral("partener_cod_eu"),
                   {QStringLiteral("partener"), QStringLiteral("cod_la_partener_eu")});
    // Uses :ppartener, the parameter TPartnerPickWindow::reopen sets, unlike the contact and FTP
    // lists.
    s.sql = QStringLiteral("select * from partener_cod_eu where partener = :ppartener order by cod_la_partener_eu");
    s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30},
                 {QStringLiteral("cod_la_partener_eu"), QStringLiteral("CodPartener"), 20}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

// The false means a pending row is not kept: reopen closes the dataset and reads the codes again
// even while a row is in edit.
TfrmPartenerCodEu::TfrmPartenerCodEu(QWidget* parent) : TPartnerPickWindow(codEuSpec(), parent, false) {}

QIR_REGISTER_WINDOW(TfrmPartenerCodEu)
QIR_REGISTER_WINDOW(TfrmPartenerContact)
QIR_REGISTER_WINDOW(TfrmPartenerFtpUser)

// ---------------------------------------------------------------- delegates

static CodeListSpec delegatSpec() {
    CodeListSpec s(QStringLiteral("frmPartener_delegat_Partener"), QStringLiteral("Delegati partener"),
                   QStringLiteral("Partener_delegat"), QStringLiteral("partener_delegat"),
                   {QStringLiteral("partener"), QStringLiteral("nume")});
    // are_parola is true when the stored parola is not null. The list shows this flag in place of
    // the value, so it changes only when the rows are read again after schimbaParola.
    s.sql = QStringLiteral("select d.*, d.parola is not null as are_parola from partener_delegat d "
                           "where d.partener = :partener order by d.nume");
    s.columns = {{QStringLiteral("nume"), QStringLiteral("Nume"), 25},
                 {QStringLiteral("ci_serie"), QStringLiteral("CI Serie"), 3},
                 {QStringLiteral("ci_nr"), QStringLiteral("CI Nr"), 12},
                 {QStringLiteral("ci_elib"), QStringLiteral("CI Eliberat"), 15},
                 {QStringLiteral("transport_mijloc"), QStringLiteral("MijlocTransport"), 15},
                 {QStringLiteral("transport_nr"), QStringLiteral("NrTransport"), 12},
                 {QStringLiteral("are_parola"), QStringLiteral("Parola"), 0, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartener_delegat_Partener::TfrmPartener_delegat_Partener(QWidget* parent)
    : TPartnerDetailWindow(delegatSpec(), parent) {
    m_btnParola = new QPushButton(QStringLiteral("Parola"), this);
    m_btnParola->setObjectName(QStringLiteral("btnParola"));
    topBar()->addWidget(m_btnParola);
    topBar()->addStretch();
    connect(m_btnParola, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParola(); }); });
}

// Sets or clears the password of the current delegate, addressed by partner and name as loaded. A
// row still in edit is refused because its name may not be the one stored in the database yet.
void TfrmPartener_delegat_Partener::schimbaParola() {
    if (!ds().isActive() || ds().isEmpty()) throw UserError(QStringLiteral("Alegeti delegatul."));
    if (ds().isEditing()) throw UserError(closeTextOf(CloseText::ApasatiCommit));
    const auto text = dialogs().inputPassword(QStringLiteral("Parola delegat"), QStringLiteral("Dati Parola"));
    // Cancel and an empty answer differ: cancel leaves the password as it is, while an empty text
    // is sent as null and removes it, after which delegateAccepted lets the delegate through
    // without asking.
    if (!text) return;
    // the database keeps only the hash of what is written here
    PartnerService(*ds().connection())
        .setDelegatePassword(ds().value(QStringLiteral("partener")), ds().value(QStringLiteral("nume")),
                             text->isEmpty() ? Value() : Value(*text));
    // The name is kept before the refresh because reading the rows again can move the current row.
    // Within one partner nume completes the key, so locate comes back to the same delegate.
    const Value nume = ds().value(QStringLiteral("nume"));
    ds().refresh();
    ds().locate(QStringLiteral("nume"), nume);
}

// Lists who may be chosen as delegate, from three sources told apart by cine: "el" for the
// partner's delegates, "el_default" for the default delegate kept on the partner row, "eu" for the
// active drivers in emitent. Sorting by cine puts them in that order.
static CodeListSpec delegatListaSpec() {
    CodeListSpec s(QStringLiteral("frmDelegat"), QStringLiteral("Delegati"), QStringLiteral("Delegat"), QString(),
                   {QStringLiteral("cine"), QStringLiteral("nume")});
    // The selects are joined by position, and the first one names the columns, so transport_nr
    // must stay before transport_mijloc in each of them. Since "union all" keeps duplicates, a
    // person who is both a listed and the default delegate appears twice. With a null partner only
    // the "eu" rows remain.
    s.sql = QStringLiteral(
        "select * from ("
        " select 'eu'::text as cine, ci_nume::text as nume, ci_serie::text as ci_serie, ci_nr::text as ci_nr,"
        "  ci_elib::text as ci_elib, transport_nr::text as transport_nr, transport_mijloc::text as transport_mijloc"
        "  from emitent where ci_nume is not null and este_sofer and not discontinued"
        " union all"
        " select 'el', nume, ci_serie, ci_nr, ci_elib, transport_nr, transport_mijloc"
        "  from partener_delegat where partener = :ppartener"
        " union all"
        " select 'el_default', delegat_nume_default, delegat_ci_serie_default, delegat_ci_nr_default,"
        "  delegat_ci_elib_default, transport_nr_default, transport_mijloc_default"
        "  from partener where delegat_nume_default is not null and partener = :ppartener"
        ") d order by cine, nume, ci_serie, ci_nr");
    s.columns = {{QStringLiteral("cine"), QStringLiteral("Cine"), 10},
                 {QStringLiteral("nume"), QStringLiteral("Nume"), 25},
                 {QStringLiteral("ci_serie"), QStringLiteral("CI Serie"), 3},
                 {QStringLiteral("ci_nr"), QStringLiteral("CI Nr"), 12},
                 {QStringLiteral("ci_elib"), QStringLiteral("CI Eliberat"), 15},
                 {QStringLiteral("transport_nr"), QStringLiteral("NrTransport"), 12},
                 {QStringLiteral("transport_mijloc"), QStringLiteral("MijlocTransport"), 25}};
    // The rows come from three tables and the spec names no table of its own, so there is nowhere
    // to save an edit.
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmDelegat::TfrmDelegat(QWidget* parent) : TPartnerPickWindow(delegatListaSpec(), parent, false) {}

TfrmDelegat_parola::TfrmDelegat_parola(QWidget* parent) : Form(QStringLiteral("frmDelegat_parola"), parent) {
    setWindowTitle(QStringLiteral("Parola delegat"));
}

std::optional<QString> TfrmDelegat_parola::askPassword() {
    // a new masked box each time: nothing typed before is shown again
    return dialogs().inputPassword(windowTitle(), QStringLiteral("Dati Parola"));
}

// Returns true or throws; it never returns false. A missing partner or name, or a delegate without
// a password, is accepted without a prompt. A cancelled prompt ends the caller's action silently,
// and a wrong password ends it with a message, so code placed after the call runs only for an
// accepted delegate.
bool TfrmDelegat_parola::delegateAccepted(Connection& conn, const Value& partener, const Value& nume) {
    if (partener.isNull() || nume.isNull()) return true;
    PartnerService svc(conn);
    if (!svc.delegateHasPassword(partener, nume)) return true;
    const auto text = askPassword();
    if (!text) throw AbortSilently();
    // compared as typed, by the database against the stored hash
    if (!svc.delegatePasswordOk(partener, nume, *text)) throw UserError(QStringLiteral("Parola gresita !"));
    return true;
}

// Goes through the registered window's contract instead of constructing the class, so TfrmDelegat
// and other callers share the one check in TfrmDelegat_parola.
bool delegatParolaAcceptata(Connection& conn, const Value& partener, const Value& nume) {
    return contractOf<DelegatePasswordCheck>(win::TfrmDelegat_parola).delegateAccepted(conn, partener, nume);
}

bool TfrmDelegat::delegateAccepted(Connection& conn, const Value& partener, const Value& nume) {
    return delegatParolaAcceptata(conn, partener, nume);
}

QIR_REGISTER_WINDOW(TfrmPartener_delegat_Partener)
QIR_REGISTER_WINDOW(TfrmDelegat)
QIR_REGISTER_WINDOW(TfrmDelegat_parola)

// ---------------------------------------------------------------- work points

namespace {

// One "..." button: the field it belongs to, the list it opens, the caption used when that list is
// not available, and the values copied back. The last member has a default, so just the rows that
// need the narrowing state it.
struct WorkPointPick {
    const char* column;
    KeyOf<PickList> list;
    const char* caption;
    QList<PickCopy> copy; // (field of the chosen row, field of the work point)
    bool commissionAgentsOnly = false;
};

// The "..." buttons of the work-point lists: the lists belong to other
// windows, reached by their registered names (one this build lacks is said
// to be not available yet); the partner comes from the partner list (its
// card hands the chosen partner over), in the list of all partners only.
QList<CodeListPicker> workPointPickers(bool allPartners) {
    // Built once and shared by both kinds of list; the partner entry is filtered out in the loop
    // below, not here. The first entry copies four fields from one chosen locality, so that
    // locality, county name, county code and country code of an address come from the same row.
    static const QList<WorkPointPick> picks = {
        {"adr_pl_localitate",
         win::Tfrmlocalitate_judet_tara,
         "Localitate",
         {{"localitate", "adr_pl_localitate"},
          {"cod_iso_tara", "adr_pl_cod_iso_tara"},
          {"cod_judet", "adr_pl_cod_iso_judet"},
          {"judet", "adr_pl_judet"}}},
        {"localit_punct_lucru", win::TfrmLocalitate, "Localitate", {{"localit", "localit_punct_lucru"}}},
        {"comisionar", win::TfrmEmitenti, "AgentVanzari", {{"emitent", "comisionar"}}, true},
        {"gr_partener_pl", win::TfrmGr_Partener, "GrupaPartener", {{"gr_partener", "gr_partener_pl"}}},
        {"magazie_pl", win::TfrmMagazie, "Magazie", {{"magazie", "magazie_pl"}}},
        {"adr_pl_cod_iso_tara", win::TfrmIsoTara, "CodIsoTara", {{"cod_tara", "adr_pl_cod_iso_tara"}}},
        {"partener", win::TfrmPartener, "Partener", {{"partener", "partener"}}}};
    QList<CodeListPicker> pickers;
    for (const WorkPointPick& p : picks) {
        // The QLatin1String wrappers compare the text; comparing the two const char pointers
        // directly would compare addresses.
        if (!allPartners && QLatin1String(p.column) == QLatin1String("partener")) continue;
        CodeListPicker c = listPicker(QString::fromLatin1(p.column), p.list, p.copy);
        // "AgentVanzari": the sales agent from the commission agents only
        c.request = [p](TCodeListWindow&) {
            // The flag is true for comisionar alone, so the other lists are requested unfiltered.
            // The closure holds its own copy of the entry.
            return PickRequest{p.list, {.commissionAgentsOnly = p.commissionAgentsOnly}};
        };
        const QString caption = QString::fromLatin1(p.caption);
        // An empty text means the pick may go on. Availability is asked when the closure is
        // called, not when the pickers are built.
        c.refuse = [list = p.list, caption](const TCodeListWindow&) {
            return isAvailable(list) ? QString() : notAvailableText(caption);
        };
        pickers << c;
    }
    return pickers;
}

// The columns of a partner's work points; the list of all partners shows the
// partner and the goods-reception hours too.
CodeListSpec punctLucruSpec(bool allPartners) {
    // Both variants work on the same table and key and differ in window name, title, query and
    // columns.
    CodeListSpec s(allPartners ? QStringLiteral("frmPartener_punct_lucru")
                               : QStringLiteral("frmPartener_Punct_Lucru_Partener"),
                   allPartners ? QStringLiteral("Puncte de lucru") : QStringLiteral("Puncte de lucru partener"),
                   QStringLiteral("Partener_punct_lucru"), QStringLiteral("partener_punct_lucru"),
                   {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru")});
    // The variant for one partner binds :partener, as TPartnerDetailWindow expects; the other
    // takes no parameter and sorts by partner first, so each partner's work points stay together.
    s.sql = allPartners ? QStringLiteral("select * from partener_punct_lucru order by partener, partener_punct_lucru")
                        : QStringLiteral("select * from partener_punct_lucru where partener = :partener "
                                         "order by partener_punct_lucru");
    if (!allPartners) {
        // the list of one partner, as the documents and the partner card open it
        const auto c = [](const char* f, const char* cap, int w = 0) {
            return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), w};
        };
        // The partner is not among these columns: all the rows share it, and the new-row handler
        // of the base fills it in.
        s.columns = {c("partener_punct_lucru", "PartenerPunctLucru", 30),
                     c("localit_punct_lucru", "LocalitPunctLucru", 20),
                     c("strada_pl", "StradaPunctLucru", 20),
                     c("nr_strada_pl", "NrStradaPunctLucru", 6),
                     c("adresa_punct_lucru", "AdresaPunctLucru", 40),
                     c("cod_postal_adresa_pl", "CodPostalPunctLucru", 6),
                     c("cod_fiscal_partener_punct_lucru", "CUI PartenerPunctLucru", 15),
                     c("gln_pl", "GLN PunctLucru", 13),
                     c("telefon_pl", "TelefonPunctLucru", 15),
                     c("email_adr_pl", "EmailPunctLucru", 20),
                     c("magazie_pl", "MagaziePunctLucru", 5),
                     c("comisionar", "Comisionar", 20),
                     c("adr_pl_localitate", "Adr PL Localitate", 20),
                     c("adr_pl_judet", "Adr PL Judet", 15),
                     c("adr_pl_cod_iso_tara", "Adr PL CodIsoTara", 4),
                     c("adr_pl_cod_iso_judet", "Adr PL CodIsoJudet", 4),
                     c("adr_pl_strada", "Adr PL Strada", 20),
                     c("adr_pl_nr_strada", "Adr PL NrStrada", 6),
                     c("adr_pl_adresa", "Adr PL Adresa", 30),
                     c("gr_partener_pl", "GrPartenerPL", 15),
                     c("discontinued", "Inactiv")};
    }
    if (allPartners) s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30}};
    // The query selects every field, so the locality pick can still fill adr_pl_cod_iso_judet,
    // which has no column in this variant. Narrowing "select *" to the listed columns would take
    // that field away from the pick.
    if (allPartners)
        s.columns += {{QStringLiteral("partener_punct_lucru"), QStringLiteral("PunctLucru"), 30},
                      {QStringLiteral("localit_punct_lucru"), QStringLiteral("Localitate"), 20},
                      {QStringLiteral("adresa_punct_lucru"), QStringLiteral("Adresa"), 40},
                      {QStringLiteral("adr_pl_cod_iso_tara"), QStringLiteral("CodIsoTara"), 4},
                      {QStringLiteral("adr_pl_judet"), QStringLiteral("Judet"), 15},
                      {QStringLiteral("adr_pl_localitate"), QStringLiteral("LocalitateNoua"), 20},
                      {QStringLiteral("adr_pl_strada"), QStringLiteral("Strada"), 20},
                      {QStringLiteral("adr_pl_nr_strada"), QStringLiteral("Nr"), 6},
                      {QStringLiteral("cod_postal_adresa_pl"), QStringLiteral("CodPostal"), 6},
                      {QStringLiteral("telefon_pl"), QStringLiteral("Telefon"), 15},
                      {QStringLiteral("email_adr_pl"), QStringLiteral("Email"), 20},
                      {QStringLiteral("gln_pl"), QStringLiteral("GLN"), 13},
                      {QStringLiteral("magazie_pl"), QStringLiteral("Magazie"), 5},
                      {QStringLiteral("comisionar"), QStringLiteral("AgentVanzari"), 20},
                      {QStringLiteral("gr_partener_pl"), QStringLiteral("GrupaPartener"), 15},
                      {QStringLiteral("orar_receptie_marfa"), QStringLiteral("OrarReceptie"), 15},
                      {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::ApasatiCommit;
    s.exportOpen = true;
    s.helpLabel = false;
    // Only the list of all partners gets a button on partener, since there a new row has no
    // partner until the operator gives one.
    s.pickers = workPointPickers(allPartners);
    return s;
}

// The work points of a document's partner, every column of the table but the
// goods-reception hours.
CodeListSpec documentWorkPointSpec() {
    // Same table and key as punctLucruSpec, but made for a TPartnerPickWindow, hence the
    // :ppartener in its query.
    CodeListSpec s(QStringLiteral("frmPartenerPunctLucru"), QStringLiteral("Puncte de lucru partener"),
                   QStringLiteral("PartenerPunctLucru"), QStringLiteral("partener_punct_lucru"),
                   {QStringLiteral("partener"), QStringLiteral("partener_punct_lucru")});
    s.sql =
        QStringLiteral("select * from partener_punct_lucru where partener = :ppartener order by partener_punct_lucru");
    const auto c = [](const char* f, const char* cap, int w = 0) {
        return CodeListColumn{QString::fromLatin1(f), QString::fromLatin1(cap), w};
    };
    // The partner is shown here, filled in new rows from the window's stored partner.
    s.columns = {c("partener", "Partener", 30),
                 c("partener_punct_lucru", "PunctLucru", 30),
                 c("localit_punct_lucru", "Localitate", 20),
                 c("cod_fiscal_partener_punct_lucru", "CodFiscal", 15),
                 c("adresa_punct_lucru", "Adresa", 40),
                 c("strada_pl", "Strada", 20),
                 c("nr_strada_pl", "NrStrada", 6),
                 c("bloc_pl", "Bloc", 6),
                 c("scara_pl", "Scara", 5),
                 c("etaj_pl", "Etaj", 5),
                 c("apt_pl", "Apt", 5),
                 c("sector_pl", "Sector", 2),
                 c("cod_postal_adresa_pl", "CodPostal", 6),
                 c("telefon_pl", "Telefon", 15),
                 c("email_adr_pl", "Email", 20),
                 c("gln_pl", "GLN", 13),
                 c("data_export", "DataExport", 10),
                 c("data_import", "DataImport", 10),
                 c("magazie_pl", "Magazie", 5),
                 c("discontinued", "Inactiv"),
                 c("comisionar", "AgentVanzari", 20),
                 c("adr_pl_cod_iso_tara", "CodIsoTara", 4),
                 c("adr_pl_cod_iso_judet", "CodIsoJudet", 4),
                 c("adr_pl_judet", "Judet", 15),
                 c("adr_pl_localitate", "LocalitateNoua", 20),
                 c("adr_pl_strada", "StradaNoua", 20),
                 c("adr_pl_nr_strada", "Nr", 6),
                 c("adr_pl_adresa", "AdresaNoua", 30),
                 c("gr_partener_pl", "GrupaPartener", 15)};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.closing = ClosingCheck::TastatiCommit;
    s.helpLabel = false;
    // "AgentVanzari" narrows the person list to the commission agents
    s.pickers = workPointPickers(false);
    return s;
}

} // namespace

// AtShow makes openOnPartner drop a pending edit and set the key without reading, so handing over
// a partner costs no query by itself.
TfrmPartener_Punct_Lucru_Partener::TfrmPartener_Punct_Lucru_Partener(QWidget* parent)
    : TPartnerDetailWindow(punctLucruSpec(false), parent, PartnerRead::AtShow) {
    // Reading again after each save puts a new or renamed work point in its place in the query's
    // order.
    ds().afterPost += [](Dataset& d) { d.refresh(); };
}

// Derives from the plain list window, because no partner is handed to it: its query has no
// parameter, and the operator fills the partner as an ordinary column.
TfrmPartener_punct_lucru::TfrmPartener_punct_lucru(QWidget* parent) : TCodeListWindow(punctLucruSpec(true), parent) {}

// When another window opens this list to pick from, the partner arrives in the parameters and
// takes the same path as a direct openOnPartner.
void TfrmPartener_Punct_Lucru_Partener::applyPickParams(const PickParams& params) { openOnPartner(params.partener); }

// The true keeps a row in edit across a reopen, where the code and delegate lists pass false and
// read again.
TfrmPartenerPunctLucru::TfrmPartenerPunctLucru(QWidget* parent)
    : TPartnerPickWindow(documentWorkPointSpec(), parent, true) {
    ds().afterPost += [](Dataset& d) { d.refresh(); };
}

// Three close names for three uses: the first lists one partner's work points, the second those of
// a document's partner, the third those of all partners. The contact list's picker opens the
// third, so the keys must not be swapped.
QIR_REGISTER_WINDOW(TfrmPartener_Punct_Lucru_Partener)
QIR_REGISTER_WINDOW(TfrmPartenerPunctLucru)
QIR_REGISTER_WINDOW(TfrmPartener_punct_lucru)

} // namespace qir
