/*
 * Keeps the objects that expenses are tracked by, together with the lists that classify them. An
 * object's row draws its class, group, subgroup and fixed asset from the other four windows
 * defined here, and its warehouse, place, order, partner and issuer from windows defined
 * elsewhere. Each window is a spec passed to TCodeListWindow; the two group lists share one spec
 * function because they differ only in names. The fixed assets are just a read-only source to pick
 * from.
 */
#include "masterdata/codelists/FrmObiectUrmChelt.h"
#include "app/door/WindowRegistry.h"
#include "core/Session.h"
#include "masterdata/codelists/ListPickers.h"
#include <QDateTime>

namespace qir {

namespace {
// A function and not QStringLiteral, which accepts only literals: grupaSpec passes its `const
// char*` parameters through here.
QString S(const char* s) { return QString::fromLatin1(s); }

// A group or subgroup list: the key and "inactiv", re-read at every showing.
CodeListSpec grupaSpec(const char* name, const char* caption, const char* subject, const char* table) {
    // The one `table` argument serves as table, key column, field and heading. With
    // "tip_obiect_urm_chelt_grupa" the list edits that table, whose key column has the same name,
    // so a table with a differently named key cannot use this function.
    CodeListSpec s(S(name), S(caption), S(subject), S(table), {S(table)});
    s.columns = {{S(table), S(table), 30}, {S("discontinued"), S("inactiv")}};
    s.inactiv = InactivFilter::OnEachShow;
    // A new row starts as active, with an explicit false and not a null in `discontinued`.
    s.newRow = {{S("discontinued"), Value(false)}};
    return s;
}

CodeListSpec mifixSpec() {
    CodeListSpec s(S("frmMifix"), S("Mijloace fixe"), S("MiFix"), QString(), {S("nr_inv")});
    // Takes only assets with no date in `data_doc_ies`. Once that date is filled in, the asset
    // drops out of this list and can no longer be picked for an object.
    s.sql = S("select * from mifix where data_doc_ies is null order by nr_inv");
    // The only list in this group that names its connection role; the others keep the one the spec
    // starts with.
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
CodeListSpec tipSpec() {
    CodeListSpec s(S("frmTip_obiect_urm_chelt"), S("Clase obiecte urmarire cheltuieli"), S("Tip_Obiect"),
                   S("tip_obiect_urm_chelt"), {S("tip_obiect_urm_chelt")});
    // The two `ultima_modif` columns carry an extra true that the others lack: their values come
    // from the database and not from the operator.
    s.columns = {{S("tip_obiect_urm_chelt"), S("TipObiectUrmChelt"), 25},
                 {S("den_tip_obiect_urm_chekt"), S("DenTipObiectUrmChelt"), 40},
                 {S("tarif"), S("Tarif")},
                 {S("moneda"), S("Moneda")},
                 {S("emitent_ultima_modif"), S("EmitentUltimaModif"), 20, true},
                 {S("data_ultima_modif"), S("DataUltimaModif"), 18, true},
                 {S("discontinued"), S("Inactiv")}};
    s.newRow = {{S("discontinued"), Value(false)}};
    // Fills only the currency; the `tarif` beside it is typed by hand.
    s.pickers = {listPicker(S("moneda"), win::TfrmMoneda, {{"moneda", "moneda"}})};
    return s;
}

CodeListSpec obiectSpec() {
    CodeListSpec s(S("frmObiect_urm_chelt"), S("Obiecte urmarire cheltuieli"), S("Obiect"), S("obiect_urm_chelt"),
                   {S("nr_obiect")});
    // An object has its own `tarif` next to its class, and the class picker below copies the class
    // key alone, so choosing a class does not bring its tariff along.
    s.columns = {{S("nr_obiect"), S("NrObiect"), 20},
                 {S("tip_obiect_urm_chelt"), S("Clasa"), 20},
                 {S("tarif"), S("Tarif")},
                 {S("tip_obiect_urm_chelt_grupa"), S("Grupa"), 20},
                 {S("tip_obiect_urm_chelt_subgrupa"), S("Subgrupa"), 20},
                 {S("magazie"), S("Magazie")},
                 {S("loc"), S("Loc")},
                 {S("com_int"), S("ComInt")},
                 {S("gr_chelt_ven_postc"), S("GrCheltVenPostc")},
                 {S("nr_inv"), S("NrInv")},
                 {S("den_obiect"), S("DenumireObiect"), 40},
                 {S("partener"), S("Proprietar"), 30},
                 {S("emitent"), S("Emitent"), 20},
                 {S("coordonata_left"), S("CoordonataLeft")},
                 {S("coordonata_top"), S("CoordonataTop")},
                 {S("discontinued"), S("Inactiv")}};
    // With this many columns the list gets a filter row, which the class and group lists do
    // without.
    s.filterRow = true;
    s.newRow = {{S("discontinued"), Value(false)}};
    // Each pair has the same name on both sides because the source list and this table call the
    // column alike. The class, group and subgroup pickers work independently: nothing passed to
    // them limits the subgroups to the chosen group. The partner goes through partnerPicker, which
    // needs no window name here.
    s.pickers = {
        listPicker(S("tip_obiect_urm_chelt"), win::TfrmTip_obiect_urm_chelt,
                   {{"tip_obiect_urm_chelt", "tip_obiect_urm_chelt"}}),
        listPicker(S("tip_obiect_urm_chelt_grupa"), win::TfrmTip_obiect_urm_chelt_grupa,
                   {{"tip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa"}}),
        listPicker(S("tip_obiect_urm_chelt_subgrupa"), win::TfrmTip_obiect_urm_chelt_subgrupa,
                   {{"tip_obiect_urm_chelt_subgrupa", "tip_obiect_urm_chelt_subgrupa"}}),
        listPicker(S("magazie"), win::TfrmMagazie, {{"magazie", "magazie"}}),
        listPicker(S("loc"), win::TfrmLoc, {{"loc", "loc"}}),
        listPicker(S("com_int"), win::TfrmCom_int, {{"com_int", "com_int"}}),
        listPicker(S("gr_chelt_ven_postc"), win::TfrmGr_Chelt_Ven_Postc,
                   {{"gr_chelt_ven_postc", "gr_chelt_ven_postc"}}),
        listPicker(S("nr_inv"), win::TfrmMifix, {{"nr_inv", "nr_inv"}}),
        partnerPicker(S("partener"), S("partener")),
        listPicker(S("emitent"), win::TfrmEmitent, {{"emitent", "emitent"}}),
    };
    return s;
}
} // namespace

// Who changed a class last and when is written by the database on every
// save (and read back after it).
TfrmTip_obiect_urm_chelt::TfrmTip_obiect_urm_chelt(QWidget* parent) : TCodeListWindow(tipSpec(), parent) {}

TfrmObiect_urm_chelt::TfrmObiect_urm_chelt(QWidget* parent) : TCodeListWindow(obiectSpec(), parent) {}

// The fourth argument must be the exact table name, since the key column is derived from it.
TfrmTip_obiect_urm_chelt_grupa::TfrmTip_obiect_urm_chelt_grupa(QWidget* parent)
    : TCodeListWindow(
          grupaSpec("frmTip_obiect_urm_chelt_grupa", "Grupe obiecte", "Tip_Obiect_grupa", "tip_obiect_urm_chelt_grupa"),
          parent) {}

TfrmTip_obiect_urm_chelt_subgrupa::TfrmTip_obiect_urm_chelt_subgrupa(QWidget* parent)
    : TCodeListWindow(grupaSpec("frmTip_obiect_urm_chelt_subgrupa", "Subgrupe obiecte", "Tip_Obiect_subgrupa",
                                "tip_obiect_urm_chelt_subgrupa"),
                      parent) {}

TfrmMifix::TfrmMifix(QWidget* parent) : TCodeListWindow(mifixSpec(), parent) {}

// Four of these five are reached from the pickers of obiectSpec through their `win::` names, so a
// renamed class has to be changed there too.
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt)
QIR_REGISTER_WINDOW(TfrmObiect_urm_chelt)
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_grupa)
QIR_REGISTER_WINDOW(TfrmTip_obiect_urm_chelt_subgrupa)
QIR_REGISTER_WINDOW(TfrmMifix)

} // namespace qir
