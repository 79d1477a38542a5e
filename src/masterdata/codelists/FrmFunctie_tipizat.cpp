/*
 * Lets the operator put names to a fixed set of functions. The spec describes the list, then the
 * constructor takes away what would choose, add or remove a row.
 */
#include "masterdata/codelists/FrmFunctie_tipizat.h"
#include "app/door/WindowRegistry.h"
#include "core/grid/GridWidget.h"
#include <QPushButton>

namespace qir {

static CodeListSpec specFunctie_tipizat() {
    CodeListSpec s(QStringLiteral("frmFunctie_tipizat"), QStringLiteral("Functii in firma"),
                   QStringLiteral("Functie_tipizat"), QStringLiteral("functie_tipizat"), {QStringLiteral("functie")});
    s.columns = {{QStringLiteral("functie"), QStringLiteral("Functie"), 40, true},
                 {QStringLiteral("nume_prenume"), QStringLiteral("NumePrenume"), 60}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmFunctie_tipizat::TfrmFunctie_tipizat(QWidget* parent) : TCodeListWindow(specFunctie_tipizat(), parent) {
    // Hiding the button does not end its role as the dialog's default button, so that is cleared
    // as well.
    okButton()->hide();
    okButton()->setDefault(false);
    // Clears just the insert and delete bits from the full set of navigator buttons.
    gridWidget().setNavigatorButtons(grid::NavAll & ~(grid::NavInsert | grid::NavDelete));
}

QIR_REGISTER_WINDOW(TfrmFunctie_tipizat)

} // namespace qir
