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
#include <QString>
#include <optional>

namespace qir {

class Connection;

namespace invoices {

// The invoice key as :data_doc, :tip_doc, :nr_doc.
Params invoiceKeyParams(const DocumentKey& k);

class InvoiceService {
public:
    explicit InvoiceService(Connection& c) : m_c(c) {}

    // o_eu_in_lista: whether the own company is in the named list.
    bool ownCompanyIn(const QString& list);

    // The first document the invoice was generated from (doc_creare), as
    // tip_doc_sursa and nr_doc_sursa; empty when none.
    struct Source {
        QString tipDoc, nrDoc;
    };
    std::optional<Source> firstGenerationSource(const DocumentKey& k);
    // The invoice's generation links removed and its lines' origin cleared, in one transaction.
    void removeGenerationLinks(const DocumentKey& k);
    // o_fact_copiere_doc_rosu_negru: the invoice copied into the (red) invoice `target`.
    void copyRedBlack(const QDate& targetDate, const QString& targetNr, const DocumentKey& source, const Value& emitent,
                      const Value& workPoint);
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
