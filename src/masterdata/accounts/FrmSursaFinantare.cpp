/*
 * Describes the sursa_finantare list window in windowSpec(), whose finished description the
 * constructor passes to TCodeListWindow, and registers the class; no handler is added here, so a
 * change to this window is a change to that description.
 */
#include "masterdata/accounts/FrmSursaFinantare.h"
#include "app/families/CodeListLinks.h"
#include "app/door/WindowRegistry.h"
#include "masterdata/company/FrmEu_Banca.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmSursaFinantare"), QStringLiteral("Surse de finantare"),
                   QStringLiteral("SursaFinantare"), QStringLiteral("sursa_finantare"),
                   {QStringLiteral("sursa_finantare")});
    s.columns = {{QStringLiteral("sursa_finantare"), QStringLiteral("SursaFinantare"), 20},
                 {QStringLiteral("den_sursa_finantare"), QStringLiteral("DenSursaFinantare"), 40},
                 {QStringLiteral("banca"), QStringLiteral("Banca"), 30},
                 {QStringLiteral("cont_banca"), QStringLiteral("ContBanca"), 34},
                 {QStringLiteral("da_nu_chelt"), QStringLiteral("Cheltuieli")},
                 {QStringLiteral("discontinued"), QStringLiteral("inactiv")}};
    s.inactivCaption = QStringLiteral("inactiv");
    s.closing = ClosingCheck::None;
    // One choice in the bank list writes both banca and cont_banca, so the account on the row
    // comes from the same bank row as the bank name. In each pair the field of the picked list
    // stands first and the field of this row second.
    s.pickers = {listPicker(QStringLiteral("banca"), win::TfrmEu_Banca,
                            {{QStringLiteral("banca"), QStringLiteral("banca")},
                             {QStringLiteral("cont_banca"), QStringLiteral("cont_banca")}})};
    return s;
}

TfrmSursaFinantare::TfrmSursaFinantare(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmSursaFinantare)

} // namespace qir
