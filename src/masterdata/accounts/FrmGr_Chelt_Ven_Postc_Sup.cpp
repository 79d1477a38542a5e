/*
 * Configures the short list from which a group's superior is picked, leaving all behaviour to the
 * shared code-list window.
 */
#include "masterdata/accounts/FrmGr_Chelt_Ven_Postc_Sup.h"
#include "app/door/WindowRegistry.h"

namespace qir {

// Built on `gr_chelt_ven_postc`, the same name the full group list uses, so a superior is an
// ordinary group and not a record of another kind. Renaming a column there affects both specs.
static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmGr_Chelt_Ven_Postc_Sup"), QStringLiteral("Grupa superioara"),
                   QStringLiteral("Gr_Chelt_Ven_Postc_Sup"), QStringLiteral("gr_chelt_ven_postc"),
                   {QStringLiteral("gr_chelt_ven_postc")});
    s.columns = {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("GrupaCheltuiala/Venit"), 25},
                 {QStringLiteral("da_nu_chelt_postc"), QStringLiteral("DaNuCheltPostc")},
                 {QStringLiteral("gr_chelt_ven_postc_sup"), QStringLiteral("gr_chelt_ven_postc_sup"), 25},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmGr_Chelt_Ven_Postc_Sup::TfrmGr_Chelt_Ven_Postc_Sup(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGr_Chelt_Ven_Postc_Sup)

} // namespace qir
