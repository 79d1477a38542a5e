/*
 * Answers the questions an invoice export asks the database: whether stock still has to be
 * operated, what lines the retailer's XML has and how the partner's FTP is set up. Each method
 * binds its key or partner to one constant statement and converts the result, keeping no state
 * between calls.
 */
#include "invoices/InvoiceExportService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
// All three conditions must hold. Each coalesce turns a missing row or a null into false: with the
// setting on, da_nu_scazut_total_stoc null and no AVZ_C source, the answer is true; without a
// config_qir row it is false.
const QString kNotOperatedInStock = QStringLiteral(R"(
select coalesce((select da_nu_verif_stoc_la_listare_factura from config_qir limit 1), false)
   and not coalesce((select da_nu_scazut_total_stoc from doc
                      where data_doc = :d and tip_doc = :t and nr_doc = :n), false)
   and not exists (select from doc_creare c
                    where c.data_doc = :d and c.tip_doc = :t and c.nr_doc = :n and c.tip_doc_sursa = 'AVZ_C'))");
const QString kRetailerXml =
    QStringLiteral("select o_gen_fact_carrefour_xml from o_gen_fact_carrefour_xml(:d, :t, :n)");
// The coalesce covers a null ftp_adr; an unknown partner gives no row at all.
const QString kPartnerFtpHost = QStringLiteral("select coalesce(trim(ftp_adr), '') from partener where partener = :p");
const QString kPartnerFtpAccount = QStringLiteral("select exists (select from partener_ftp_user where partener = :p)");

QIR_SQL_STATEMENT("invoices", "export/notOperatedInStock", kNotOperatedInStock)
QIR_SQL_STATEMENT("invoices", "export/o_gen_fact_carrefour_xml", kRetailerXml, "o_gen_fact_carrefour_xml")
QIR_SQL_STATEMENT("invoices", "export/partnerFtpHost", kPartnerFtpHost)
QIR_SQL_STATEMENT("invoices", "export/partnerFtpAccount", kPartnerFtpAccount)

} // namespace

bool InvoiceExportService::notOperatedInStock(const DocumentKey& k) {
    return m_c.scalar(kNotOperatedInStock, keyParams(k, kShortDocKeyNames)).asBool();
}

QStringList InvoiceExportService::retailerXmlLines(const DocumentKey& k) {
    const Result r = m_c.exec(kRetailerXml, keyParams(k, kShortDocKeyNames));
    QStringList lines;
    // One row is one line of the file, kept in the order the function returns them.
    for (int i = 0; i < r.rowCount(); ++i) lines << r.value(i, 0).asString();
    return lines;
}

QString InvoiceExportService::partnerFtpHost(const QString& partener) {
    return m_c.scalar(kPartnerFtpHost, {{QStringLiteral("p"), Value(partener)}}).asString();
}

bool InvoiceExportService::partnerHasFtpAccount(const QString& partener) {
    return m_c.scalar(kPartnerFtpAccount, {{QStringLiteral("p"), Value(partener)}}).asBool();
}

} // namespace qir::invoices
