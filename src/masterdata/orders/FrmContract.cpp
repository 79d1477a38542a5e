/*
 * Describes a read-only list of the documents of type `Contr_C` and leaves loading, picking and
 * closing to the base window.
 */
#include "masterdata/orders/FrmContract.h"
#include "app/door/WindowRegistry.h"

namespace qir {

static CodeListSpec contractSpec() {
    // The three fields form the key together, where the order lists need a single code. Callers
    // copy the same three, so they must stay in the result.
    CodeListSpec s(QStringLiteral("frmContract"), QStringLiteral("Contracte clienti"), QStringLiteral("Contract"),
                   QString(), {QStringLiteral("data_doc"), QStringLiteral("tip_doc"), QStringLiteral("nr_doc")});
    // The type is fixed in the statement, so no other document can be picked. Rows come by date
    // and, within one date, by number; `select *` also brings fields that the grid does not show.
    s.sql = QStringLiteral("select * from doc where tip_doc='Contr_C' order by data_doc,nr_doc");
    s.columns = {{QStringLiteral("data_doc"), QStringLiteral("Data doc")},
                 {QStringLiteral("tip_doc"), QStringLiteral("Tip doc"), 7},
                 {QStringLiteral("nr_doc"), QStringLiteral("Nr doc"), 15},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda"), 3},
                 {QStringLiteral("curs"), QStringLiteral("Curs")},
                 {QStringLiteral("tip_doc_fel"), QStringLiteral("Fel"), 15},
                 {QStringLiteral("data_inchidere"), QStringLiteral("Data inchidere")},
                 {QStringLiteral("data_incep"), QStringLiteral("Data incep")},
                 {QStringLiteral("data_sf"), QStringLiteral("Data sf")},
                 {QStringLiteral("partener"), QStringLiteral("Partener"), 40},
                 {QStringLiteral("obs_txt"), QStringLiteral("Obs"), 40}};
    s.inactiv = InactivFilter::None;
    s.closing = ClosingCheck::None;
    s.translate = false;
    s.readOnly = true;
    s.okCaption = QStringLiteral("OK");
    return s;
}

TfrmContract::TfrmContract(QWidget* parent) : TCodeListWindow(contractSpec(), parent) {}

QIR_REGISTER_WINDOW(TfrmContract)

} // namespace qir
