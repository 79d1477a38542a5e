/*
 * Sets up the tip_cont_banca list as a key column and an inactive mark, asks for no closing check,
 * and hands the description to TCodeListWindow through the constructor before the window class is
 * registered.
 */
#include "masterdata/accounts/FrmTip_cont_banca.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmTip_cont_banca"), QStringLiteral("Tip cont banca"),
                   QStringLiteral("Tip_cont_banca"), QStringLiteral("tip_cont_banca"),
                   {QStringLiteral("tip_cont_banca")});
    s.columns = {{QStringLiteral("tip_cont_banca"), QStringLiteral("TipContBanca"), 10},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.closing = ClosingCheck::None;
    return s;
}

TfrmTip_cont_banca::TfrmTip_cont_banca(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_cont_banca)

} // namespace qir
