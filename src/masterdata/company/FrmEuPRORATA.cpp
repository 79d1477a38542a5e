/*
 * Describes the `eu_prorata` list as a CodeListSpec for TCodeListWindow, which does the rest.
 */
#include "masterdata/company/FrmEuPRORATA.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specEuPRORATA() {
    CodeListSpec s(QStringLiteral("frmEuPRORATA"), QStringLiteral("PRORATA"), QStringLiteral("EuPRORATA"),
                   QStringLiteral("eu_prorata"), {QStringLiteral("data_prorata")});
    // The descending order puts the latest `data_prorata` in the first row: of 2020-01-01 and
    // 2021-01-01, the second is on top.
    s.sql = QStringLiteral("select * from eu_prorata order by data_prorata desc");
    s.columns = {{QStringLiteral("data_prorata"), QStringLiteral("DataProrata")},
                 {QStringLiteral("prorata"), QStringLiteral("Prorata")}};
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmEuPRORATA::TfrmEuPRORATA(QWidget* parent) : TCodeListWindow(specEuPRORATA(), parent) {}

QIR_REGISTER_WINDOW(TfrmEuPRORATA)

} // namespace qir
