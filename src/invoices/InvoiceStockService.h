#pragma once
// The stock statements of the client invoice editor and its stock windows:
// the finished products' voucher, the rebate lines, the receipt (NIR) and
// the transfer issued from an invoice. On the connection of the invoice
// editor; the functions' refusals are DbErrors with the operator's text
// (db/ERRORS.md).
#include "core/DocumentKey.h"
#include "core/Result.h"
#include "core/Value.h"
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

namespace invoices {

class InvoiceStockService {
public:
    explicit InvoiceStockService(Connection& c) : m_c(c) {}

    // The number of the FactCI's lines whose article is a finished product.
    long long finishedProductLines(const DocumentKey& k);
    // o_productie_generare_bc_din_np: the finished products' voucher, its number.
    Value generateFinishedProductsVoucher(const DocumentKey& k);
    // Whether the invoice has its RABAT line.
    bool hasRebateLine(const DocumentKey& k);
    // o_generare_pozitii_rabat: the rebate lines.
    void generateRebateLines(const DocumentKey& k);

    // o_gen_calc_nr_doc: the number of the next NIR of the warehouse.
    QString nextNirNumber(const Value& emitent, const Value& warehouse, const QDate& date);
    // o_gen_generare_nir: the NIR `nr` of the invoice's lines in the warehouse, dated by the invoice.
    void generateNir(const DocumentKey& invoice, const QString& nr, const Value& warehouse, const Value& emitent,
                     const Value& oper);
    // o_stoc_scad: the NIR operated in stock.
    void operateNir(const QDate& date, const QString& nr);
    // o_generare_bt_nir_din_factci: the transfer and its receipt, their message.
    QString issueTransfer(const DocumentKey& k, const Value& emitent);

    // o_oferta_stoc_pe_lot_pregatire: the session's rows of aoferta_stoc_pe_lot
    // (the lots one invoice line may take in the warehouse).
    void prepareLotOffer(const QString& warehouse, const DocumentKey& k, int scv, const QString& article);
    // o_oferta_stoc_pe_scv_lot_data_expirare: the line operated again on the quantities chosen per lot.
    void operateLotOffer(const DocumentKey& k, int scv);

    // o_serial_no_dezasociaza: the unit freed from its exit line.
    void dissociateSerial(const Value& serialNo);
    // o_serial_no_asociaza: the free units given to the exit line (key and scv).
    void associateSerials(const DocumentKey& line, int scv, const QStringList& serials);

    // The receipt listing's rows: the invoice's lines (subsidies left out) and the own company.
    struct NirListing {
        Result lines, company;
    };
    NirListing nirListing(const DocumentKey& k);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
