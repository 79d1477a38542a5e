#pragma once
// The statements of a client invoice's cash receipt (invoices/FacturaBonCasa):
// the re-listing mark, the receipt's lines and the workstation's point of
// sale, the receipt document and its collection removed. On the connection
// of the invoice editor; the function's refusals are DbErrors with the
// operator's text (db/ERRORS.md).
#include "core/DocumentKey.h"
#include "invoices/CasaMarcat.h"
#include <QList>
#include <QString>
#include <optional>

namespace qir {

class Connection;

namespace invoices {

class InvoiceReceiptService {
public:
    explicit InvoiceReceiptService(Connection& c) : m_c(c) {}

    // The invoice's remark (obs_txt) set to the re-listing text.
    void markRelisted(const DocumentKey& k, const QString& obs);
    // The receipt's lines (short name, quantity, price with VAT, VAT group), in line order.
    QList<casa::LinieBon> receiptLines(const DocumentKey& k);
    // The workstation's row of `pos`.
    struct PointOfSale {
        QString magazie, programCasa, comandaExecutie, directorDate;
    };
    std::optional<PointOfSale> pointOfSale(const QString& posId);
    // The invoice's links to its B_CasaF documents removed and the first of
    // those documents deleted.
    void deleteReceiptDocument(const DocumentKey& k);
    // o_client_sterg_bcasaf: the collection through the receipt removed.
    void deleteReceiptCollection(const DocumentKey& k);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
