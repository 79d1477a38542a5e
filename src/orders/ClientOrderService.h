#pragma once
#include <QHash>
// The statements of the client order (TfrmCmd_C) that are not its grid
// queries: the new order's defaults, the partner's bank, the numbering
// proposals, the stock pick's mode, the line import and the generation of
// the documents made from an order (database functions of db/orders), on
// the connection they are given (the editor's). The functions' refusals are
// FunctionErrors (DbError) with the operator's text (db/ERRORS.md).
#include "core/DocumentKey.h"
#include "core/Result.h"
#include "core/Decimal.h"
#include "core/Value.h"
#include <QDate>
#include <QString>
#include <optional>

namespace qir {

class Connection;

class ClientOrderService {
public:
    explicit ClientOrderService(Connection& c) : m_c(c) {}

    // The fiscal code of the own company (the first row of eu).
    QString ownFiscalCode();
    // The posting accounts of "Cmd_C" in lei; nothing without a rule.
    struct Accounts {
        Value conts, conta;
    };
    std::optional<Accounts> postingRule();
    // The partner's default bank account; nothing when it has none.
    struct BankAccount {
        Value banca, cont;
    };
    std::optional<BankAccount> partnerDefaultBank(const Value& partener);
    // What the partner fills in the order's header dated `dataDoc` in
    // `moneda` (AppService::partnerHeaderDefaults, the same answer the
    // database's generations write).
    QHash<QString, Value> partnerHeaderDefaults(const Value& partener, const QDate& dataDoc, const Value& moneda);
    // Whether the order's stock pick goes lot by lot (the installation's
    // setting; true when unset).
    bool stockPickByLot();
    // The numbers the numbering rule proposes for a new order ("Cmd_C") and
    // a delivery order ("ComLiv"); nothing is reserved.
    QString proposeOrderNumber(const Value& emitent, const Value& magazie, const Value& data);
    QString proposeDeliveryOrderNumber(const Value& emitent, const Value& magazie, const Value& data);

    // The sheet staged in temp_importdocpozexcel_cmdc written as the order's lines.
    void importStagedLines(const DocumentKey& order);

    // A production note ("NP") of what remains to deliver.
    void productionNoteFromRest(const DocumentKey& order, const QDate& data);
    // A document of `tipDoc` from the lines of one delivery location.
    struct Conversion {
        QString emitent;
        Value locatieLivrare;
        QDate data;
        QString tipDoc, moneda, modConversie;
    };
    // The numbers made, ", " between them (a reserved order's reserved goods
    // and its rest go in two documents).
    QString documentByConversion(const DocumentKey& order, const Conversion& c);
    // The order's delivery notes not invoiced yet (or the one given by its
    // date and number) staged for the invoicing (the session's table
    // tmp_docuri_sursa, recreated).
    struct NoteRef {
        Value data, nr;
    };
    void stageNotesToInvoice(const DocumentKey& order, const std::optional<NoteRef>& onlyNote = std::nullopt);
    // The invoice of the staged notes.
    struct InvoiceOfNotes {
        QString emitent;
        Value punctLucru;
        QDate data;
        QString tipDoc, modGenerare;
    };
    void invoiceStagedNotes(const InvoiceOfNotes& i);
    // "Generare Factura din avize": its number.
    struct InvoiceFromNotes {
        QString emitent;
        Value modGenerare;
        QDate data;
        Value tipDoc, moneda;
        Value dataAviz, tipAviz, nrAviz; // the one note, or null and empty texts for all
    };
    QString invoiceFromOrderNotes(const DocumentKey& order, const InvoiceFromNotes& i);
    // The documents of what remains to deliver within the stock: their
    // numbers, ", " between them.
    QString documentFromRest(const DocumentKey& order, const QString& emitent, const QDate& data, const Value& tipDoc,
                             const Value& moneda);
    // The order of the unreserved products under number `nr`: the function's
    // row (its success flag, kind, number and date).
    Result unreservedProductsOrder(const DocumentKey& order, const QDate& data, const QString& nr,
                                   const QString& emitent);
    // The invoices (or delivery notes) of the logistics partner's customer.
    void logisticsDocuments(const DocumentKey& order, const QString& emitent, bool invoices);

    // The order's reservation state stamped from what it holds in its
    // reservation warehouse (the order locked first): "nerezervat",
    // "partial" or "complet". The reservation commands read it first.
    QString reservationState(const DocumentKey& order);
    // "Rezervare Stoc": the order's stock moved into its reservation warehouse
    // (first reservation or completion, one transaction); the receipt's number.
    QString reserve(const DocumentKey& order, const QString& emitent);
    // "Anulare Rezervare": the reservation receipts cancelled and deleted, the
    // order's takes given back.
    void cancelReservation(const DocumentKey& order);
    // "Anuleaza Rezervarea pozitiei": the reservation of the order's line
    // `scv` cancelled (its receipt lines out of the reservation warehouse, its
    // takes back to their lots), the order stamped again.
    void cancelLineReservation(const DocumentKey& order, int scv, const QString& emitent);

    // The price menu: a discount percentage applied to the prices, or booked
    // as one separate "-Discount" line (one discount line per VAT rate when
    // the order mixes rates).
    void discountOnPrices(const DocumentKey& order, const Decimal& percent, const QString& emitent);
    void discountLines(const DocumentKey& order, const Decimal& percent, const QString& emitent);
    // The price menu's functions over the order's lines.
    enum class PriceFunction { LineDiscounts, PricesFromLineDiscounts, ExtractVat, AddVat, PolicyPrices };
    void runPriceFunction(PriceFunction f, const DocumentKey& order);

    // The documents made from an order, as the statement of the search window.
    static QString generatedDocumentsQuery(const DocumentKey& order);

private:
    Connection& m_c;
};

} // namespace qir
