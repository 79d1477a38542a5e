/*
 * Keeps a partner's delegates and their passwords, offers a combined list of delegates to
 * documents, and checks a delegate's password before a document may use the name. Passwords are
 * set and compared through PartnerService; the windows only ask for the text and pass it on. The
 * free function, the delegate list and the password window all end in one check,
 * TfrmDelegat_parola::delegateAccepted, which answers true or throws.
 */
#include "masterdata/partners/FrmPartener_delegat.h"
#include "masterdata/partners/PartnerService.h"

#include "app/door/WindowRegistry.h"
#include "app/door/keys/MasterdataKeys.h"
#include "core/Dialogs.h"
#include <QHBoxLayout>
#include <QPushButton>

namespace qir {

static CodeListSpec delegatSpec() {
    CodeListSpec s(QStringLiteral("frmPartener_delegat_Partener"), QStringLiteral("Delegati partener"),
                   QStringLiteral("Partener_delegat"), QStringLiteral("partener_delegat"),
                   {QStringLiteral("partener"), QStringLiteral("nume")});
    // are_parola is computed for the grid: a delegate whose parola is null gives false, any stored
    // value gives true.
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
    // schimbaParola refuses by throwing, so the click goes through runGuarded.
    connect(m_btnParola, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParola(); }); });
}

void TfrmPartener_delegat_Partener::schimbaParola() {
    if (!ds().isActive() || ds().isEmpty()) throw UserError(QStringLiteral("Alegeti delegatul."));
    // The password is written straight to the database for the partner and name of the current
    // row. While the row is being edited, that name may not exist there yet.
    if (ds().isEditing()) throw UserError(closeTextOf(CloseText::ApasatiCommit));
    const auto text = dialogs().inputPassword(QStringLiteral("Parola delegat"), QStringLiteral("Dati Parola"));
    // Cancel leaves the password as it was; Ok on an empty box goes on and writes a null, which
    // clears it.
    if (!text) return;
    // the database keeps only the hash of what is written here
    PartnerService(*ds().connection())
        .setDelegatePassword(ds().value(QStringLiteral("partener")), ds().value(QStringLiteral("nume")),
                             text->isEmpty() ? Value() : Value(*text));
    // The name is remembered before the refresh, which brings are_parola up to date but may move
    // the current row; locate then returns to the same delegate.
    const Value nume = ds().value(QStringLiteral("nume"));
    ds().refresh();
    ds().locate(QStringLiteral("nume"), nume);
}

static CodeListSpec delegatListaSpec() {
    CodeListSpec s(QStringLiteral("frmDelegat"), QStringLiteral("Delegati"), QStringLiteral("Delegat"), QString(),
                   {QStringLiteral("cine"), QStringLiteral("nume")});
    // UNION ALL matches columns by position and takes their names from the first select, so the
    // three selects must keep the same order, with transport_nr before transport_mijloc. A null
    // partner makes both partener comparisons fail, leaving the own drivers. Rows sort as el,
    // el_default, eu, so the partner's delegates come first. Duplicates stay: a default delegate
    // who is also in partener_delegat appears twice, under different cine values.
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
    // A row may come from any of three tables, so the list is for choosing, not editing.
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

// Returns true or throws, never false, so a caller must let the exception stop its work. The
// operator is asked only when the database holds a password for this partner and name.
bool TfrmDelegat_parola::delegateAccepted(Connection& conn, const Value& partener, const Value& nume) {
    if (partener.isNull() || nume.isNull()) return true;
    PartnerService svc(conn);
    if (!svc.delegateHasPassword(partener, nume)) return true;
    const auto text = askPassword();
    // Cancel stops without a message. An empty text is still an answer and goes on to the
    // comparison.
    if (!text) throw AbortSilently();
    // compared as typed, by the database against the stored hash
    if (!svc.delegatePasswordOk(partener, nume, *text)) throw UserError(QStringLiteral("Parola gresita !"));
    return true;
}

bool delegatParolaAcceptata(Connection& conn, const Value& partener, const Value& nume) {
    // The check is reached through the registered window key, so it depends on TfrmDelegat_parola
    // being registered below.
    return contractOf<DelegatePasswordCheck>(win::TfrmDelegat_parola).delegateAccepted(conn, partener, nume);
}

bool TfrmDelegat::delegateAccepted(Connection& conn, const Value& partener, const Value& nume) {
    return delegatParolaAcceptata(conn, partener, nume);
}

QIR_REGISTER_WINDOW(TfrmPartener_delegat_Partener)
QIR_REGISTER_WINDOW(TfrmDelegat)
QIR_REGISTER_WINDOW(TfrmDelegat_parola)

} // namespace qir
