/*
 * Describes the `tip_mag` list to the shared code-list window; table, key and columns are given,
 * and the other settings keep the defaults of the spec.
 */
#include "masterdata/company/FrmTip_mag.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmTip_mag"), QStringLiteral("Tip magazie"), QStringLiteral("Tip_mag"),
                   QStringLiteral("tip_mag"), {QStringLiteral("tip_mag")});
    s.columns = {{QStringLiteral("tip_mag"), QStringLiteral("TipMagazie"), 15},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmTip_mag::TfrmTip_mag(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_mag)

} // namespace qir
