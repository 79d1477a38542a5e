/*
 * Describes the `eu_cifra_afaceri` list as a CodeListSpec and hands it to TCodeListWindow, which
 * supplies the behaviour of the window; the class adds none of its own.
 */
#include "masterdata/company/FrmEuCifraAfaceri.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specEuCifraAfaceri() {
    CodeListSpec s(QStringLiteral("frmEuCifraAfaceri"), QStringLiteral("Cifra de afaceri"),
                   QStringLiteral("EuCifraAfaceri"), QStringLiteral("eu_cifra_afaceri"),
                   {QStringLiteral("data_schimbare_plafon")});
    // The key field `data_schimbare_plafon` has to be a column too, or a new row could not be
    // given its date in the grid.
    s.columns = {{QStringLiteral("data_schimbare_plafon"), QStringLiteral("DataSchimbarePlafon")},
                 {QStringLiteral("da_nu_tva_la_incasare"), QStringLiteral("TvaLaIncasare")},
                 {QStringLiteral("cifra_afaceri"), QStringLiteral("CifraAfaceri")}};
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmEuCifraAfaceri::TfrmEuCifraAfaceri(QWidget* parent) : TCodeListWindow(specEuCifraAfaceri(), parent) {}

QIR_REGISTER_WINDOW(TfrmEuCifraAfaceri)

} // namespace qir
