#include "masterdata/codelists/FrmObiectUrmChelt.h"
#include "app/door/WindowRegistry.h"

namespace qir {

namespace {
QString S(const char* s) { return QString::fromLatin1(s); }

// A group or subgroup list: the key and "inactiv", re-read at every showing.
CodeListSpec grupaSpec(const char* name, const char* caption, const char* subject, const char* table) {
    CodeListSpec s(S(name), S(caption), S(subject), S(table), {S(table)});
    s.columns = {{S(table), S(table), 30}, {S("discontinued"), S("inactiv")}};
    s.inactiv = InactivFilter::OnEachShow;
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}

CodeListSpec mifixSpec() {
    CodeListSpec s(S("frmMifix"), S("Mijloace fixe"), S("MiFix"), QString(), {S("nr_inv")});
    s.sql = S("select * from mifix where data_doc_ies is null order by nr_inv");
    s.role = ConnectionRole::ConQIR;
    s.readOnly = true;
    s.inactiv = InactivFilter::None;
    s.columns = {{S("nr_inv"), S("nr_inv")},
                 {S("den_mif"), S("den_mif"), 40},
                 {S("gr_mif"), S("gr_mif")},
                 {S("stare_mif"), S("stare_mif")},
                 {S("cod_locm"), S("cod_locm")},
                 {S("respons_mif"), S("respons_mif")},
                 {S("loc_chelt_postcalc"), S("loc_chelt_postcalc")},
                 {S("gr_chelt_ven_postc"), S("gr_chelt_ven_postc")},
                 {S("com_int"), S("com_int")},
                 {S("producator"), S("producator")}};
    return s;
}
} // namespace

TfrmTip_obiect_urm_chelt_grupa::TfrmTip_obiect_urm_chelt_grupa(QWidget* parent)
    : TCodeListWindow(
          grupaSpec("frmTip_obiect_urm_chelt_grupa", "Grupe obiecte", "Tip_Obiect_grupa", "tip_obiect_urm_chelt_grupa"),
          parent) {}

TfrmTip_obiect_urm_chelt_subgrupa::TfrmTip_obiect_urm_chelt_subgrupa(QWidget* parent)
    : TCodeListWindow(grupaSpec("frmTip_obiect_urm_chelt_subgrupa", "Subgrupe obiecte", "Tip_Obiect_subgrupa",
                                "tip_obiect_urm_chelt_subgrupa"),
                      parent) {}

TfrmMifix::TfrmMifix(QWidget* parent) : TCodeListWindow(mifixSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_grupa)
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_subgrupa)
QIR_REGISTER_WINDOW(TfrmMifix)

} // namespace qir
