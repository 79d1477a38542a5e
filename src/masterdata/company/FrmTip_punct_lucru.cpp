/*
 * Describes the `tip_punct_lucru` list to the shared code-list window when the constructor runs.
 */
#include "masterdata/company/FrmTip_punct_lucru.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmTip_punct_lucru"), QStringLiteral("Tip punct lucru"),
                   QStringLiteral("Tip_punct_lucru"), QStringLiteral("tip_punct_lucru"),
                   {QStringLiteral("tip_punct_lucru")});
    s.columns = {{QStringLiteral("tip_punct_lucru"), QStringLiteral("TipPunctLucru"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Set openly, because without this line the choice would be left to the default of the spec.
    s.closing = ClosingCheck::None;
    return s;
}

TfrmTip_punct_lucru::TfrmTip_punct_lucru(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_punct_lucru)

} // namespace qir
