/*
 * Describes the list of VAT rates, each with its group, its dates of application and an inactive
 * flag, and registers the window; the base class does the rest from the spec.
 */
#include "masterdata/codelists/FrmTVA.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec tvaSpec() {
    CodeListSpec s(QStringLiteral("frmTVA"), QStringLiteral("TVA"), QStringLiteral("TVA"), QStringLiteral("tva"),
                   {QStringLiteral("proc_tva")});
    s.columns = {{QStringLiteral("proc_tva"), QStringLiteral("Proc TVA")},
                 {QStringLiteral("gr_tva"), QStringLiteral("Grupa TVA")},
                 {QStringLiteral("data_aplicare"), QStringLiteral("Data aplicare")},
                 {QStringLiteral("data_sf_aplicare"), QStringLiteral("Data sf aplicare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // A new rate starts with the flag at false instead of unset.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    return s;
}

TfrmTVA::TfrmTVA(QWidget* parent) : TCodeListWindow(tvaSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmTVA)

} // namespace qir
