/*
 * Configures the editable list of post-calculation groups, in which a row can name another group
 * as its superior. The superior is chosen from a separate pick list and copied into the row being
 * edited. Searching works on either the group or its superior, and the search box takes the focus
 * when the window is shown.
 */
#include "masterdata/accounts/FrmGr_Chelt_Ven_Postc.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/accounts/FrmGr_Chelt_Ven_Postc_Sup.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmGr_Chelt_Ven_Postc"), QStringLiteral("Grupe cheltuieli/venituri postcalcul"),
                   QStringLiteral("Gr_Chelt_Ven_Postc"), QStringLiteral("gr_chelt_ven_postc"),
                   {QStringLiteral("gr_chelt_ven_postc")});
    s.columns = {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("GrupaCheltVenpPostc"), 25},
                 {QStringLiteral("gr_chelt_ven_postc_sup"), QStringLiteral("GrupaCheltVenpPostcSup"), 25},
                 {QStringLiteral("da_nu_chelt_postc"), QStringLiteral("CheltPostc")},
                 {QStringLiteral("activitate"), QStringLiteral("Activitate"), 30},
                 {QStringLiteral("proc_deductibilitate"), QStringLiteral("%Ded")},
                 {QStringLiteral("detalii_gr_chelt_ven_postc"), QStringLiteral("detalii_gr_chelt_ven_postc"), 40},
                 {QStringLiteral("ordonare"), QStringLiteral("Ordonare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    s.search = SearchBoxKind::DropDown;
    s.searchItems = {QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("gr_chelt_ven_postc_sup")};
    s.focus = ShowFocus::SearchBox;
    // The first name of the pair is the field read from the pick list, the second the field
    // written here. Choosing the group "A" therefore puts "A" into `gr_chelt_ven_postc_sup` and
    // leaves the row's own `gr_chelt_ven_postc` unchanged.
    s.pickers = {listPicker(QStringLiteral("gr_chelt_ven_postc_sup"), win::TfrmGr_Chelt_Ven_Postc_Sup,
                            {{QStringLiteral("gr_chelt_ven_postc"), QStringLiteral("gr_chelt_ven_postc_sup")}})};
    return s;
}

TfrmGr_Chelt_Ven_Postc::TfrmGr_Chelt_Ven_Postc(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGr_Chelt_Ven_Postc)

} // namespace qir
