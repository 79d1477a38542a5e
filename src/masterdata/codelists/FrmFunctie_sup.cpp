/*
 * Offers the rows of `functie` a second time, under a window name of its own, so that TfrmFunctie
 * can pick a superior from the same table it edits. The superior function itself is not among the
 * columns here.
 */
#include "masterdata/codelists/FrmFunctie_sup.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/codelists/FrmCor.h"

namespace qir {

static CodeListSpec functieSupSpec() {
    CodeListSpec s(QStringLiteral("frmFunctie_sup"), QStringLiteral("Functie superioara"),
                   QStringLiteral("Functie_sup"), QStringLiteral("functie"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 30},
                 {QStringLiteral("den_functie_cor"), QStringLiteral("Denumire functie COR"), 60},
                 {QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("scv"), QStringLiteral("Ordine")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // Only the occupation name has a picker in this list; it copies `den_ocupatie` into
    // `den_functie_cor`, and `cod_cor` has to be typed.
    s.pickers = {listPicker(QStringLiteral("den_functie_cor"), win::TfrmCor,
                            {{QStringLiteral("den_ocupatie"), QStringLiteral("den_functie_cor")}})};
    return s;
}

TfrmFunctie_sup::TfrmFunctie_sup(QWidget* parent) : TCodeListWindow(functieSupSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmFunctie_sup)

} // namespace qir
