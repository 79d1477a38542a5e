#pragma once
// The statements behind the export invoice's generation entries and its
// local prints, on the editor's connection. The database functions' refusals
// come as DbErrors with the operator's text (db/ERRORS.md).
//
//   candidates          the partner's documents of a kind (AVZ_C, FactINT)
//                       in the invoice's currency that no invoice took yet
//   generateFromSource  o_gen_generare_factce_din_avz_c: one source's lines
//                       and its link, in one call (its own transaction)
//   generateFromRest    o_gen_factce_din_rest_doc_baza: what is left of a
//                       contract or order, appended
//   cancelGeneration    o_gen_anulare_generare_factura: the generated lines
//                       and the links taken back
// The print datasets' statements (the report connections of the export
// invoice's report projects) are here too, so the catalogue checks them.
#include "core/DocumentKey.h"
#include "core/Result.h"
#include <QString>

namespace qir {

class Connection;

namespace invoices {

class ExportInvoiceWork {
public:
    explicit ExportInvoiceWork(Connection& c) : m_c(c) {}

    Result candidates(const DocumentKey& invoice, const QString& tipSursa);
    void generateFromSource(const DocumentKey& source, const DocumentKey& invoice);
    int generateFromRest(const DocumentKey& base, const DocumentKey& invoice);
    int cancelGeneration(const DocumentKey& invoice);

    // The report connections of the invoice print (parameters :data_doc,
    // :tip_doc, :nr_doc; partner, bank and language as named).
    static QString headerSql(); // RvDSCDoc_ext: the invoice's header with its partner's columns
    static QString linesSql(); // RvDSCDoc_poz_ext: its lines by scv
    static QString ownCompanySql(); // RvDSCEu_ext
    static QString partnerSql(); // RvDSCPartener_ext (:partener)
    static QString countrySql(); // RvDSCTara_ext (:partener)
    static QString bankSql(); // RvDSCBanca_ext (:banca)
    static QString invoiceHeadSql(); // RvDSC_AntetFactura (:partener, :banca_mea, :banca_lui)
    // RvDSCview_doc_poz_ext: the lines with article data and value; grouped
    // by article group and code when `byGroup`, else by scv (:plang)
    static QString viewLinesSql(bool byGroup);
    static QString viewLinesSumSql(); // RvDSCview_doc_poz_sum_ext

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
