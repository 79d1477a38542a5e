#pragma once
// The statements of the client invoice's small dialogs and of the batch
// print of its search: the lists of payment modes, document sub-kinds and
// sales intermediaries, the payment-means code of an invoice's payment mode
// (for the e-invoice), and the invoices of a period not listed yet with
// their listing mark. Each runs on the connection it is given (the one of
// the window that asks).
#include "core/DocumentKey.h"
#include <QDate>
#include <QList>
#include <QString>

namespace qir {

class Connection;

class InvoiceDialogsService {
public:
    explicit InvoiceDialogsService(Connection& c) : m_c(c) {}

    // --- the lists' queries (the windows' datasets) -----------------------------
    // TfrmModPlata: every payment mode with its payment-means code.
    static QString modPlataSql();
    // TfrmTipDocFel: the active sub-kinds of :pTipDoc.
    static QString tipDocFelSql();
    // TfrmTip_doc_fel (the older twin): the same rows, parameter :tip_doc.
    static QString tipDocFelOlderSql();
    // TfrmClientFactCIIntermediarVanzare: the sales intermediaries.
    static QString intermediariSql();

    // --- e-invoice ------------------------------------------------------------------
    // The UN/ECE 4461 payment-means code of the invoice's payment mode
    // (conditii_plata); empty when the invoice has no mode or its mode no code.
    QString paymentMeansCode(const DocumentKey& invoice);

    // --- batch print of the invoice search -------------------------------------------
    // Whether the own company is in the list of firma_lista (the fiscal code
    // compared as written when `exact`, else with and without "RO").
    bool ownCompanyIn(const QString& list, bool exact = false);
    // The valid client invoices in lei of the period not listed yet, by date and number.
    QList<DocumentKey> unlistedInvoices(const QDate& from, const QDate& to);
    // The invoice marked as listed today, once: false when it was listed already.
    bool markListed(const DocumentKey& invoice);

private:
    Connection& m_c;
};

} // namespace qir
