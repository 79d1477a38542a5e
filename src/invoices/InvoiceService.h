#pragma once
// The statements of the client invoice editor and its windows that are not
// grid queries: look-ups of the own company, the partner and the articles,
// the links to the documents an invoice was generated from, the storno copy,
// the VAT documents, the actions log. On the connection of the invoice
// editor (the window passes its own); the functions' refusals are DbErrors
// with the operator's text (db/ERRORS.md). Stock statements are in
// InvoiceStockService, generation in InvoiceGenerationService.
#include "core/DocumentKey.h"
#include "core/Params.h"
#include "core/Value.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace qir {
class Dataset;

class Connection;

namespace invoices {

class InvoiceService {
public:
    explicit InvoiceService(Connection& c) : m_c(c) {}

    // o_eu_in_lista: whether the own company is in the named list (`exact`:
    // the list's own entry only, as the older editor asks).
    bool ownCompanyIn(const QString& list);
    bool ownCompanyIn(const QString& list, bool exact);
    // The own company's fiscal code (the first).
    QString ownFiscalCode();
    // Whether the own company has a denomination date.
    bool denominated();
    // The older editor's default VAT rate of a new invoice (null when the
    // company does not list its invoices by control).
    Value defaultVatRate();
    // The processing work point of an own work point (none for the registered office).
    Value processingWorkPoint(const Value& workPoint);

    // Whether the partner's country is in the EU and it delivers under article 143a-d.
    bool partnerDeliversUnder143(const Value& partner);
    // The partner's country: in the EU, and its transfer kind.
    struct PartnerTransfer {
        bool ue = false;
        QString tipTransferMarfa;
    };
    std::optional<PartnerTransfer> partnerTransfer(const Value& partner);
    // The partner of a fiscal code (the first by partner code); an empty
    // result when none.
    Result partnerByFiscalCode(const QString& fiscalCode);
    // The partner's default bank and account.
    struct Bank {
        Value banca, contBanca;
    };
    std::optional<Bank> partnerDefaultBank(const Value& partner);
    // What the partner fills in a header of kind `tipDoc` dated `dataDoc`
    // whose currency is `moneda` (AppService::partnerHeaderDefaults).
    QHash<QString, Value> partnerHeaderDefaults(const Value& partner, const QString& tipDoc, const QDate& dataDoc,
                                                const Value& moneda);
    // The penalty of the partner's latest client contract in force (null when none).
    Value contractPenalty(const Value& partner);

    // The article's advance and guarantee flags.
    struct AdvanceFlags {
        bool avans = false, garantie = false;
    };
    std::optional<AdvanceFlags> articleAdvanceFlags(const Value& article);
    // The number of the next export invoice (FactCE) of the issuer and warehouse (o_gen_calc_nr_doc).
    Value nextExportInvoiceNumber(const Value& emitent, const Value& warehouse, const QDate& date);
    // The partner's own price of the article in the currency (partener_articol; null when none).
    Value partnerArticlePrice(const Value& partner, const Value& article, const Value& currency);
    // The article's list price.
    Value articleListPrice(const Value& article);
    // The first discount article (not off-invoice) of the VAT rate: articol, and proc_tva, um, conts_venit,
    // conta_venit as it gives them to a line (o_articol_linie_implicit); none when empty.
    Result discountArticle(const Value& vatRate);

    // Whether the invoice was generated from delivery notes (AVZ_C).
    bool generatedFromDeliveryNotes(const DocumentKey& k);
    // The lines' prices set (line scv, price), in one transaction.
    void setLinePrices(const DocumentKey& k, const QList<QPair<Value, Decimal>>& prices);
    // o_fact_aplicare_discount_pozitie: the header's applied discount `proc`
    // and line `scv`'s price lowered by it (to the cent, half to even), in one
    // transaction; the new price.
    Decimal discountLine(const DocumentKey& k, int scv, const Decimal& proc);
    // What the client still has to pay: total less collections and storno,
    // the VAT left out under reverse charge (foreseen collections not counted).
    Decimal restToCollect(const DocumentKey& k);

    // A database function over the invoice's key (data_doc, tip_doc, nr_doc),
    // named by the caller: the editor's price and VAT steps. Its name is
    // chosen at run time, so the call is not in the catalogue.
    void callOnInvoice(const QString& function, const DocumentKey& k);
    // o_doc_poz_ins_din_cod_bare: a line from a bar code.
    void insertLineFromBarcode(const DocumentKey& k, const QString& barcode);
    // o_gen_discount_poz_separate: a discount line per VAT rate.
    void discountLinesPerVat(const DocumentKey& k, const Decimal& percent, const QString& user);
    // o_doc_valuta_in_lei: the currency invoice turned into lei.
    void currencyToLei(const DocumentKey& k);

    // The first document the invoice was generated from (doc_creare), as
    // tip_doc_sursa and nr_doc_sursa; empty when none.
    struct Source {
        QString tipDoc, nrDoc;
    };
    std::optional<Source> firstGenerationSource(const DocumentKey& k);
    // The rest of a document `d` as the storno links read it: what is left
    // after collections, payments and reductions, 2 decimals half to even
    // (supplier kinds swap the collected and paid signs; a client document's
    // is the collections' o_incas_rest, from what its client owes: a
    // reverse-charge one, black or red, leaves out its VAT). An SQL
    // expression over `doc d`.
    static QString documentRestSql();
    // An invoice's header as it is saved: never without its currency (without
    // one it is in lei, as the notes and orders), and in lei at the rate 1.
    static void currencyAtSave(Dataset& header);
    // A document's key as a dataset's values.
    struct DocValues {
        Value dataDoc, tipDoc, nrDoc;
    };
    // The rest of the document; none when it does not exist.
    std::optional<Decimal> documentRest(const DocValues& doc);
    // Whether the red document already reduces the black one (doc_dimin).
    bool stornoLinkExists(const DocValues& red, const DocValues& black);
    // What the red invoice's lines credit of the black invoice's lines, in
    // what its client owes (o_fact_dimin_propunere); none when they credit
    // none of them.
    std::optional<Decimal> creditedOf(const DocValues& red, const DocValues& black);
    // The document's value and the sum and count of its due dates (doc_scadenta).
    struct DueDates {
        Decimal value, sum;
        long long count = 0;
    };
    std::optional<DueDates> dueDates(const DocValues& doc);

    // The invoice's generation links removed and its lines' origin cleared, in one transaction.
    void removeGenerationLinks(const DocumentKey& k);
    // o_fact_copiere_doc_rosu_negru: the invoice copied into the invoice `target`, red (storno) or black;
    // the copy's number. A number "0" (the one proposed) or none takes the next number of the
    // series the copy is numbered in, in the same transaction as the copy, as a new invoice does.
    QString copyRedBlack(const QDate& targetDate, const QString& targetNr, const DocumentKey& source, const Value& emitent,
                      const Value& workPoint, bool red = true);
    // o_fact_copiere_factce: the export invoice `source` copied, header and
    // lines, as the export invoice (targetDate, targetNr) of `emitent` in
    // warehouse `magazie`; its number.
    QString copyExportInvoice(const DocumentKey& source, const QDate& targetDate, const QString& targetNr,
                              const Value& emitent, const Value& magazie);
    // o_generare_factfi_tva_valuta / o_anulare_factfi_tva_valuta: their message.
    QString issueVatDocuments(const DocumentKey& k, const Value& emitent);
    QString cancelVatDocuments(const DocumentKey& k);
    // The actions log's row of an invoice's cancellation.
    void logCancellation(const DocumentKey& k, const Value& emitent, const Value& workPoint);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
