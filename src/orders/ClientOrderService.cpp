/*
 * Carries out the database side of the client order: default values, document numbers, documents
 * generated from the order, reservations, discounts and price recalculations. Nearly all the
 * business rules sit in database functions; a method here binds the order's key and its options,
 * runs one function through callFunction(), which gives errors a uniform form, and reads back at
 * most a few values. Invoicing chosen delivery notes is the exception, as it takes two calls on
 * one connection: stageNotesToInvoice() fills a temporary table, then invoiceStagedNotes() has it
 * turned into an invoice. The service starts no transaction of its own.
 */
#include "orders/ClientOrderService.h"
#include "app/services/AppService.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {

// Type and currency are fixed in the text, so the accounts are those for orders in Lei whatever
// the currency of the order at hand. There is no ordering: if several rules match, which one is
// returned is not defined.
const QString kPostingRule = QStringLiteral(
    "select conts_doc, conta_doc from regula_contare where tip_doc = 'Cmd_C' and moneda = 'Lei' limit 1");
// The coalesce stands outside the subquery so that it covers both a config_qir without rows and a
// null setting; either way the answer is true.
const QString kStockPickByLot =
    QStringLiteral("select coalesce((select da_nu_cmdc_stoc_pe_lot from config_qir limit 1), true)");
// This and the next statement differ only in the document type passed to the function, which is
// what separates the order's numbers from the delivery order's.
const QString kOrderNumber = QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('Cmd_C', :e, :m, :d)");
const QString kDeliveryOrderNumber = QStringLiteral("select vser_nr_doc from o_gen_calc_nr_doc('ComLiv', :e, :m, :d)");

// The database functions, called with named arguments.
const QString kImportLines = QStringLiteral(
    "select * from o_import_doc_poz_from_excel_cmdc(pdatadoc => :pdatadoc, ptipdoc => :ptipdoc, pnrdoc => :pnrdoc)");
// The placeholders pdata_doc, ptip_doc and pnr_doc must match the names in kProcDocKeyNames, since
// productionNoteFromRest() fills them through keyParams(); renaming one here alone leaves a
// placeholder without a value.
const QString kProductionNoteFromRest = QStringLiteral(
    "select * from o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(pdata_doc => :pdata_doc, ptip_doc => :ptip_doc, "
    "pnr_doc => :pnr_doc, pdata_doc_factci => :pdata_doc_factci, ptip_doc_factci => :ptip_doc_factci, "
    "pnr_doc_factci => :pnr_doc_factci)");
const QString kDocumentByConversion = QStringLiteral(
    "select * from o_gen_generare_doc_din_doc_conversie(pemitent => :pemitent, pdatadocsursa => :pdatadocsursa, "
    "ptipdocsursa => :ptipdocsursa, pnrdocsursa => :pnrdocsursa, plocatielivraresursa => :plocatielivraresursa, "
    "pdatadoc => :pdatadoc, ptipdoc => :ptipdoc, pmonedadoc => :pmonedadoc, pmodconversie => :pmodconversie, "
    "pnrdoc => :pnrdoc)");
const QString kInvoiceStagedNotes = QStringLiteral(
    "select * from o_gen_generare_doc_din_docuri(pemitent => :pemitent, ppartenerpunctlucru => :ppartenerpunctlucru, "
    "pmag => :pmag, pdatadoc => :pdatadoc, ptipdoc => :ptipdoc, pnrdoc => :pnrdoc, pmodgenerare => :pmodgenerare)");
const QString kInvoiceFromOrderNotes = QStringLiteral(
    "select * from o_gen_fact_din_avizele_cmdc(pemitent => :pemitent, pdatacmdc => :pdatacmdc, ptipcmdc => :ptipcmdc, "
    "pnrcmdc => :pnrcmdc, pmodgenerare => :pmodgenerare, pdatafact => :pdatafact, ptipfact => :ptipfact, "
    "pmonedafact => :pmonedafact, pdataavzc => :pdataavzc, ptipavzc => :ptipavzc, pnravzc => :pnravzc)");
const QString kDocumentFromRest = QStringLiteral(
    "select * from o_gen_doc_din_rest_livr_cmdc(pemitent => :pemitent, pdatadoc => :pdatadoc, ptipdoc => :ptipdoc, "
    "pmonedadoc => :pmonedadoc, pdatacmdc => :pdatacmdc, ptipcmdc => :ptipcmdc, pnrcmdc => :pnrcmdc)");
const QString kUnreservedProductsOrder = QStringLiteral(
    "select * from o_generare_cmd_nerezervate(pdata_doc_baza => :pdata_doc_baza, ptip_doc_baza => :ptip_doc_baza, "
    "pnr_doc_baza => :pnr_doc_baza, pdata_doc => :pdata_doc, ptip_doc => :ptip_doc, pnr_doc => :pnr_doc, "
    "poperator => :poperator)");
const QString kLogisticsInvoices = QStringLiteral(
    "select * from o_gen_generare_cmdc_factci_belvarin(pemitent => :pemitent, pdatadocsursa => :pdatadocsursa, "
    "ptipdocsursa => :ptipdocsursa, pnrdocsursa => :pnrdocsursa)");
const QString kLogisticsNotes = QStringLiteral(
    "select * from o_gen_generare_cmdc_avzc_belvarin(pemitent => :pemitent, pdatadocsursa => :pdatadocsursa, "
    "ptipdocsursa => :ptipdocsursa, pnrdocsursa => :pnrdocsursa)");
const QString kReserve =
    QStringLiteral("select o_cmdc_rezervare(pdata_doc => :pdata_doc, ptip_doc => :ptip_doc, pnr_doc => :pnr_doc, "
                   "pemitent => :pemitent)");
// Arguments go by position from here to kPolicyPrices, so their order must follow the function's
// declaration; the placeholder names only tie the text to the Params.
const QString kReservationState =
    QStringLiteral("select o_cmdc_rezervare_stare(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kCancelReservation = QStringLiteral("select o_cmdc_rezervare_anul(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kCancelLineReservation =
    QStringLiteral("select o_cmdc_rezervare_anul_pozitie(:pdata_doc, :ptip_doc, :pnr_doc, :pscv, :pemitent)");
const QString kDiscountOnPrices =
    QStringLiteral("select o_cmdc_discount_preturi(:pdata_doc, :ptip_doc, :pnr_doc, :pdiscount, :puser)");
const QString kDiscountLines =
    QStringLiteral("select o_cmdc_discount_pozitie_separata(:pdata_doc, :ptip_doc, :pnr_doc, :pdiscount, :puser)");
const QString kLineDiscounts = QStringLiteral("select o_generare_pozitii_discount(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kPricesFromLineDiscounts =
    QStringLiteral("select o_calc_pret_pozitii_discount(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kExtractVat = QStringLiteral("select * from o_extragere_tva(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kAddVat = QStringLiteral("select * from o_extragere_tva_anulare(:pdata_doc, :ptip_doc, :pnr_doc)");
const QString kPolicyPrices = QStringLiteral("select * from o_revenire_pret_initial(:pdata_doc, :ptip_doc, :pnr_doc)");

// The session's staging of the notes to invoice (read by o_gen_generare_doc_din_docuri).
const QString kDropStagedNotes = QStringLiteral("drop table if exists pg_temp.tmp_docuri_sursa");
// `selectat` is not filled by the inserts below, so it is null in each staged row.
const QString kCreateStagedNotes = QStringLiteral(
    "create temp table tmp_docuri_sursa (data_doc_sursa date, tip_doc_sursa varchar(7), nr_doc_sursa varchar(15), "
    "selectat boolean)");
// Every delivery note of the order (linked to it, or with lines made from its
// lines) that is not cancelled and not invoiced yet; the one note: the same
// rule for that note alone.
const QString kNotesToInvoice = QStringLiteral(
    "insert into tmp_docuri_sursa (data_doc_sursa, tip_doc_sursa, nr_doc_sursa) "
    "select x.data_doc, x.tip_doc, x.nr_doc from ("
    "select c.data_doc, c.tip_doc, c.nr_doc from doc_creare c "
    "where c.data_doc_sursa = :d and c.tip_doc_sursa = :t and c.nr_doc_sursa = :n and c.tip_doc = 'AVZ_C' "
    "union select p.data_doc, p.tip_doc, p.nr_doc from doc_poz p "
    "where p.data_doc_initial = :d and p.tip_doc_initial = :t and p.nr_doc_initial = :n and p.tip_doc = 'AVZ_C') x "
    "join doc a on a.data_doc = x.data_doc and a.tip_doc = x.tip_doc and a.nr_doc = x.nr_doc "
    "where a.data_anulare is null and not exists (select from doc_creare f where f.data_doc_sursa = x.data_doc "
    "and f.tip_doc_sursa = x.tip_doc and f.nr_doc_sursa = x.nr_doc and f.tip_doc in ('FactCI', 'FactCE'))");
// Both variants are made by adding to the end of kNotesToInvoice, which works because that text
// ends inside its outer where clause. Anything appended there, such as a group by, would break the
// `and` of the second one. The shared text must also stay defined above them, as constants in a
// file are initialised in order.
const QString kStageNotes = kNotesToInvoice + QStringLiteral(" order by x.data_doc, x.nr_doc");
// Date and number are enough to name the note, because the shared text admits only type AVZ_C. The
// note must still belong to the order, be uncancelled and not yet invoiced; otherwise nothing is
// staged.
const QString kStageOneNote = kNotesToInvoice + QStringLiteral(" and x.data_doc = :da and x.nr_doc = :na");

// The search window takes its statement as text: the key goes in as quoted literals.
const QString kGeneratedDocumentsText = QStringLiteral(
    "select data_doc,tip_doc,nr_doc,val_mon,val_mon_inc,val_mon_inc_previz,val_mon_pl,val_mon_pl_previz from doc  "
    "where data_doc_baza = %1 and tip_doc_baza = %2 and nr_doc_baza = %3 order by data_doc,tip_doc,nr_doc");
// The same text with placeholders in place of the literals, so that the catalogue holds a
// statement with the shape of the one the search window will run. A change to the query therefore
// reaches both.
const QString kGeneratedDocuments =
    kGeneratedDocumentsText.arg(QStringLiteral(":d"), QStringLiteral(":t"), QStringLiteral(":n"));

// Statements that call a database function mostly give its name as well. The two staging inserts
// give kCreateStagedNotes instead, because they cannot be planned until the temporary table
// exists.
QIR_SQL_STATEMENT("orders", "cmdc/postingRule", kPostingRule)
QIR_SQL_STATEMENT("orders", "cmdc/stockPickByLot", kStockPickByLot)
QIR_SQL_STATEMENT("orders", "cmdc/orderNumber", kOrderNumber)
QIR_SQL_STATEMENT("orders", "cmdc/deliveryOrderNumber", kDeliveryOrderNumber)
QIR_SQL_STATEMENT("orders", "cmdc/o_import_doc_poz_from_excel_cmdc", kImportLines)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_generare_doc_poz_din_rest_doc_in_doc_baza", kProductionNoteFromRest)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_generare_doc_din_doc_conversie", kDocumentByConversion)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_generare_doc_din_docuri", kInvoiceStagedNotes)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_fact_din_avizele_cmdc", kInvoiceFromOrderNotes)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_doc_din_rest_livr_cmdc", kDocumentFromRest)
QIR_SQL_STATEMENT("orders", "cmdc/o_generare_cmd_nerezervate", kUnreservedProductsOrder)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_generare_cmdc_factci_belvarin", kLogisticsInvoices)
QIR_SQL_STATEMENT("orders", "cmdc/o_gen_generare_cmdc_avzc_belvarin", kLogisticsNotes)
QIR_SQL_STATEMENT("orders", "cmdc/stageNotes", kStageNotes, "", kCreateStagedNotes)
QIR_SQL_STATEMENT("orders", "cmdc/stageOneNote", kStageOneNote, "", kCreateStagedNotes)
QIR_SQL_STATEMENT("orders", "cmdc/generatedDocuments", kGeneratedDocuments)
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_rezervare_stare", kReservationState, "o_cmdc_rezervare_stare")
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_rezervare", kReserve, "o_cmdc_rezervare")
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_rezervare_anul", kCancelReservation, "o_cmdc_rezervare_anul")
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_rezervare_anul_pozitie", kCancelLineReservation,
                  "o_cmdc_rezervare_anul_pozitie")
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_discount_preturi", kDiscountOnPrices, "o_cmdc_discount_preturi")
QIR_SQL_STATEMENT("orders", "cmdc/o_cmdc_discount_pozitie_separata", kDiscountLines, "o_cmdc_discount_pozitie_separata")
QIR_SQL_STATEMENT("orders", "cmdc/o_generare_pozitii_discount", kLineDiscounts, "o_generare_pozitii_discount")
QIR_SQL_STATEMENT("orders", "cmdc/o_calc_pret_pozitii_discount", kPricesFromLineDiscounts,
                  "o_calc_pret_pozitii_discount")
QIR_SQL_STATEMENT("orders", "cmdc/o_extragere_tva", kExtractVat, "o_extragere_tva")
QIR_SQL_STATEMENT("orders", "cmdc/o_extragere_tva_anulare", kAddVat, "o_extragere_tva_anulare")
QIR_SQL_STATEMENT("orders", "cmdc/o_revenire_pret_initial", kPolicyPrices, "o_revenire_pret_initial")

// A database function's refusal raised as that function's, as StoredProc raises it.
Result callFunction(Connection& c, const char* function, const QString& sql, const Params& p) {
    // Only database errors are converted; other exceptions pass through untouched. The function
    // name is given separately from the SQL, so the two must be kept in step at each call.
    try {
        return c.exec(sql, p);
    } catch (const FunctionError&) {
        // Caught ahead of DbError so that an error already tied to a function goes on as it is,
        // rather than being wrapped a second time under another name.
        throw;
    } catch (const DbError& e) {
        // Keeps the original error inside the new one and adds the name of the function that was
        // called.
        throw FunctionError(QString::fromLatin1(function), e);
    }
}

// Makes an SQL text literal by doubling each single quote and putting quotes around the whole: A'1
// becomes 'A''1'. Needed only where a statement is handed on as text; everything else here binds
// parameters.
QString quoted(const QString& s) {
    // replace() changes the string in place, hence the copy of the const argument.
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

QString ClientOrderService::ownFiscalCode() { return AppService::ownFiscalCode(m_c); }

// An empty result means that no rule is recorded, which is different from a rule whose accounts
// are null: that one comes back as Accounts holding null values.
std::optional<ClientOrderService::Accounts> ClientOrderService::postingRule() {
    const Result r = m_c.exec(kPostingRule);
    if (r.rowCount() == 0) return std::nullopt;
    return Accounts{r.value(0, QStringLiteral("conts_doc")), r.value(0, QStringLiteral("conta_doc"))};
}

QHash<QString, Value> ClientOrderService::partnerHeaderDefaults(const Value& partener, const QDate& dataDoc,
                                                               const Value& moneda) {
    // The document type is fixed to the client order's, so the shared look-up gives the defaults
    // for this kind of document only.
    return AppService::partnerHeaderDefaults(m_c, partener, QStringLiteral("Cmd_C"), dataDoc, moneda);
}

// Translates the shared service's answer into this class's own type; no default bank stays an
// empty optional.
std::optional<ClientOrderService::BankAccount> ClientOrderService::partnerDefaultBank(const Value& partener) {
    const auto b = AppService::partnerDefaultBank(m_c, partener);
    if (!b) return std::nullopt;
    return BankAccount{b->banca, b->cont};
}

bool ClientOrderService::stockPickByLot() { return m_c.scalar(kStockPickByLot).asBool(); }

// Issuer, store and date are passed as they come, nulls included; the function decides the number.
// Nothing is written to the order here, so the caller has to put the number in it.
QString ClientOrderService::proposeOrderNumber(const Value& emitent, const Value& magazie, const Value& data) {
    return m_c
        .scalar(kOrderNumber,
                {{QStringLiteral("e"), emitent}, {QStringLiteral("m"), magazie}, {QStringLiteral("d"), data}})
        .asString();
}

// Works as proposeOrderNumber() does, but with the ComLiv numbering; the two results are not
// interchangeable.
QString ClientOrderService::proposeDeliveryOrderNumber(const Value& emitent, const Value& magazie, const Value& data) {
    return m_c
        .scalar(kDeliveryOrderNumber,
                {{QStringLiteral("e"), emitent}, {QStringLiteral("m"), magazie}, {QStringLiteral("d"), data}})
        .asString();
}

// Only the key of the order is passed: the lines must have been staged beforehand where the
// database function looks for them. Whatever rows the function returns are dropped, so success is
// known only by the absence of an exception.
void ClientOrderService::importStagedLines(const DocumentKey& k) {
    callFunction(m_c, "o_import_doc_poz_from_excel_cmdc", kImportLines,
                 {{QStringLiteral("pdatadoc"), k.dataDoc},
                  {QStringLiteral("ptipdoc"), k.tipDoc},
                  {QStringLiteral("pnrdoc"), k.nrDoc}});
}

// Here the order is the function's base document and the new note is described by the three
// parameters ending in _factci: the given date, type NP and a null number.
void ClientOrderService::productionNoteFromRest(const DocumentKey& k, const QDate& data) {
    // keyParams() supplies the three key values under the function's own names, and the set()
    // calls add the rest to the same Params.
    callFunction(m_c, "o_gen_generare_doc_poz_din_rest_doc_in_doc_baza", kProductionNoteFromRest,
                 keyParams(k, kProcDocKeyNames)
                     .set(QStringLiteral("pdata_doc_factci"), data)
                     .set(QStringLiteral("ptip_doc_factci"), QStringLiteral("NP"))
                     .set(QStringLiteral("pnr_doc_factci"), Value()));
}

// The key `k` is the source document, while the date, type and currency in `c` describe the one to
// be made. Its number is sent as null and the number reported by the function is returned.
QString ClientOrderService::documentByConversion(const DocumentKey& k, const Conversion& c) {
    const Result r = callFunction(m_c, "o_gen_generare_doc_din_doc_conversie", kDocumentByConversion,
                 {{QStringLiteral("pemitent"), c.emitent},
                  {QStringLiteral("pdatadocsursa"), k.dataDoc},
                  {QStringLiteral("ptipdocsursa"), k.tipDoc},
                  {QStringLiteral("pnrdocsursa"), k.nrDoc},
                  {QStringLiteral("plocatielivraresursa"), c.locatieLivrare},
                  {QStringLiteral("pdatadoc"), c.data},
                  {QStringLiteral("ptipdoc"), c.tipDoc},
                  {QStringLiteral("pmonedadoc"), c.moneda},
                  {QStringLiteral("pmodconversie"), c.modConversie},
                  {QStringLiteral("pnrdoc"), Value()}});
    // Read by column name from the first row; the text is handed on without interpretation.
    return r.value(0, QStringLiteral("pnumere")).asString();
}

// (The drop and the creation are not catalogued: the planner has nothing to
// say about them; the staging statements are planned after the creation.)
void ClientOrderService::stageNotesToInvoice(const DocumentKey& k, const std::optional<NoteRef>& onlyNote) {
    // Dropped first because a table left by an earlier staging in this session would make the
    // creation fail, and its rows would be invoiced again. The pg_temp prefix confines the drop to
    // the session's temporary tables, so a permanent table of that name is not touched.
    m_c.execCommand(kDropStagedNotes);
    m_c.execCommand(kCreateStagedNotes);
    // The short names are the :d, :t and :n of the staging text, each used there twice: once for
    // notes linked to the order and once for notes with lines made from it. The union lists a note
    // found both ways once.
    Params p = keyParams(k, kShortDocKeyNames);
    // The two extra values are set only for the single note, as the statement for all notes has no
    // :da or :na placeholder.
    if (onlyNote) {
        p.set(QStringLiteral("da"), onlyNote->data);
        p.set(QStringLiteral("na"), onlyNote->nr);
    }
    // Finding no note is not an error: the table is then left empty, and the caller is not told.
    m_c.execCommand(onlyNote ? kStageOneNote : kStageNotes, p);
}

// Takes no order key, because the source notes are read from the temporary table.
// stageNotesToInvoice() must therefore have run before, on the same connection, since another
// session cannot see that table.
void ClientOrderService::invoiceStagedNotes(const InvoiceOfNotes& i) {
    // The store and the invoice number are sent as null. The function's result is not read, so the
    // number of the new invoice is not available from this call.
    callFunction(m_c, "o_gen_generare_doc_din_docuri", kInvoiceStagedNotes,
                 {{QStringLiteral("pemitent"), i.emitent},
                  {QStringLiteral("ppartenerpunctlucru"), i.punctLucru},
                  {QStringLiteral("pmag"), Value()},
                  {QStringLiteral("pdatadoc"), i.data},
                  {QStringLiteral("ptipdoc"), i.tipDoc},
                  {QStringLiteral("pnrdoc"), Value()},
                  {QStringLiteral("pmodgenerare"), i.modGenerare}});
}

// Unlike the staged way, this takes one call: the order's key goes straight to the function, along
// with the key of a delivery note from `i`, and no temporary table has to be prepared. The invoice
// number the function reports is returned.
QString ClientOrderService::invoiceFromOrderNotes(const DocumentKey& k, const InvoiceFromNotes& i) {
    const Result r = callFunction(m_c, "o_gen_fact_din_avizele_cmdc", kInvoiceFromOrderNotes,
                                  {{QStringLiteral("pemitent"), i.emitent},
                                   {QStringLiteral("pdatacmdc"), k.dataDoc},
                                   {QStringLiteral("ptipcmdc"), k.tipDoc},
                                   {QStringLiteral("pnrcmdc"), k.nrDoc},
                                   {QStringLiteral("pmodgenerare"), i.modGenerare},
                                   {QStringLiteral("pdatafact"), i.data},
                                   {QStringLiteral("ptipfact"), i.tipDoc},
                                   {QStringLiteral("pmonedafact"), i.moneda},
                                   {QStringLiteral("pdataavzc"), i.dataAviz},
                                   {QStringLiteral("ptipavzc"), i.tipAviz},
                                   {QStringLiteral("pnravzc"), i.nrAviz}});
    return r.value(0, QStringLiteral("pnrfact")).asString();
}

// The parameters ending in cmdc identify the order, those ending in doc the document to be made
// from what is left to deliver. Type and currency are passed as Values, so a null reaches the
// function as null.
QString ClientOrderService::documentFromRest(const DocumentKey& k, const QString& emitent, const QDate& data,
                                             const Value& tipDoc, const Value& moneda) {
    const Result r = callFunction(m_c, "o_gen_doc_din_rest_livr_cmdc", kDocumentFromRest,
                                  {{QStringLiteral("pemitent"), emitent},
                                   {QStringLiteral("pdatadoc"), data},
                                   {QStringLiteral("ptipdoc"), tipDoc},
                                   {QStringLiteral("pmonedadoc"), moneda},
                                   {QStringLiteral("pdatacmdc"), k.dataDoc},
                                   {QStringLiteral("ptipcmdc"), k.tipDoc},
                                   {QStringLiteral("pnrcmdc"), k.nrDoc}});
    return r.value(0, QStringLiteral("pnumere")).asString();
}

// The new order is numbered by the caller, unlike the other generated documents here, whose number
// is sent as null or not sent at all.
Result ClientOrderService::unreservedProductsOrder(const DocumentKey& k, const QDate& data, const QString& nr,
                                                   const QString& emitent) {
    // The order's type is used twice, for the base document and for the new one, so both are of
    // the same kind. The issuer is passed under the name poperator.
    return callFunction(m_c, "o_generare_cmd_nerezervate", kUnreservedProductsOrder,
                        {{QStringLiteral("pdata_doc_baza"), k.dataDoc},
                         {QStringLiteral("ptip_doc_baza"), k.tipDoc},
                         {QStringLiteral("pnr_doc_baza"), k.nrDoc},
                         {QStringLiteral("pdata_doc"), data},
                         {QStringLiteral("ptip_doc"), k.tipDoc},
                         {QStringLiteral("pnr_doc"), nr},
                         {QStringLiteral("poperator"), emitent}});
}

// One flag picks both the function name and the statement; they must change together, or an error
// would be reported under the wrong function. Both functions take the same four parameters, which
// is why a single list serves.
void ClientOrderService::logisticsDocuments(const DocumentKey& k, const QString& emitent, bool invoices) {
    callFunction(m_c, invoices ? "o_gen_generare_cmdc_factci_belvarin" : "o_gen_generare_cmdc_avzc_belvarin",
                 invoices ? kLogisticsInvoices : kLogisticsNotes,
                 {{QStringLiteral("pemitent"), emitent},
                  {QStringLiteral("pdatadocsursa"), k.dataDoc},
                  {QStringLiteral("ptipdocsursa"), k.tipDoc},
                  {QStringLiteral("pnrdocsursa"), k.nrDoc}});
}

// Returns the function's text unchanged, and only asks for the state; reserve() and the two
// cancelling methods are the ones that act on it.
QString ClientOrderService::reservationState(const DocumentKey& k) {
    return callFunction(m_c, "o_cmdc_rezervare_stare", kReservationState, keyParams(k, kProcDocKeyNames))
        .value(0, 0)
        .asString();
}

// The key names are shared with the other procedures, and the issuer is added for this one. The
// text returned is the function's own answer, whereas a refusal raised as an error arrives as a
// FunctionError.
QString ClientOrderService::reserve(const DocumentKey& k, const QString& emitent) {
    return callFunction(m_c, "o_cmdc_rezervare", kReserve,
                        keyParams(k, kProcDocKeyNames).set(QStringLiteral("pemitent"), emitent))
        .value(0, 0)
        .asString();
}

// Applies to the whole order, so it needs neither a line nor an issuer, as cancelLineReservation()
// does.
void ClientOrderService::cancelReservation(const DocumentKey& k) {
    callFunction(m_c, "o_cmdc_rezervare_anul", kCancelReservation, keyParams(k, kProcDocKeyNames));
}

// `scv` picks the line within the order given by the key, and the issuer goes along with it.
void ClientOrderService::cancelLineReservation(const DocumentKey& k, int scv, const QString& emitent) {
    callFunction(
        m_c, "o_cmdc_rezervare_anul_pozitie", kCancelLineReservation,
        keyParams(k, kProcDocKeyNames).set(QStringLiteral("pscv"), scv).set(QStringLiteral("pemitent"), emitent));
}

// Shares its signature and parameters with discountLines(); only the function differs, so swapping
// the two would compile and run without complaint. The percentage is passed as a Decimal, which
// avoids binary rounding, and the issuer goes in as puser.
void ClientOrderService::discountOnPrices(const DocumentKey& k, const Decimal& percent, const QString& emitent) {
    callFunction(
        m_c, "o_cmdc_discount_preturi", kDiscountOnPrices,
        keyParams(k, kProcDocKeyNames).set(QStringLiteral("pdiscount"), percent).set(QStringLiteral("puser"), emitent));
}

void ClientOrderService::discountLines(const DocumentKey& k, const Decimal& percent, const QString& emitent) {
    callFunction(
        m_c, "o_cmdc_discount_pozitie_separata", kDiscountLines,
        keyParams(k, kProcDocKeyNames).set(QStringLiteral("pdiscount"), percent).set(QStringLiteral("puser"), emitent));
}

// These functions take nothing but the order's key, so one set of parameters serves all the cases.
// They change data in the database, and any lines the caller has already loaded must be read again
// to show it.
void ClientOrderService::runPriceFunction(PriceFunction f, const DocumentKey& k) {
    const Params p = keyParams(k, kProcDocKeyNames);
    // There is no default case, which lets the compiler warn when a new PriceFunction value is not
    // handled; until it is, such a value would do nothing.
    switch (f) {
        case PriceFunction::LineDiscounts:
            callFunction(m_c, "o_generare_pozitii_discount", kLineDiscounts, p);
            break;
        case PriceFunction::PricesFromLineDiscounts:
            callFunction(m_c, "o_calc_pret_pozitii_discount", kPricesFromLineDiscounts, p);
            break;
        case PriceFunction::ExtractVat:
            callFunction(m_c, "o_extragere_tva", kExtractVat, p);
            break;
        case PriceFunction::AddVat:
            callFunction(m_c, "o_extragere_tva_anulare", kAddVat, p);
            break;
        case PriceFunction::PolicyPrices:
            callFunction(m_c, "o_revenire_pret_initial", kPolicyPrices, p);
            break;
    }
}

// Gives back the statement as text and does not run it. The key is written into it as literals, so
// the text is valid for this one order and must be built anew for another.
QString ClientOrderService::generatedDocumentsQuery(const DocumentKey& k) {
    // The three-argument arg() replaces the markers in one pass, so a document number that itself
    // contains %1 is not expanded again. The date is written year first, which the database reads
    // the same way under any date style. A type Cmd_C and number 12 end up as 'Cmd_C' and '12'.
    return kGeneratedDocumentsText.arg(quoted(k.dataDoc.toString(QStringLiteral("yyyy-MM-dd"))), quoted(k.tipDoc),
                                       quoted(k.nrDoc));
}

} // namespace qir
