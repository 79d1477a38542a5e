/*
 * Configures the list of accounting journals, with a code, a name and an inactive mark, and leaves
 * all behaviour to the shared code-list window.
 */
#include "masterdata/accounts/FrmJurnal.h"
#include "app/door/WindowRegistry.h"

namespace qir {

// The key is `jurnal`, the field that the cash desk list copies when a journal is picked.
static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmJurnal"), QStringLiteral("Jurnal"), QStringLiteral("Jurnal"),
                   QStringLiteral("jurnal"), {QStringLiteral("jurnal")});
    s.columns = {{QStringLiteral("jurnal"), QStringLiteral("Jurnal"), 10},
                 {QStringLiteral("den_jurnal"), QStringLiteral("Denumire Jurnal"), 50},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    return s;
}

TfrmJurnal::TfrmJurnal(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmJurnal)

} // namespace qir
