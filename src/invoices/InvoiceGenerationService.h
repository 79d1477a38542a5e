#pragma once
// The statements that generate a client invoice's lines: from its sources
// (delivery notes, internal and supplier invoices), from a base document
// (order, contract, repair sheet), from the clipboard and from staged
// sheets, and the invoices to draw up (advance documents). On the connection
// of the invoice editor (the clipboard window passes its own); the
// functions' refusals are DbErrors with the operator's text (db/ERRORS.md).
// The grids that list the candidate sources keep their queries.
#include "core/DocumentKey.h"
#include "core/Result.h"
#include "core/Value.h"
#include <QString>
#include <QStringList>

namespace qir {

class Connection;

namespace invoices {

class InvoiceGenerationService {
public:
    explicit InvoiceGenerationService(Connection& c) : m_c(c) {}

    // The number of the invoice's lines.
    int lineCount(const DocumentKey& k);
    // Whether the invoice has generation links (doc_creare).
    bool hasGenerationLinks(const DocumentKey& k);
    // o_gen_factura_din_surse: the sources (a JSON array of keys) linked,
    // their lines written "cumulat" or "separat".
    void generateFromSources(const DocumentKey& k, const QString& mode, const QString& sourcesJson);
    // o_gen_factci_din_avz_c: the rest of one delivery note.
    void generateFromDeliveryNote(const DocumentKey& k, const DocumentKey& note);
    // o_gen_generare_automata_poz_factci_din_avizec: the lines of the partner's delivery notes.
    void generateAutomaticallyFromDeliveryNotes(const DocumentKey& k);
    // The lines from a base document by `function` (its name chosen by the
    // command, so not in the catalogue): the invoice's key first when
    // `invoiceFirst`, else the base's.
    void generateFromBaseDocument(const QString& function, const DocumentKey& base, const DocumentKey& k,
                                  bool invoiceFirst);
    // o_gen_generare_doc_din_doc_baza: the document `target` from the base,
    // the base named on it; the row of the document written (ptip_doc,
    // pnr_doc, pdata_doc).
    Result generateDocumentFromBase(const DocumentKey& base, const QDate& dataDoc, const QString& tipDoc,
                                    const QString& nrDoc, const QString& user);
    // o_service_componente_fara_pret: the invoiceable materials and labour
    // of a repair sheet whose article has no sale price, each named once.
    QStringList repairSheetComponentsWithoutPrice(const DocumentKey& sheet);
    // o_genereaza_plp_din_aviz: the partner's work point from the delivery notes ("MULTI" when several).
    QString workPointFromDeliveryNotes(const DocumentKey& k);
    // o_turism_doc_anticipate_doc / o_gen_anulare_doc_anticipate: the invoice to draw up, issued and cancelled.
    void issueAdvanceDocument(const DocumentKey& k, const QString& emitent);
    QString cancelAdvanceDocuments(const DocumentKey& k);
    // o_import_doc_poz_clipboard: the rows pasted (a JSON array) as lines.
    void importClipboard(const DocumentKey& k, const QString& rowsJson);
    // A customer's import function over the sheet the import window staged
    // into the session's temporary table (the function named by the
    // command; not in the catalogue: the table exists only in the session).
    void importStaged(const QString& function, const DocumentKey& k);
    // o_import_doc_poz_from_excel over temp_importdocpozexcel (the
    // session's staged sheet, so not in the catalogue): true when imported.
    bool importFromExcel(const QString& emitent, const DocumentKey& k);

private:
    Connection& m_c;
};

} // namespace invoices
} // namespace qir
