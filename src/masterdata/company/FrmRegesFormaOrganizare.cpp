/*
 * Builds the description of a browse-only list over `reges_forma_organizare` and passes it to the
 * shared code-list window, which takes its title, statement, key and columns from it. The spec is
 * made afresh for each window, in the constructor's initialiser.
 */
#include "masterdata/company/FrmRegesFormaOrganizare.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specRegesFormaOrganizare() {
    CodeListSpec s(QStringLiteral("frmRegesFormaOrganizare"), QStringLiteral("Forma organizare REGES"),
                   QStringLiteral("RegesFormaOrganizare"), QStringLiteral("reges_forma_organizare"),
                   {QStringLiteral("reges_cod_forma_organizare")});
    s.sql = QStringLiteral("select * from reges_forma_organizare");
    // The key column comes first here and is named again in the constructor call above; the two
    // must agree.
    s.columns = {{QStringLiteral("reges_cod_forma_organizare"), QStringLiteral("RegesCodFormaOrganizare"), 70},
                 {QStringLiteral("reges_forma_organizare"), QStringLiteral("RegesFormaOrganizare")},
                 {QStringLiteral("reges_cod_forma_juridica"), QStringLiteral("RegesCodFormaJuridica"), 48},
                 {QStringLiteral("cod_forma_organizare"), QStringLiteral("CodFormaOrganizare"), 2}};
    s.readOnly = true;
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmRegesFormaOrganizare::TfrmRegesFormaOrganizare(QWidget* parent)
    : TCodeListWindow(specRegesFormaOrganizare(), parent) {}

QIR_REGISTER_WINDOW(TfrmRegesFormaOrganizare)

} // namespace qir
