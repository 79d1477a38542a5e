#pragma once
// The statements of the invoice's exports (invoices/FacturaExporturi): the
// stock check of the logistics provider's exports, the retailer's invoice
// XML and the partner's FTP account. On the connection of the invoice
// editor; the functions' refusals are DbErrors with the operator's text.
#include "core/DocumentKey.h"
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

namespace invoices {

class InvoiceExportService {
public:
    explicit InvoiceExportService(Connection& c) : m_c(c) {}

    // The stock check of the DSV exports: true when the settings ask for it
    // (config_qir.da_nu_verif_stoc_la_listare_factura), the invoice was not
    // discharged as a whole and it was not generated from delivery notes.
    bool notOperatedInStock(const DocumentKey& k);
    // o_gen_fact_carrefour_xml: the lines of the retailer's XML file, in order.
    QStringList retailerXmlLines(const DocumentKey& k);
    // The partner's FTP host (partener.ftp_adr, trimmed; empty when none).
    QString partnerFtpHost(const QString& partener);
    // Whether the partner has an FTP account (partener_ftp_user).
    bool partnerHasFtpAccount(const QString& partener);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
