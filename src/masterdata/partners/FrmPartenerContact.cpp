/*
 * Builds three lists that belong to one partner: contacts, FTP accounts and the codes a partner
 * uses. Each constructor passes a spec to its base class, and the statement is bound to the
 * partner by a parameter. Contacts add a line number and a date to each new row. FTP accounts are
 * the special case: the dataset reads only a mask in place of the password, so `schimbaParola`
 * writes the real one through a database function and then reloads the rows.
 */
#include "masterdata/partners/FrmPartenerContact.h"
#include "core/NextNumber.h"

#include "app/families/CodeListLinks.h"
#include "app/services/SecretKey.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include <QBoxLayout>
#include <QDate>
#include <QPushButton>
#include <algorithm>

namespace qir {

// The key is partner plus `scv`, and the rows are ordered by `scv`, so contacts appear in the
// order of their numbers.
static CodeListSpec contactSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerContact"), QStringLiteral("Persoane de contact"),
                   QStringLiteral("PartenerContact"), QStringLiteral("partener_contact"),
                   {QStringLiteral("partener"), QStringLiteral("scv")});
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
    // The work point is chosen from its own list, and only its name is copied into the contact's
    // row.
    s.pickers = {listPicker(QStringLiteral("partener_punct_lucru"), win::TfrmPartener_punct_lucru,
                            {{QStringLiteral("partener_punct_lucru"), QStringLiteral("partener_punct_lucru")}})};
    return s;
}

TfrmPartenerContact::TfrmPartenerContact(QWidget* parent) : TPartnerDetailWindow(contactSpec(), parent) {
    // With 1, 2 and 4 left after a deletion, the new contact gets 5. A count plus one would give 4
    // again and clash on the key.
    ds().onNewRecord += [](Dataset& d) {
        // after the largest number loaded (hidden rows included): a deletion
        // leaves a gap that a count of rows would fall back into
        d.setValue(QStringLiteral("scv"), Value(nextAfterLargest(d, QStringLiteral("scv"))));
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
    // `parola` is computed by the statement, so the grid column is read-only and shows either
    // nothing or eight asterisks, whatever the password's length.
    s.columns = {{QStringLiteral("user_name"), QStringLiteral("User"), 30},
                 {QStringLiteral("parola"), QStringLiteral("Parola"), 20, true}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartenerFtpUser::TfrmPartenerFtpUser(QWidget* parent) : TPartnerDetailWindow(ftpSpec(), parent) {
    // The field is locked as well as the grid column, so code that sets values through the dataset
    // meets the same rule. It is done at each open, when the fields of the result are known.
    ds().afterOpen += [](Dataset& d) {
        if (d.hasField(QStringLiteral("parola"))) d.fieldDef(QStringLiteral("parola")).readOnly = true;
    };
    auto* parola = new QPushButton(QStringLiteral("Parola"), this);
    parola->setObjectName(QStringLiteral("btnParola"));
    // In a dialog, Enter can press an auto-default button; with this off, Enter does not start a
    // password change.
    parola->setAutoDefault(false);
    connect(parola, &QPushButton::clicked, this, [this] { runGuarded([this] { schimbaParola(); }); });
    // The row that holds "Ok" is found by search, since the base class built it. `indexOf` answers
    // -1 for a layout without the button; inserting at its index puts "Parola" just before "Ok".
    for (QBoxLayout* row : findChildren<QBoxLayout*>())
        if (row->indexOf(okButton()) >= 0) {
            row->insertWidget(row->indexOf(okButton()), parola);
            break;
        }
}

void TfrmPartenerFtpUser::schimbaParola() {
    // The function finds the account by the name in the current row. During an edit that name may
    // differ from the saved one, or the row may not be saved at all.
    if (ds().isEditing()) throw UserError(QStringLiteral("Salvati mai intai contul FTP, apoi schimbati parola."));
    if (!ds().isActive() || ds().isEmpty()) throw UserError(QStringLiteral("Alegeti contul FTP."));
    // Read before the first question, so that a missing key stops the change before the operator
    // has typed anything.
    const QString key = deploymentSecretKey();
    const QString titlu = QStringLiteral("Parola FTP");
    const std::optional<QString> p1 = dialogs().inputPassword(titlu, QStringLiteral("Parola noua:"));
    // No value means that the operator cancelled, and nothing is written. An empty string is a
    // real answer and goes on, since it clears the password.
    if (!p1) return;
    const std::optional<QString> p2 = dialogs().inputPassword(titlu, QStringLiteral("Confirmati parola:"));
    if (!p2) return;
    if (*p1 != *p2) {
        dialogs().message(QStringLiteral("Parolele nu coincid! Parola nu a fost schimbata."), MessageKind::Warning);
        return;
    }
    // The dataset holds only the mask, so there is nothing it could post; the password goes
    // straight to the function. All four values are bound, so quotes in a name or password need no
    // escaping.
    ds().connection()->exec(QStringLiteral("select o_partener_ftp_seteaza_parola(:p, :u, :parola, :k)"),
                            {{QStringLiteral("p"), ds().value(QStringLiteral("partener"))},
                             {QStringLiteral("u"), ds().value(QStringLiteral("user_name"))},
                             {QStringLiteral("parola"), Value(*p1)},
                             {QStringLiteral("k"), Value(key)}});
    // Reloads the mask, which appears or disappears when a password is set for the first time or
    // cleared.
    ds().refresh();
}

static CodeListSpec codEuSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerCodEu"), QStringLiteral("Coduri la partener"),
                   QStringLiteral("PartenerCodEu"), QStringLiteral("partener_cod_eu"),
                   {QStringLiteral("partener"), QStringLiteral("cod_la_partener_eu")});
    // The parameter is `ppartener` here, while the two statements above use `partener`; whatever
    // fills it must use this spelling.
    s.sql = QStringLiteral("select * from partener_cod_eu where partener = :ppartener order by cod_la_partener_eu");
    s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30},
                 {QStringLiteral("cod_la_partener_eu"), QStringLiteral("CodPartener"), 20}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartenerCodEu::TfrmPartenerCodEu(QWidget* parent) : TPartnerPickWindow(codEuSpec(), parent, false) {}

QIR_REGISTER_WINDOW(TfrmPartenerCodEu)
QIR_REGISTER_WINDOW(TfrmPartenerContact)
QIR_REGISTER_WINDOW(TfrmPartenerFtpUser)

} // namespace qir
