#pragma once
// The statements of the invoice's smaller generations and price changes
// (invoices/FacturaTransportComision): the invoice of a transport order,
// the commission percentage and the NIVARO IATA supplier invoice. On the
// connection of the invoice editor; refusals are DbErrors with the
// operator's text (db/ERRORS.md).
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include <QString>

namespace qir {

class Connection;

namespace invoices {

class InvoiceTransportService {
public:
    explicit InvoiceTransportService(Connection& c) : m_c(c) {}

    // o_gen_generare_factci_din_cmd_f_transport: the order's lines into the invoice.
    void invoiceTransportOrder(const DocumentKey& order, const DocumentKey& invoice);
    // The default commission: proc_comision_la_vinzare_romania of the article
    // Comision with VAT 24 (0 when missing).
    Decimal defaultCommission();
    // o_fact_comision_tap_aplicat: the header's percentage applied to the prices.
    void applyCommission(const DocumentKey& k);
    // o_import_nivaro_iata: the supplier invoice of the air tickets.
    void supplierInvoiceNivaro(const QString& emitent, const DocumentKey& k);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
