/*
 * Fills client invoices with lines and issues or cancels their advance documents by calling
 * database functions, which do the actual work. Calls take two forms: constant SQL with named
 * parameters, and StoredProc for functions named in the method or by the caller. The service holds
 * nothing but the connection, so everything a call depends on is in its arguments or in the
 * database session, as with the staged sheets that the import functions read.
 */
#include "invoices/InvoiceGenerationService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "invoices/InvoiceService.h"
#include "core/DocumentKeyParams.h"

namespace qir::invoices {

namespace {
const QString kLineCount =
    QStringLiteral("select count(*) from doc_poz where data_doc = :data_doc and tip_doc = :tip_doc "
                   "and nr_doc = :nr_doc");
const QString kHasGenerationLinks = QStringLiteral("select exists (select from doc_creare where data_doc = :data_doc "
                                                   "and tip_doc = :tip_doc and nr_doc = :nr_doc)");
// The sources travel as text and are cast to jsonb by the server, so malformed JSON fails the
// statement before the function runs.
const QString kGenerateFromSources =
    QStringLiteral("select o_gen_factura_din_surse(:data_doc, :tip_doc, :nr_doc, :mod, cast(:surse as jsonb))");
const QString kRepairWithoutPrice = QStringLiteral(
    "select articol from o_service_componente_fara_pret(:data_doc, :tip_doc, :nr_doc, null)");
const QString kWorkPointFromDeliveryNotes =
    QStringLiteral("select ppartener_punct_lucru from o_genereaza_plp_din_aviz(:data_doc, :tip_doc, :nr_doc)");
const QString kCancelAdvanceDocuments =
    QStringLiteral("select mesaj from o_gen_anulare_doc_anticipate(:data_doc, :tip_doc, :nr_doc)");
// An empty com_int reaches the function as null through nullif, so callers can pass an empty
// string for none.
const QString kIssueAdvanceDocumentOn = QStringLiteral(
    "select mesaj from o_turism_doc_anticipate(:data_doc, :tip_doc, :nr_doc, :data_anticipata, :emitent, '', "
    "nullif(:com_int, ''))");
const QString kImportClipboard = QStringLiteral("select o_import_doc_poz_clipboard(:d, :t, :n, cast(:rows as jsonb))");

// Each entry names the same constant that the method below runs, so a change to the text reaches
// both. The last argument, where there is one, is the database function the statement calls.
QIR_SQL_STATEMENT("invoices", "generation/lineCount", kLineCount)
QIR_SQL_STATEMENT("invoices", "generation/o_service_componente_fara_pret", kRepairWithoutPrice,
                  "o_service_componente_fara_pret")
QIR_SQL_STATEMENT("invoices", "generation/hasGenerationLinks", kHasGenerationLinks)
QIR_SQL_STATEMENT("invoices", "generation/o_gen_factura_din_surse", kGenerateFromSources, "o_gen_factura_din_surse")
QIR_SQL_STATEMENT("invoices", "generation/o_genereaza_plp_din_aviz", kWorkPointFromDeliveryNotes,
                  "o_genereaza_plp_din_aviz")
QIR_SQL_STATEMENT("invoices", "generation/o_turism_doc_anticipate", kIssueAdvanceDocumentOn, "o_turism_doc_anticipate")
QIR_SQL_STATEMENT("invoices", "generation/o_gen_anulare_doc_anticipate", kCancelAdvanceDocuments,
                  "o_gen_anulare_doc_anticipate")
QIR_SQL_STATEMENT("invoices", "generation/o_import_doc_poz_clipboard", kImportClipboard, "o_import_doc_poz_clipboard")
} // namespace

int InvoiceGenerationService::lineCount(const DocumentKey& k) {
    // count(*) is a 64-bit number in the database, hence the read as Int64 before narrowing to
    // int.
    return int(m_c.scalar(kLineCount, keyParams(k)).asInt64());
}

bool InvoiceGenerationService::hasGenerationLinks(const DocumentKey& k) {
    // exists answers with true or false even for an unknown key, so there is no null to handle.
    return m_c.scalar(kHasGenerationLinks, keyParams(k)).asBool();
}

void InvoiceGenerationService::generateFromSources(const DocumentKey& k, const QString& mode,
                                                   const QString& sourcesJson) {
    Params p = keyParams(k);
    p.set(QStringLiteral("mod"), mode);
    p.set(QStringLiteral("surse"), sourcesJson);
    m_c.exec(kGenerateFromSources, p);
}

// The invoice's key goes first, then the delivery note's. With positional() the order of the set
// calls decides which argument gets which value, so swapping the two groups would exchange target
// and source without any complaint about types.
void InvoiceGenerationService::generateFromDeliveryNote(const DocumentKey& k, const DocumentKey& a) {
    StoredProc(&m_c, QStringLiteral("o_gen_factci_din_avz_c"))
        .positional()
        .set(QStringLiteral("pdatafactci"), k.dataDoc)
        .set(QStringLiteral("ptipfactci"), k.tipDoc)
        .set(QStringLiteral("pnrfactci"), k.nrDoc)
        .set(QStringLiteral("pdataavz_c"), a.dataDoc)
        .set(QStringLiteral("ptipavz_c"), a.tipDoc)
        .set(QStringLiteral("pnravz_c"), a.nrDoc)
        .execute();
}

void InvoiceGenerationService::generateAutomaticallyFromDeliveryNotes(const DocumentKey& k) {
    StoredProc(&m_c, QStringLiteral("o_gen_generare_automata_poz_factci_din_avizec"))
        .positional()
        .set(QStringLiteral("pdata_doc"), k.dataDoc)
        .set(QStringLiteral("ptip_doc"), k.tipDoc)
        .set(QStringLiteral("pnr_doc"), k.nrDoc)
        .execute();
}

// The function must take six arguments: two keys, each as date, kind and number. The names f1 to
// b3 only label the values, since the call is positional and the real parameter names differ from
// one function to another.
void InvoiceGenerationService::generateFromBaseDocument(const QString& function, const DocumentKey& baza,
                                                        const DocumentKey& k, bool invoiceFirst) {
    StoredProc p(&m_c, function);
    p.positional();
    auto setInvoice = [&] {
        p.set(QStringLiteral("f1"), k.dataDoc).set(QStringLiteral("f2"), k.tipDoc).set(QStringLiteral("f3"), k.nrDoc);
    };
    auto setBase = [&] {
        p.set(QStringLiteral("b1"), baza.dataDoc)
            .set(QStringLiteral("b2"), baza.tipDoc)
            .set(QStringLiteral("b3"), baza.nrDoc);
    };
    // Some functions expect the invoice's key first and others the base's. Both keys have the same
    // types, so a wrong flag is not caught by the argument types.
    if (invoiceFirst) {
        setInvoice();
        setBase();
    } else {
        setBase();
        setInvoice();
    }
    p.execute();
}

Result InvoiceGenerationService::generateDocumentFromBase(const DocumentKey& base, const QDate& dataDoc,
                                                          const QString& tipDoc, const QString& nrDoc,
                                                          const QString& user) {
    // This call is not positional, unlike the others made through StoredProc here, so the names
    // given must stay those of the function's own parameters.
    return StoredProc(&m_c, QStringLiteral("o_gen_generare_doc_din_doc_baza"))
        .set(QStringLiteral("pdata_doc_baza"), base.dataDoc)
        .set(QStringLiteral("ptip_doc_baza"), base.tipDoc)
        .set(QStringLiteral("pnr_doc_baza"), base.nrDoc)
        .set(QStringLiteral("pdata_doc"), dataDoc)
        .set(QStringLiteral("ptip_doc"), tipDoc)
        .set(QStringLiteral("pnr_doc"), nrDoc)
        .set(QStringLiteral("poperator"), user)
        .execute();
}

QString InvoiceGenerationService::workPointFromDeliveryNotes(const DocumentKey& k) {
    // The function is read as a table and only its ppartener_punct_lucru is taken, as text.
    return m_c.scalar(kWorkPointFromDeliveryNotes, keyParams(k)).asString();
}

// Passes no date of its own, only the invoice's key and the operator; issueAdvanceDocumentOn is
// the variant that works out a date and returns a message.
void InvoiceGenerationService::issueAdvanceDocument(const DocumentKey& k, const QString& emitent) {
    StoredProc(&m_c, QStringLiteral("o_turism_doc_anticipate_doc"))
        .positional()
        .set(QStringLiteral("vdata_doc"), k.dataDoc)
        .set(QStringLiteral("vtip_doc"), k.tipDoc)
        .set(QStringLiteral("vnr_doc"), k.nrDoc)
        .set(QStringLiteral("vemitent"), emitent)
        .execute();
}

QString InvoiceGenerationService::issueAdvanceDocumentOn(const DocumentKey& k, const QString& emitent,
                                                         const QString& comInt) {
    Params p = keyParams(k);
    // The last day of the month before the invoice's: the first of its month less one day. An
    // invoice of 15 March 2024 gives 29 February 2024, and one of January gives 31 December of the
    // year before.
    p.set(QStringLiteral("data_anticipata"), Value(QDate(k.dataDoc.year(), k.dataDoc.month(), 1).addDays(-1)));
    p.set(QStringLiteral("emitent"), Value(emitent));
    p.set(QStringLiteral("com_int"), Value(comInt));
    return m_c.scalar(kIssueAdvanceDocumentOn, p).asString();
}

QString InvoiceGenerationService::cancelAdvanceDocuments(const DocumentKey& k) {
    // Returns the function's mesaj for the caller to show; nothing is interpreted here.
    return m_c.scalar(kCancelAdvanceDocuments, keyParams(k)).asString();
}

void InvoiceGenerationService::importClipboard(const DocumentKey& k, const QString& rowsJson) {
    // kImportClipboard names the key :d, :t, :n, so it needs the short names; the other constants
    // of this file use the long ones.
    m_c.exec(kImportClipboard, keyParams(k, kShortDocKeyNames).set(QStringLiteral("rows"), rowsJson));
}

// A temporary table is visible only to the session that created it, so this service must be built
// on the very connection that staged the sheet.
void InvoiceGenerationService::importStaged(const QString& function, const DocumentKey& k) {
    StoredProc(&m_c, function)
        .positional()
        .set(QStringLiteral("pdatadoc"), k.dataDoc)
        .set(QStringLiteral("ptipdoc"), k.tipDoc)
        .set(QStringLiteral("pnrdoc"), k.nrDoc)
        .execute();
}

bool InvoiceGenerationService::importFromExcel(const QString& emitent, const DocumentKey& k) {
    // The operator comes before the key in this function's arguments. Its answer is the first
    // column of the first row.
    return StoredProc(&m_c, QStringLiteral("o_import_doc_poz_from_excel"))
        .positional()
        .set(QStringLiteral("pemitent"), emitent)
        .set(QStringLiteral("pdatadoc"), k.dataDoc)
        .set(QStringLiteral("ptipdoc"), k.tipDoc)
        .set(QStringLiteral("pnrdoc"), k.nrDoc)
        .execute()
        .value(0, 0)
        .asBool();
}

QStringList InvoiceGenerationService::repairSheetComponentsWithoutPrice(const DocumentKey& sheet) {
    const Result r = m_c.exec(kRepairWithoutPrice, keyParams(sheet));
    QStringList out;
    // Keeps the first appearance of each article and its order: rows A, B, A give A, B. The
    // comparison is case-sensitive, and the linear search suits the short list of one sheet.
    for (int i = 0; i < r.rowCount(); ++i)
        if (!out.contains(r.value(i, 0).asString())) out << r.value(i, 0).asString();
    return out;
}

} // namespace qir::invoices
