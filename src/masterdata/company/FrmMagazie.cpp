/*
 * Describes the `magazie` list as a CodeListSpec for TCodeListWindow and links six of its fields
 * to pick lists in other windows. The class itself only passes the description on. Columns and
 * pick lists refer to table fields by text, which the compiler cannot check, so a renamed field
 * has to be changed in both places.
 */
#include "masterdata/company/FrmMagazie.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/company/FrmEmitenti.h"
#include "masterdata/company/FrmEu_punct_lucru.h"
#include "masterdata/accounts/AccountCodeLists.h"
#include "masterdata/company/FrmTip_mag.h"

namespace qir {

// Several files define a function with this name; `static` keeps each one local to its file, so
// they do not clash when linked.
static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmMagazie"), QStringLiteral("Magazii"), QStringLiteral("Magazie"),
                   QStringLiteral("magazie"), {QStringLiteral("magazie")});
    s.columns = {{QStringLiteral("magazie"), QStringLiteral("Magazie"), 5},
                 {QStringLiteral("den_magazie"), QStringLiteral("DenumireMagazie"), 30},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 25},
                 {QStringLiteral("gestionar"), QStringLiteral("Gestionar"), 25},
                 {QStringLiteral("localit"), QStringLiteral("Localitate"), 20},
                 {QStringLiteral("adresa"), QStringLiteral("Adresa"), 30},
                 {QStringLiteral("tip_mag"), QStringLiteral("TipMagazie"), 15},
                 {QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("data_blocare"), QStringLiteral("DataBlocare")},
                 {QStringLiteral("operator_blocare"), QStringLiteral("OperatorBlocare"), 20},
                 {QStringLiteral("data_actiune"), QStringLiteral("DataActiune")},
                 {QStringLiteral("aq"), QStringLiteral("AQ")},
                 {QStringLiteral("da_nu_pos"), QStringLiteral("POS")},
                 {QStringLiteral("da_nu_modif_pret_pos"), QStringLiteral("ModifPretPOS")},
                 {QStringLiteral("da_nu_cod_bare"), QStringLiteral("CodBare")},
                 {QStringLiteral("magazie_sup"), QStringLiteral("MagazieSup"), 5},
                 {QStringLiteral("data_licitatie"), QStringLiteral("DataLicitatie")},
                 {QStringLiteral("da_nu_magazie_rezervare"), QStringLiteral("MagazieRezervare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.filterRow = true;
    // In each pair the field of the pick list comes first and the field of `magazie` second. The
    // names differ for TfrmEmitenti, which serves two fields: its `emitent` goes into `gestionar`
    // or into `operator_blocare`, depending on the field clicked, and the other one is left alone.
    s.pickers = {
        listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                   {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}}),
        listPicker(QStringLiteral("gestionar"), win::TfrmEmitenti,
                   {{QStringLiteral("emitent"), QStringLiteral("gestionar")}}),
        listPicker(QStringLiteral("localit"), win::TfrmLocalitate,
                   {{QStringLiteral("localit"), QStringLiteral("localit")}}),
        listPicker(QStringLiteral("tip_mag"), win::TfrmTip_mag,
                   {{QStringLiteral("tip_mag"), QStringLiteral("tip_mag")}}),
        listPicker(QStringLiteral("jurnal"), win::TfrmJurnal, {{QStringLiteral("jurnal"), QStringLiteral("jurnal")}}),
        listPicker(QStringLiteral("operator_blocare"), win::TfrmEmitenti,
                   {{QStringLiteral("emitent"), QStringLiteral("operator_blocare")}})};
    return s;
}

// The specification is built before the base class is constructed, so windowSpec() is a free
// function that needs nothing from the window.
TfrmMagazie::TfrmMagazie(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmMagazie)

} // namespace qir
