/*
 * Sets up a read-only list of `reges_tip_societate` rows for the shared code-list window, which
 * receives the whole description as one value when it is constructed.
 */
#include "masterdata/company/FrmRegesTipSocietate.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specRegesTipSocietate() {
    CodeListSpec s(QStringLiteral("frmRegesTipSocietate"), QStringLiteral("Tip societate REGES"),
                   QStringLiteral("RegesTipSocietate"), QStringLiteral("reges_tip_societate"),
                   {QStringLiteral("reges_cod_tip_societate")});
    s.sql = QStringLiteral("select * from reges_tip_societate");
    // `reges_cod_tip_societate` is the key as well as the first column; `cod_tip_societate` is a
    // separate field, so the two codes must not be swapped.
    s.columns = {{QStringLiteral("reges_cod_tip_societate"), QStringLiteral("RegesCodTipSocietate"), 30},
                 {QStringLiteral("reges_tip_societate"), QStringLiteral("RegesTipSocietate")},
                 {QStringLiteral("cod_tip_societate"), QStringLiteral("CodTipSocietate"), 1}};
    s.readOnly = true;
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmRegesTipSocietate::TfrmRegesTipSocietate(QWidget* parent) : TCodeListWindow(specRegesTipSocietate(), parent) {}

QIR_REGISTER_WINDOW(TfrmRegesTipSocietate)

} // namespace qir
