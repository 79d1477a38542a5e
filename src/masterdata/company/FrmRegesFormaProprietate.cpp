/*
 * Gives the shared code-list window its description of `reges_forma_proprietate`, a list that is
 * browsed and not edited. Control runs one way: the constructor builds the spec, the base class
 * takes it over, and nothing here touches the window again.
 */
#include "masterdata/company/FrmRegesFormaProprietate.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec specRegesFormaProprietate() {
    CodeListSpec s(QStringLiteral("frmRegesFormaProprietate"), QStringLiteral("Forma proprietate REGES"),
                   QStringLiteral("RegesFormaProprietate"), QStringLiteral("reges_forma_proprietate"),
                   {QStringLiteral("reges_cod_forma_proprietate")});
    // `select *` has to yield each field named in the columns below, the key among them.
    s.sql = QStringLiteral("select * from reges_forma_proprietate");
    s.columns = {{QStringLiteral("reges_cod_forma_proprietate"), QStringLiteral("RegesCodFormaProprietate"), 8},
                 {QStringLiteral("reges_forma_proprietate"), QStringLiteral("RegesFormaProprietate")},
                 {QStringLiteral("cod_forma_proprietate"), QStringLiteral("CodFormaProprietate"), 1}};
    s.readOnly = true;
    s.translate = false;
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    return s;
}

TfrmRegesFormaProprietate::TfrmRegesFormaProprietate(QWidget* parent)
    : TCodeListWindow(specRegesFormaProprietate(), parent) {}

QIR_REGISTER_WINDOW(TfrmRegesFormaProprietate)

} // namespace qir
