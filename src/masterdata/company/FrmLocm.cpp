/*
 * Describes the `locm` list as a CodeListSpec for TCodeListWindow; its one link to another window
 * is the pick list of the work point.
 */
#include "masterdata/company/FrmLocm.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/company/FrmEu_punct_lucru.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmLocm"), QStringLiteral("Locuri de munca"), QStringLiteral("Locm"),
                   QStringLiteral("locm"), {QStringLiteral("cod_locm")});
    s.columns = {{QStringLiteral("cod_locm"), QStringLiteral("CodLocM"), 10},
                 {QStringLiteral("den_locm"), QStringLiteral("DenLocM"), 40},
                 {QStringLiteral("eu_punct_lucru"), QStringLiteral("EuPunctLucru"), 30},
                 {QStringLiteral("da_nu_nota_co"), QStringLiteral("NotaCO")},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    // The same lower-case text as the caption of the `discontinued` column above; change the two
    // together.
    s.inactivCaption = QStringLiteral("inactiv");
    // A pick copies only the work point's key, so `cod_locm` and the other fields of the row keep
    // their values.
    s.pickers = {listPicker(QStringLiteral("eu_punct_lucru"), win::TfrmEu_punct_lucru,
                            {{QStringLiteral("eu_punct_lucru"), QStringLiteral("eu_punct_lucru")}})};
    return s;
}

TfrmLocm::TfrmLocm(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmLocm)

} // namespace qir
