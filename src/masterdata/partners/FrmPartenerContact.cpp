#include "masterdata/partners/FrmPartenerContact.h"

#include "app/CodeListLinks.h"
#include "app/WindowRegistry.h"
#include <QDate>
#include <algorithm>

namespace qir {

static qint64 nextScv(const Dataset& d) {
    const int col = d.fieldIndex(QStringLiteral("scv"));
    qint64 top = 0;
    for (int r = 0; col >= 0 && r < d.sourceRowCount(); ++r) {
        const Value v = d.sourceValue(r, col);
        if (!v.isNull()) top = std::max(top, qint64(v.asInt64()));
    }
    return top + 1;
}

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
    s.pickers = {listPicker(QStringLiteral("partener_punct_lucru"), QStringLiteral("TfrmPartener_punct_lucru"),
                            {{QStringLiteral("partener_punct_lucru"), QStringLiteral("partener_punct_lucru")}})};
    return s;
}

TfrmPartenerContact::TfrmPartenerContact(QWidget* parent) : TCodeListWindow(contactSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        // after the largest number loaded (hidden rows included): a deletion
        // leaves a gap that a count of rows would fall back into
        d.setValue(QStringLiteral("scv"), Value(nextScv(d)));
        d.setValue(QStringLiteral("partener"), d.param(QStringLiteral("partener")));
        d.setValue(QStringLiteral("data_ins"), Value(QDate::currentDate()));
    };
}

void TfrmPartenerContact::reopen() {
    if (ds().isEditing()) return;
    if (ds().isActive()) ds().refresh();
    else ds().open();
}

static CodeListSpec ftpSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerFtpUser"), QStringLiteral("Adrese FTP partener"),
                   QStringLiteral("PartenerFtpUser"), QStringLiteral("partener_ftp_user"),
                   {QStringLiteral("partener"), QStringLiteral("user_name")});
    s.sql = QStringLiteral("select * from partener_ftp_user where partener = :partener order by user_name");
    s.columns = {{QStringLiteral("user_name"), QStringLiteral("User"), 30},
                 {QStringLiteral("user_pass"), QStringLiteral("Parola"), 20}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartenerFtpUser::TfrmPartenerFtpUser(QWidget* parent) : TCodeListWindow(ftpSpec(), parent) {
    ds().onNewRecord += [](Dataset& d) {
        d.setValue(QStringLiteral("partener"), d.param(QStringLiteral("partener")));
    };
}

static CodeListSpec codEuSpec() {
    CodeListSpec s(QStringLiteral("frmPartenerCodEu"), QStringLiteral("Coduri la partener"),
                   QStringLiteral("PartenerCodEu"), QStringLiteral("partener_cod_eu"),
                   {QStringLiteral("partener"), QStringLiteral("cod_la_partener_eu")});
    s.sql = QStringLiteral("select * from partener_cod_eu where partener = :ppartener order by cod_la_partener_eu");
    s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30},
                 {QStringLiteral("cod_la_partener_eu"), QStringLiteral("CodPartener"), 20}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

TfrmPartenerCodEu::TfrmPartenerCodEu(QWidget* parent) : TCodeListWindow(codEuSpec(), parent) {
    ds().onNewRecord += [this](Dataset& d) {
        d.setValue(QStringLiteral("partener"), paramPartener.isEmpty() ? Value() : Value(paramPartener));
    };
}

void TfrmPartenerCodEu::reopen() {
    ds().close();
    ds().setParam(QStringLiteral("ppartener"), paramPartener.isEmpty() ? Value() : Value(paramPartener));
    ds().open();
}

bool TfrmPartenerCodEu::pickForPartner(const Value& partener) {
    paramPartener = partener.isNull() ? QString() : partener.asString();
    return pick();
}

QIR_REGISTER_WINDOW(TfrmPartenerCodEu)
QIR_REGISTER_WINDOW(TfrmPartenerContact)
QIR_REGISTER_WINDOW(TfrmPartenerFtpUser)

} // namespace qir
