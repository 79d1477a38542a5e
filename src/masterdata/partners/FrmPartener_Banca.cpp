/*
 * Builds two bank-account lists from specs that carry the query, columns, defaults and pickers:
 * one over partener_banca, one over partener_eu_banca. The first also listens for field changes,
 * so an edited cont_banca goes through the IBAN check while its row is still being edited. Both
 * queries take the partner as a parameter, so rows already read belong to the partner that was set
 * at that time.
 */
#include "masterdata/partners/FrmPartener_Banca.h"
#include "masterdata/partners/PartnerService.h"

#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"

namespace qir {

void verificaIban(Connection& conn, const Value& iban) {
    if (iban.isNull()) return;
    if (!PartnerService(conn).ibanValid(iban))
        dialogs().message(QStringLiteral("IBAN-ul introdus este incorect!"), MessageKind::Warning);
}

static void ibanLaSchimbare(Dataset& ds) {
    ds.onFieldChange += [](Dataset& d, const QString& field) {
        // Other fields leave here, so the database is asked about an IBAN only when cont_banca
        // itself changes.
        if (field.compare(QStringLiteral("cont_banca"), Qt::CaseInsensitive) != 0) return;
        verificaIban(*d.connection(), d.value(QStringLiteral("cont_banca")));
    };
}

static CodeListSpec bancaSpec() {
    CodeListSpec s(QStringLiteral("frmPartener_Banca"), QStringLiteral("Conturi bancare partener"),
                   QStringLiteral("PartenerBanca"), QStringLiteral("partener_banca"),
                   {QStringLiteral("partener"), QStringLiteral("banca"), QStringLiteral("cont_banca")});
    // The specs here and in the sibling windows write :ppartener for TPartnerPickWindow and
    // :partener for TPartnerDetailWindow; keep the name when changing a query.
    s.sql = QStringLiteral("select * from partener_banca where partener = :ppartener order by partener");
    s.columns = {{QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 4},
                 {QStringLiteral("da_nu_implicit"), QStringLiteral("Implicit")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Explicit false values, not nulls: a new account starts active and not marked as the default
    // one.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}, {QStringLiteral("da_nu_implicit"), Value(false)}};
    s.filterRow = true;
    s.closing = ClosingCheck::Shared;
    s.pickers = {
        listPicker(QStringLiteral("banca"), win::TfrmBanca, {{QStringLiteral("banca"), QStringLiteral("banca")}}),
        listPicker(QStringLiteral("moneda"), win::TfrmMoneda, {{QStringLiteral("moneda"), QStringLiteral("moneda")}})};
    return s;
}

TfrmPartener_Banca::TfrmPartener_Banca(QWidget* parent) : TPartnerPickWindow(bancaSpec(), parent, true) {
    ibanLaSchimbare(ds());
}

void TfrmPartener_Banca::openOnPartner(const Value& partener) {
    // Setting the parameter does not replace rows already read, so the close below drops those of
    // the previous partner.
    setPartner(partener);
    ds().close(); // read for this partner when shown
}

static CodeListSpec euBancaSpec() {
    CodeListSpec s(QStringLiteral("frmPartener_Eu_Banca"), QStringLiteral("Banca mea la partener"),
                   QStringLiteral("Partener_Eu_Banca"), QStringLiteral("partener_eu_banca"),
                   {QStringLiteral("partener"), QStringLiteral("banca"), QStringLiteral("cont_banca")});
    s.sql = QStringLiteral("select * from partener_eu_banca where partener = :partener order by partener");
    s.columns = {{QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::ApasatiCommit;
    const auto euBanca = win::TfrmEu_Banca;
    // Shared by both pickers, so a choice made from either column replaces the pair, and bank and
    // account come from the same chosen row.
    const QList<PickCopy> both = {{QStringLiteral("banca"), QStringLiteral("banca")},
                                  {QStringLiteral("cont_banca"), QStringLiteral("cont_banca")}};
    s.pickers = {listPicker(QStringLiteral("banca"), euBanca, both),
                 listPicker(QStringLiteral("cont_banca"), euBanca, both)};
    return s;
}

TfrmPartener_Eu_Banca::TfrmPartener_Eu_Banca(QWidget* parent) : TPartnerDetailWindow(euBancaSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmPartener_Banca)
QIR_REGISTER_WINDOW(TfrmPartener_Eu_Banca)

} // namespace qir
