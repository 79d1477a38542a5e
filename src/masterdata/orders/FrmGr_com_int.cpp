/*
 * Describes an editable list of order groups with an inactive flag; the base window does the rest.
 */
#include "masterdata/orders/FrmGr_com_int.h"

#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec windowSpec() {
    CodeListSpec s(QStringLiteral("frmGr_com_int"), QStringLiteral("Grupe comenzi interne"),
                   QStringLiteral("Gr_com_int"), QStringLiteral("gr_com_int"), {QStringLiteral("gr_com_int")});
    s.columns = {{"gr_com_int", "gr_com_int", 20}, {"discontinued", "inactiv"}};
    // New groups start with an explicit false, so the flag is not left null when the operator does
    // not touch it.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactivCaption = QStringLiteral("inactiv");
    s.closing = ClosingCheck::None;
    return s;
}

TfrmGr_com_int::TfrmGr_com_int(QWidget* parent) : TCodeListWindow(windowSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmGr_com_int)

} // namespace qir
