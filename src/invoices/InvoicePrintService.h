#pragma once
// The statements of a client invoice's printing, e-invoice and mail
// commands (invoices/FacturaListare): the checks before printing, the
// listing mark, the workstation report's data, the e-invoice upload log,
// the mail texts, the tourism documents. On the connection of the invoice
// editor; the functions' refusals are DbErrors with the operator's text
// (db/ERRORS.md).
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QList>
#include <QString>
#include <optional>

namespace qir {

class Connection;

namespace invoices {

class InvoicePrintService {
public:
    explicit InvoicePrintService(Connection& c) : m_c(c) {}

    // The settings (config_qir) of the checks before printing: prices under stock price, stock operated.
    bool checksPriceOnPrint();
    bool checksStockOnPrint();
    // o_verif_pret_scadere_facturi_din_stoc: the loss lines counted (the
    // session's rows of tverif_facturi written for the price-loss window).
    int checkPricesBelowStock(const DocumentKey& k);
    // o_doc_uit: the invoice's transport code (empty when none).
    QString transportCode(const DocumentKey& k);
    // The stockable lines of a valid FactCI (the invoice not operated in stock when any).
    int stockableLines(const DocumentKey& k);
    // The invoice marked printed now, when it was not yet.
    void markListed(const DocumentKey& k);
    // o_ticketing_print_doc_simplificat: the simplified ticketing invoice prepared.
    void prepareSimplifiedTicketing(const DocumentKey& k);
    // o_cl_doc_verif_list: refuses an invoice that may not be printed
    // (cancelled; with the setting, not operated in stock).
    void checkListing(const DocumentKey& k);
    // What the older editor's "Print Factura" reads besides the report's own
    // data: whether the invoice is dated after the end of the services
    // contract it refers to (a legal-person partner's "ServiciiPer" contract,
    // not cancelled, its end today when open), the reference currency and
    // rate, the totals and the applied discount, and the first cash receipt
    // (Ch_INC) that collected it with what cash receipts collected in all.
    struct OlderPrintFacts {
        bool contractDepasit = false;
        Value monedaRef, cursRef;
        Decimal valMon1, valMonMarfa;
        Value procDiscountAplicat;
        Value chIncValMon; // null: no cash receipt
        QString chIncMoneda;
        Decimal valMonChInc;
    };
    OlderPrintFacts olderPrintFacts(const DocumentKey& k);
    // Whether the issuer sends its mail through the workstation's mail program (emitent.em_outlook).
    bool sendsThroughMailProgram(const QString& emitent);
    // The operator's language (emitent.lang of a known language), empty when none.
    QString operatorLanguage(const QString& emitent);
    // The first translated currency template of kind FactCI whose report
    // name ends with `sufix` ("_EN"): its name at the report service.
    std::optional<QString> translatedInvoiceTemplate(const QString& sufix);
    // o_cl_doc_verif_list_chit: refuses an invoice printed with its cash
    // receipt when no cash receipt settles it.
    void checkReceiptTemplate(const DocumentKey& k);
    // The templates that print the invoice with its cash receipt.
    static bool isReceiptTemplate(const QString& tpl);
    // o_sgr_gen_doc_poz: the deposit-return (SGR) lines.
    void generateDepositLines(const DocumentKey& k);

    // The workstation report's datasets (RvDSFirma, RvDSFactCI, RvDSFactCI_poz),
    // parameters :d, :t, :n.
    static QString reportCompanySql();
    static QString reportHeaderSql();
    static QString reportLinesSql();
    // The cash-collection and delivery orders' header (:d, :t, :n; the amount
    // to pay val_mon_1 and rest_de_incasat) and the own company.
    static QString orderHeaderSql();
    static QString ownCompanySql();

    // The e-invoice's upload index logged (anaf_e_fact).
    void logEInvoiceUpload(const DocumentKey& k, const QString& index);
    // The body of the invoice mails (config_qir; empty when not set).
    QString mailBodyText();
    // The partner's mail address.
    QString partnerMailAddress(const Value& partner);
    // The client contracts the invoice's lines come from (their origin of
    // kind Contr_C), each once, in date and number order.
    QList<DocumentKey> invoiceContracts(const DocumentKey& k);
    // Whether the own company has a tourism licence.
    bool tourismLicensed();
    // The tourist's contract (HTML) of the invoice number; none when there is no contract.
    std::optional<QString> touristContractHtml(const QString& nrDoc);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
