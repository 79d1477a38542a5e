/*
 * Sets up the tip_jurnal_c list as a key column and an inactive mark, passes that description to
 * TCodeListWindow and registers the window, leaving the query and closing check unset here.
 */
#include "masterdata/accounts/FrmTip_Jurnal_C.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Jurnal_C"), QStringLiteral("Tip jurnal"), QStringLiteral("Tip_Jurnal_C"),
                   QStringLiteral("tip_jurnal_c"), {QStringLiteral("tip_jurnal_c")});
    s.columns = {{QStringLiteral("tip_jurnal_c"), QStringLiteral("TipJurnalC"), 33},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_Jurnal_C::TfrmTip_Jurnal_C(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Jurnal_C)

} // namespace qir
