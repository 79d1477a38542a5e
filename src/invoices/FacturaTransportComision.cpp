/*
 * Handles three entries of the client invoice editor: filling the invoice from a transport order,
 * charging a commission in percent, and generating the matching supplier invoice. The order comes
 * from a modal picker that returns a document key. The work itself is done by
 * InvoiceTransportService on the editor's own connection, addressed by the invoice's key, and the
 * window is then read again with rereadAll. The commission travels through the header field
 * proc_discount_aplicat, which is saved before the service is called. The first entry wants an
 * invoice without lines and the supplier invoice wants one with lines.
 */
#include "invoices/FacturaTransportComision.h"
#include "app/families/DocEditorWindow.h"
#include "app/door/WindowContracts.h"
#include "app/door/WindowRegistry.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "invoices/FrmClientFacturiInterne.h"
#include "invoices/InvoiceTransportService.h"
#include <QLocale>

namespace qir {

QIR_REGISTER_WINDOW(TfrmSursa_doc_baza)

namespace {

QueryWindowSpec sursaSpec() {
    QueryWindowSpec s("frmSursa_doc_baza", "Document de baza", "Sursa");
    s.role = ConnectionRole::PgConn;
    s.sql = QStringLiteral(R"(
select data_doc, tip_doc, nr_doc, tip_doc_fel, moneda, curs, val_transport, destinatar
  from doc
 where destinatar = :ppartener and tip_doc = :ptip_doc and tip_doc_fel ilike :ptip_doc_fel
   and data_anulare is null and data_inchidere is null
 order by data_doc desc, tip_doc desc, nr_doc desc)");
    s.params = {"ppartener", "ptip_doc", "ptip_doc_fel"};
    s.picker = true;
    return s;
}

// The cast is unchecked, so the commands built on it belong only in the spec of a window that is a
// TfrmClientFacturiInterne_pg.
TfrmClientFacturiInterne_pg& fci(TDocEditorWindow& w) { return static_cast<TfrmClientFacturiInterne_pg&>(w); }

} // namespace

TfrmSursa_doc_baza::TfrmSursa_doc_baza() : TQueryWindow(sursaSpec()) {}

std::optional<DocumentKey> TfrmSursa_doc_baza::pick(const Value& partener, const QString& tipDoc,
                                                    const QString& tipDocFel) {
    // The query's parameters are set before pickRow runs it. Nothing is kept from an earlier call,
    // since each pick sets all of them.
    setParam(QStringLiteral("ppartener"), partener);
    setParam(QStringLiteral("ptip_doc"), tipDoc);
    setParam(QStringLiteral("ptip_doc_fel"), tipDocFel);
    const std::optional<PickedRow> row = pickRow();
    if (!row) return std::nullopt;
    return DocumentKey{row->value(QStringLiteral("data_doc")).asDate(),
                       row->value(QStringLiteral("tip_doc")).asString(),
                       row->value(QStringLiteral("nr_doc")).asString()};
}

// ----------------------------------------------------------------- the editor's entries

void TfrmClientFacturiInterne_pg::generareDinComandaTransport() {
    if (refusedWithLines(QStringLiteral("Stergeti pozitiile facturii si reluati generarea!"))) return;
    const auto order = form<TfrmSursa_doc_baza>().pick(header().value(QStringLiteral("partener")),
                                                       QStringLiteral("Cmd_F"), QStringLiteral("Transport%"));
    if (!order) return;
    try {
        BusyCursor busy;
        invoices::InvoiceTransportService(conn()).invoiceTransportOrder(*order, key());
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        // A database error leaves before rereadAll, so the window goes on showing the invoice as
        // it was.
        return;
    }
    rereadAll();
}

void TfrmClientFacturiInterne_pg::comisionInProcente() {
    if (!hasDocument()) return;
    Dataset& h = header();
    const Value applied = h.value(QStringLiteral("proc_discount_aplicat"));
    // Null and zero both count as no commission. With 5 already applied the entry stops here, so a
    // percentage is not charged on top of another.
    if (!applied.isNull() && !applied.asDecimal().isZero()) {
        dialogs().message(QStringLiteral("Exista comision aplicat de ") + applied.asDecimal().normalized().toString() +
                          QStringLiteral(" % ") + QStringLiteral("! Folositi functia de revenire la pret initial!"));
        return;
    }
    if (h.isEditing()) saveHeader();
    invoices::InvoiceTransportService svc(conn());
    h.edit();
    // The default percentage is written and saved before the dialog opens, and the dialog receives
    // it back from the header as its starting value.
    h.setValue(QStringLiteral("proc_discount_aplicat"), Value(svc.defaultCommission()));
    saveHeader();
    const KeyOf<DiscountDialog> window =
        older() ? KeyOf<DiscountDialog>(win::TfrmClientDiscount) : KeyOf<DiscountDialog>(win::TfrmClientDiscount_pg);
    const std::optional<Decimal> proc = contractOf<DiscountDialog>(window).editDiscount(
        h.value(QStringLiteral("proc_discount_initial")), h.value(QStringLiteral("proc_discount_aplicat")));
    h.edit();
    // A cancelled dialog stores 0 over the default saved above. If the default stayed there, the
    // check at the top would refuse the next attempt as already applied.
    h.setValue(QStringLiteral("proc_discount_aplicat"), Value(proc ? *proc : Decimal(0)));
    saveHeader();
    if (!proc) return; // the commission can be applied again at once
    {
        BusyCursor busy;
        // The service gets the key but no percentage, so the chosen one has to be in the saved
        // header by now.
        svc.applyCommission(key());
    }
    rereadAll();
}

void TfrmClientFacturiInterne_pg::generareFacturaNivaroIata() {
    if (!hasDocument()) return;
    if (invoiceLineCount() == 0) {
        dialogs().message(QStringLiteral("Pentru a genera factura furnizor, factura client trebuie sa aiba pozitii!"));
        return;
    }
    const DocumentKey k = key();
    try {
        BusyCursor busy;
        invoices::InvoiceTransportService(conn()).supplierInvoiceNivaro(profile().gEmitent, k);
        dialogs().message(QStringLiteral("S-a generat factura furnizor Nr: ") + k.nrDoc + QLatin1Char('/') +
                          QLocale().toString(k.dataDoc, QLocale::ShortFormat));
    } catch (const DbError& e) {
        dialogs().message(e.message(), MessageKind::Error);
        dialogs().message(QStringLiteral("Nu s-a generat factura furnizor."));
    }
    // Reached after a success and after a database error alike, unlike the generation from a
    // transport order.
    rereadAll();
}

namespace invoices {

void addCommissionCommands(DocEditorSpec& s, bool older) {
    s.menu << DocCommand{QStringLiteral("Comision in %"), true,
                         [](TDocEditorWindow& w) { fci(w).comisionInProcente(); }};
    if (!older)
        s.menu << DocCommand{QStringLiteral("Generare factura NIVARO IATA"), true,
                             [](TDocEditorWindow& w) { fci(w).generareFacturaNivaroIata(); }};
}

} // namespace invoices
} // namespace qir
