/*
 * Edits the job functions and fills three of their columns from other lists. The spec ties this
 * list to TfrmCor for the occupation name and code, and to TfrmFunctie_sup for the superior
 * function.
 */
#include "masterdata/codelists/FrmFunctie.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/codelists/FrmCor.h"
#include "masterdata/codelists/FrmFunctie_sup.h"

namespace qir {

static CodeListSpec functieSpec() {
    CodeListSpec s(QStringLiteral("frmFunctie"), QStringLiteral("Functii"), QStringLiteral("Functie"),
                   QStringLiteral("functie"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 30},
                 {QStringLiteral("den_functie_cor"), QStringLiteral("Denumire functie COR"), 60},
                 {QStringLiteral("cod_cor"), QStringLiteral("Cod COR"), 6},
                 {QStringLiteral("scv"), QStringLiteral("Ordine")},
                 {QStringLiteral("functie_sup"), QStringLiteral("Functie superioara"), 30},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    const auto cor = win::TfrmCor;
    // In each pair the first name is the column of the list picked from, the second the column
    // filled here. The name and the code of the occupation have separate pickers with one pair
    // each, so picking "den_ocupatie" fills `den_functie_cor` and leaves `cod_cor` as it was.
    s.pickers = {
        listPicker(QStringLiteral("den_functie_cor"), cor,
                   {{QStringLiteral("den_ocupatie"), QStringLiteral("den_functie_cor")}}),
        listPicker(QStringLiteral("cod_cor"), cor, {{QStringLiteral("cod_cor"), QStringLiteral("cod_cor")}}),
        listPicker(QStringLiteral("functie_sup"), win::TfrmFunctie_sup,
                   {{QStringLiteral("functie"), QStringLiteral("functie_sup")}}),
    };
    return s;
}

TfrmFunctie::TfrmFunctie(QWidget* parent) : TCodeListWindow(functieSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmFunctie)

} // namespace qir
