/*
 * Sets up two editable lists of discount percentages, one keyed by transport and one by
 * nr_um_ambalare. Each constructor hands its CodeListSpec to TCodeListWindow and adds no behaviour
 * of its own, so a change to columns, key or defaults belongs in the spec functions.
 */
#include "orders/discount/FrmDiscountListe.h"
#include "app/door/WindowRegistry.h"
#include "core/DbErrorTexts.h"

namespace qir {

QIR_REGISTER_WINDOW(TfrmDiscountAlteTransport)
QIR_REGISTER_WINDOW(TfrmDiscount_alte_ambalare)
QIR_DB_ERROR_TEXT(discount_alte_transport_pkey, "Modul de transport exista deja!")

namespace {
CodeListSpec transportSpec() {
    // The last argument names the key column: one row per transport. A second row for the same
    // transport breaks discount_alte_transport_pkey, whose message is registered above.
    CodeListSpec s(QStringLiteral("frmDiscountAlteTransport"), QStringLiteral("Discount transport"),
                   QStringLiteral("Discount_alte_transport"), QStringLiteral("discount_alte_transport"),
                   {QStringLiteral("transport")});
    s.columns = {{QStringLiteral("transport"), QStringLiteral("Transport"), 20},
                 {QStringLiteral("proc_discount"), QStringLiteral("% Discount")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactiv = InactivFilter::None;
    s.closing = CloseText::TastatiCommit; // the shared check's text
    return s;
}
CodeListSpec ambalareSpec() {
    CodeListSpec s(QStringLiteral("frmDiscount_alte_ambalare"), QStringLiteral("Discount ambalare"),
                   QStringLiteral("Discount_alte_ambalare"), QStringLiteral("discount_alte_ambalare"),
                   {QStringLiteral("nr_um_ambalare")});
    s.columns = {{QStringLiteral("nr_um_ambalare"), QStringLiteral("NrUmAmbalare")},
                 {QStringLiteral("proc_discount"), QStringLiteral("%Discount")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv")}};
    // A new row starts out active, so the user fills in just the number of units and the
    // percentage.
    s.newRow = {{QStringLiteral("discontinued"), Value(false)}};
    s.inactiv = InactivFilter::None;
    s.closing = CloseText::ApasatiCommit;
    return s;
}
} // namespace

TfrmDiscountAlteTransport::TfrmDiscountAlteTransport(QWidget* parent) : TCodeListWindow(transportSpec(), parent) {}
TfrmDiscount_alte_ambalare::TfrmDiscount_alte_ambalare(QWidget* parent) : TCodeListWindow(ambalareSpec(), parent) {}

} // namespace qir
