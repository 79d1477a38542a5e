/*
 * Shows the occupation nomenclature by handing one CodeListSpec to TCodeListWindow. The
 * constructor adds nothing of its own, so a change of columns, key or filter belongs in corSpec.
 */
#include "masterdata/codelists/FrmCor.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec corSpec() {
    CodeListSpec s(QStringLiteral("frmCor"), QStringLiteral("COR"), QStringLiteral("Cor"), QStringLiteral("cor"),
                   {QStringLiteral("cod_cor")});
    // The key `cod_cor` comes first. TfrmFunctie copies it and `den_ocupatie` into its own rows by
    // name, so both names must stay.
    s.columns = {{QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("den_ocupatie"), QStringLiteral("Denumire ocupatie"), 50},
                 {QStringLiteral("tip_gr"), QStringLiteral("Tip gr"), 2}};
    // The nomenclature has no "Inactiv" column, and its rows are not re-read.
    s.inactiv = InactivFilter::None;
    s.refreshAfterPost = false;
    return s;
}

TfrmCor::TfrmCor(QWidget* parent) : TCodeListWindow(corSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmCor)

} // namespace qir
