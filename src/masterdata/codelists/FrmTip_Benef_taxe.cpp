/*
 * Describes a code list with two columns, the kind of beneficiary and its inactive flag, and
 * registers its window; the kind's text is itself the key, and no starting values are given for a
 * new row.
 */
#include "masterdata/codelists/FrmTip_Benef_taxe.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec tipBenefTaxeSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Benef_taxe"), QStringLiteral("Tip beneficiar taxe"),
                   QStringLiteral("Tip_Benef_taxe"), QStringLiteral("tip_benef_taxe"),
                   {QStringLiteral("tip_benef_taxe")});
    s.columns = {{QStringLiteral("tip_benef_taxe"), QStringLiteral("Tip beneficiar taxe"), 30},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_Benef_taxe::TfrmTip_Benef_taxe(QWidget* parent) : TCodeListWindow(tipBenefTaxeSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Benef_taxe)

} // namespace qir
