/*
 * Describes a code list of guarantee kinds and registers its window; the text is the key, with no
 * separate code beside it, and a new row starts with `discontinued` set to false.
 */
#include "masterdata/codelists/FrmTip_Garantie.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec tipGarantieSpec() {
    CodeListSpec s(QStringLiteral("frmTip_Garantie"), QStringLiteral("Tip garantie"), QStringLiteral("Tip_Garantie"),
                   QStringLiteral("tip_garantie"), {QStringLiteral("tip_garantie")});
    s.columns = {{QStringLiteral("tip_garantie"), QStringLiteral("Tip garantie"), 20},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}

TfrmTip_Garantie::TfrmTip_Garantie(QWidget* parent) : TCodeListWindow(tipGarantieSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Garantie)

} // namespace qir
