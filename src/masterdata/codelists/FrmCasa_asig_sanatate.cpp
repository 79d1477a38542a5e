/*
 * Edits the casa_asig_sanatate table as a two-column list of code and name; the class adds nothing
 * to the base window beyond the spec built here.
 */
#include "masterdata/codelists/FrmCasa_asig_sanatate.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specCasa_asig_sanatate() {
    // The last two arguments carry the same text: first the table, then its key column.
    CodeListSpec s(QStringLiteral("frmCasa_asig_sanatate"), QStringLiteral("Casa asigurari sanatate"),
                   QStringLiteral("Casa_asig_sanatate"), QStringLiteral("casa_asig_sanatate"),
                   {QStringLiteral("casa_asig_sanatate")});
    s.columns = {{QStringLiteral("casa_asig_sanatate"), QStringLiteral("CasaAsigSanatate"), 2},
                 {QStringLiteral("den_casa_asig_sanatate"), QStringLiteral("Denumire"), 100}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmCasa_asig_sanatate::TfrmCasa_asig_sanatate(QWidget* parent) : TCodeListWindow(specCasa_asig_sanatate(), parent) {}

QIR_REGISTER_WINDOW(TfrmCasa_asig_sanatate)

} // namespace qir
