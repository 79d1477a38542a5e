/*
 * Builds the description of the tip_contabilitate list, gives it to TCodeListWindow through the
 * constructor and registers the window; columns, query and closing check are settled in
 * specTip_Contabilitate() before the base class is constructed.
 */
#include "masterdata/accounts/FrmTip_Contabilitate.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specTip_Contabilitate() {
    CodeListSpec s(QStringLiteral("frmTip_Contabilitate"), QStringLiteral("Tip contabilitate"),
                   QStringLiteral("Tip_Contabilitate"), QStringLiteral("tip_contabilitate"),
                   {QStringLiteral("tip_contabilitate")});
    // The query has no order by, so SQL promises no particular order of rows. It selects every
    // column, while the grid shows those listed below.
    s.sql = QStringLiteral("select * from tip_contabilitate");
    s.columns = {{QStringLiteral("tip_contabilitate"), QStringLiteral("TipContabilitate"), 50},
                 {QStringLiteral("tip_contabilitate_den"), QStringLiteral("Denumire"), 200},
                 {QStringLiteral("data_incep_utiliz"), QStringLiteral("DataIncepUtiliz")},
                 {QStringLiteral("cifra_cont_chelt"), QStringLiteral("CifraContChelt"), 1},
                 {QStringLiteral("cifra_cont_venit"), QStringLiteral("CifraContVenit"), 1},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    s.inactivCaption = QStringLiteral("inactiv");
    s.closing = ClosingCheck::TastatiCommit3;
    return s;
}

TfrmTip_Contabilitate::TfrmTip_Contabilitate(QWidget* parent) : TCodeListWindow(specTip_Contabilitate(), parent) {}

QIR_REGISTER_WINDOW(TfrmTip_Contabilitate)

} // namespace qir
