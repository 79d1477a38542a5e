/*
 * Describes the deb_cred list as a CodeListSpec and leaves the running of it to the code-list base
 * window. The spec is built once per window, when the constructor passes it to the base, so this
 * class keeps no state of its own. The pickers copy values from other lists into the row being
 * edited, while the foreign key texts at the end give a readable message when the database refuses
 * a change.
 */
#include "masterdata/partners/FrmDeb_Cred.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"
#include "masterdata/codelists/ListPickers.h"

namespace qir {

namespace {

CodeListSpec debCredSpec() {
    CodeListSpec s(QStringLiteral("frmDeb_Cred"), QStringLiteral("Debitori/Creditori"), QStringLiteral("Deb_cred"),
                   QStringLiteral("deb_cred"),
                   {QStringLiteral("partener"), QStringLiteral("conts"), QStringLiteral("conta")});
    // The left join keeps a deb_cred row even when no partner matches it; cod_cci is then null.
    // That field is read from partener and is not part of the deb_cred row itself.
    s.sql = QStringLiteral("select d.*, p.cod_cci from deb_cred d left join partener p on p.partener = d.partener "
                           "order by d.partener");
    s.columns = {{QStringLiteral("partener"), QStringLiteral("Partener"), 30},
                 {QStringLiteral("cod_cci"), QStringLiteral("CodCCI"), 14, true},
                 {QStringLiteral("conts"), QStringLiteral("Conts"), 7},
                 {QStringLiteral("conta"), QStringLiteral("Conta"), 14},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 8},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 14},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    // In a picker each pair names the field of the chosen row first, then the field of this row
    // that receives it. The account picker fills conts and conta from one choice, so the two stay
    // a matching pair.
    s.pickers = {
        partnerPicker(QStringLiteral("partener"), QStringLiteral("partener"), QStringLiteral("deb_cred")),
        listPicker(
            QStringLiteral("conts"), win::TfrmConta,
            {{QStringLiteral("conts"), QStringLiteral("conts")}, {QStringLiteral("conta"), QStringLiteral("conta")}}),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}})};
    s.search = SearchBoxKind::DropDown;
    // The joined cod_cci and the jurnal column are shown in the list but are not offered as search
    // fields.
    s.searchItems = {QStringLiteral("partener"), QStringLiteral("conts"), QStringLiteral("conta"),
                     QStringLiteral("eu_punct_lucru")};
    s.focus = ShowFocus::SearchBox;
    s.closing = ClosingCheck::ApasatiCommit;
    return s;
}

} // namespace

TfrmDeb_Cred::TfrmDeb_Cred(QWidget* parent) : TCodeListWindow(debCredSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmDeb_Cred)

// a row for a partner that is not in the partner list, or a partner deleted
// while it is a debtor or creditor
[[maybe_unused]] const bool kDebCredTexts = [] {
    DbErrorTexts& t = DbErrorTexts::instance();
    // PostgreSQL reports the same constraint name for both directions of a foreign key failure, so
    // the side has to choose the text. Saving a row for partner X that partener lacks gives the
    // text registered here; deleting X while deb_cred still names it gives the next one.
    t.registerConstraint(QStringLiteral("deb_cred_partener_fkey"),
                         QStringLiteral("Partenerul nu exista in lista de parteneri (Partener)!"),
                         DbErrorTexts::Side::Referencing);
    t.registerConstraint(QStringLiteral("deb_cred_partener_fkey"),
                         QStringLiteral("Partenerul este in lista de debitori/creditori si nu poate fi sters!"),
                         DbErrorTexts::Side::Referenced);
    return true;
}();

} // namespace qir
