/*
 * Runs the statements that disassemble the article of one document line. The line's four-part key
 * goes into nearly every call, and the shared state is the line's rows in
 * doc_poz_piese_recuperate, which are proposed or generated by database functions, adjusted by the
 * updates and deletes here, and read back by firstPart. Receipts and vouchers are made and removed
 * by database functions that answer with a message. Only generateDocuments opens a transaction of
 * its own; the other methods leave that to the caller.
 */
#include "production/service/DisassemblyService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kOperatorWarehouses =
    QStringLiteral("select magazie_sursa_default, magazie_dest_default from emitent where emitent = :em");
const QString kProposeParts =
    QStringLiteral("select nr_piese from o_productie_pvd_propunere(:data_doc, :tip_doc, :nr_doc, :scv, :emitent)");
// Zeroes the unit value on all parts of the line, whatever their state.
const QString kClearValues = QStringLiteral(
    "update doc_poz_piese_recuperate set val_unitara_recuperata = 0 where data_doc = :data_doc and tip_doc = :tip_doc "
    "and nr_doc = :nr_doc and scv = :scv");
const QString kGenerateDocuments = QStringLiteral(
    "select mesaj from o_productie_generare_NIR_dezasamblare(:data_doc, :tip_doc, :nr_doc, :scv, :magazie_bc, :cant, "
    ":emitent, :da_nu_bc)");
const QString kDeleteDocuments =
    QStringLiteral("select mesaj from o_productie_stergere_doc_dezasamblare(:data_doc ,:tip_doc ,:nr_doc,:scv )");
const QString kDeleteParts = QStringLiteral(
    "delete from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc =:nr_doc and "
    "scv =:scv");
// The order decides which part firstPart returns; este_defecta only settles rows with the same
// pair of parts.
const QString kParts = QStringLiteral(
    "select piesa_standard, piesa_recuperata from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = "
    ":tip_doc and nr_doc = :nr_doc and scv = :scv order by piesa_standard, piesa_recuperata, este_defecta");
// A row counts as unchosen while its recovered part is still the same as the standard part. A row
// with a null recovered part is not matched by the comparison and stays.
const QString kDeleteUnchosenParts =
    QStringLiteral("delete from doc_poz_piese_recuperate where data_doc = :data_doc and tip_doc = :tip_doc and "
                   "nr_doc = :nr_doc and scv = :scv and piesa_standard = piesa_recuperata");
const QString kSearchRecipes = QStringLiteral("select o_productie_cautare_reteta(:grupa_articol)");
const QString kAssociateRecipe =
    QStringLiteral("select o_productie_asociere_reteta(:pdata_doc, :ptip_doc, :pnr_doc, :pscv, :particol, :pemitent)");
// There is no condition on the part, so each part of the line receives the same quantity.
const QString kRecoveredQuantity = QStringLiteral(
    "update doc_poz_piese_recuperate set cant_recuperata = :pcant where data_doc = :pdata_doc and tip_doc = "
    ":ptip_doc and nr_doc = :pnr_doc and scv = :pscv");
const QString kGenerateParts =
    QStringLiteral("select * from o_productie_generare_dezasamblare(:data_doc,:tip_doc ,:nr_doc,:scv ,:emitent)");

// the usual disassembly warehouse when it exists, else the operator's default source
const QString kProposedWarehouse = QStringLiteral(
    "select coalesce((select magazie from magazie where magazie = '0024'), "
    "(select e.magazie_sursa_default from emitent e join magazie m on m.magazie = e.magazie_sursa_default "
    "where e.emitent = :em))");
QIR_SQL_STATEMENT("production", "pvd/emitent", kOperatorWarehouses)
QIR_SQL_STATEMENT("production", "pvd/magaziePropusa", kProposedWarehouse)
QIR_SQL_STATEMENT("production", "pvd/o_productie_pvd_propunere", kProposeParts, "o_productie_pvd_propunere")
QIR_SQL_STATEMENT("production", "pvd/valZero", kClearValues)
QIR_SQL_STATEMENT("production", "pvd/o_productie_generare_nir_dezasamblare", kGenerateDocuments,
                  "o_productie_generare_nir_dezasamblare")
QIR_SQL_STATEMENT("production", "pvd/o_productie_stergere_doc_dezasamblare", kDeleteDocuments,
                  "o_productie_stergere_doc_dezasamblare")
QIR_SQL_STATEMENT("production", "pvd/stergerePiese", kDeleteParts)
QIR_SQL_STATEMENT("production", "pvd/deleteUnchosenParts", kDeleteUnchosenParts)
QIR_SQL_STATEMENT("production", "retete/piese", kParts)
QIR_SQL_STATEMENT("production", "retete/o_productie_cautare_reteta", kSearchRecipes, "o_productie_cautare_reteta")
QIR_SQL_STATEMENT("production", "retete/o_productie_asociere_reteta", kAssociateRecipe, "o_productie_asociere_reteta")
QIR_SQL_STATEMENT("production", "retete/cantitate", kRecoveredQuantity)
QIR_SQL_STATEMENT("production", "stoc service/o_productie_generare_dezasamblare", kGenerateParts,
                  "o_productie_generare_dezasamblare")

// The line's key as parameters, their names prefixed (the recipe functions' "p").
Params lineKey(const DocumentLineRef& l, const QString& prefix = {}) {
    // With the prefix "p" the names become pdata_doc, ptip_doc, pnr_doc and pscv; without one they
    // are the plain column names. A prefix that differs from the statement's placeholders leaves
    // these unbound.
    return Params{{prefix + QStringLiteral("data_doc"), Value(l.dataDoc)},
                  {prefix + QStringLiteral("tip_doc"), Value(l.tipDoc)},
                  {prefix + QStringLiteral("nr_doc"), Value(l.nrDoc)},
                  {prefix + QStringLiteral("scv"), Value(l.scv)}};
}
} // namespace

// Returns the source warehouse first and the destination second, in the order of the statement's
// columns.
QPair<Value, Value> DisassemblyService::operatorWarehouses(const Value& emitent) {
    const Result e = m_c.exec(kOperatorWarehouses, Params{{QStringLiteral("em"), emitent}});
    // An unknown operator gives a pair of default values rather than an error.
    if (e.rowCount() == 0) return {};
    return {e.value(0, 0), e.value(0, 1)};
}

// The operator's default source counts only if it is also found in magazie, because of the join.
// When neither warehouse exists the result is null, which the caller has to expect.
Value DisassemblyService::proposedWarehouse(const Value& emitent) {
    return m_c.scalar(kProposedWarehouse, Params{{QStringLiteral("em"), emitent}});
}

// Called for what the database function does; the nr_piese it returns is not passed on.
void DisassemblyService::proposeParts(const DocumentLineRef& l, const QString& emitent) {
    Params p = lineKey(l);
    p.set(QStringLiteral("emitent"), Value(emitent));
    m_c.exec(kProposeParts, p);
}

QString DisassemblyService::generateDocuments(const DocumentLineRef& l, const Value& magazieBc, const Value& cant,
                                              const QString& emitent) {
    // Clearing the values and generating the documents belong together. The commit is reached only
    // when both calls have returned, so an exception from the generation does not leave the parts
    // committed with zero values.
    Transaction tx(m_c);
    m_c.execCommand(kClearValues, lineKey(l));
    // The last argument asks for the voucher along with the receipt. generateReceipt can also be
    // called directly, but then the values are not cleared first and no transaction is opened
    // here.
    const QString mesaj = generateReceipt(l, magazieBc, cant, emitent, true);
    tx.commit();
    return mesaj;
}

QString DisassemblyService::generateReceipt(const DocumentLineRef& l, const Value& magazieBc, const Value& cant,
                                            const QString& emitent, bool withVoucher) {
    Params p = lineKey(l);
    p.set(QStringLiteral("magazie_bc"), magazieBc);
    p.set(QStringLiteral("cant"), cant);
    p.set(QStringLiteral("emitent"), Value(emitent));
    // The one switch between the two uses of the function: true with a voucher, false for the
    // receipt alone. The warehouse and quantity are passed in both cases.
    p.set(QStringLiteral("da_nu_bc"), Value(withVoucher));
    const Value v = m_c.scalar(kGenerateDocuments, p);
    // A null message is turned into an empty text, so callers need not tell the two apart.
    return v.isNull() ? QString() : v.asString();
}

// Narrower than deleteParts, which empties the whole line: rows where a different part was chosen
// survive.
void DisassemblyService::deleteUnchosenParts(const DocumentLineRef& l) {
    m_c.execCommand(kDeleteUnchosenParts, lineKey(l));
}

// The returned text is the database function's own message about the deletion.
QString DisassemblyService::deleteDocuments(const DocumentLineRef& l) {
    return m_c.scalar(kDeleteDocuments, lineKey(l)).asString();
}

void DisassemblyService::deleteParts(const DocumentLineRef& l) { m_c.execCommand(kDeleteParts, lineKey(l)); }

// Yields the standard and the recovered part of the first row, or nothing when the line has no
// parts. The whole list is fetched although one row is used.
std::optional<QPair<QString, QString>> DisassemblyService::firstPart(const DocumentLineRef& l) {
    const Result parts = m_c.exec(kParts, lineKey(l));
    if (parts.rowCount() == 0) return std::nullopt;
    return qMakePair(parts.value(0, 0).asString(), parts.value(0, 1).asString());
}

// Works on an article group and not on a line, so no line key is bound. The function's result is
// dropped; it is run for its effect in the database.
void DisassemblyService::searchRecipes(const QString& grupaArticol) {
    m_c.scalar(kSearchRecipes, Params{{QStringLiteral("grupa_articol"), Value(grupaArticol)}});
}

void DisassemblyService::associateRecipe(const DocumentLineRef& l, const Value& articol, const QString& emitent) {
    // This function's parameters carry a "p" in front, so the key is built with that prefix and
    // the two further names are written out with it.
    Params p = lineKey(l, QStringLiteral("p"));
    p.set(QStringLiteral("particol"), articol);
    p.set(QStringLiteral("pemitent"), Value(emitent));
    m_c.scalar(kAssociateRecipe, p);
}

void DisassemblyService::setRecoveredQuantity(const DocumentLineRef& l, const Value& cant) {
    // The prefixed key is needed here as well, although this is a plain update and not a function
    // call.
    Params p = lineKey(l, QStringLiteral("p"));
    p.set(QStringLiteral("pcant"), cant);
    m_c.execCommand(kRecoveredQuantity, p);
}

// Takes the same parameters as proposeParts but calls a different database function. The rows it
// returns are ignored; firstPart reads the line's parts from the table.
void DisassemblyService::generateParts(const DocumentLineRef& l, const QString& emitent) {
    Params p = lineKey(l);
    p.set(QStringLiteral("emitent"), Value(emitent));
    m_c.exec(kGenerateParts, p);
}

} // namespace qir
