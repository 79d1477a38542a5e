/*
 * Runs the goods-receipt statements and stored functions on the connection handed to the service,
 * turning results into plain values, optionals and small structs. Fixed SQL sits in constants at
 * the top, while longer argument lists go through StoredProc or generationCall. Results are read
 * by column position, so a select list and the code reading it have to change together. Some work
 * passes through session temporary tables: stageTransferNotes must come before the warehouse form
 * of generateTransferNote and markIssuedTransferNotes, and stageScannerFile before
 * checkScannerFile. Database errors reach the caller except in workPointOwnPricePolicy and in the
 * drop that starts stageTransferNotes.
 */
#include "stock/nir/ReceiptService.h"
#include "app/families/DocRules.h"
#include "app/services/AppService.h"
#include <algorithm>
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"
#include "stock/GenerationService.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// The select list has the same order as labelSourceColumns(); labelSource returns bare values
// without names, so a column added or moved here must be added or moved there as well.
const QString kLabelSource = QStringLiteral(
    "select articol, cod_bare, cod_art, nr_buc_dorite, da_nu_listare, adaos, pret_raft, proc_tva, um, pret "
    "from o_stoc_listare_cod_bare_din_doc(:data_doc, :tip_doc, :nr_doc, :pl)");
// The coalesce makes an empty flag false, so an existing work point yields a definite answer and
// only a missing row is left to mean "unknown".
const QString kWorkPointOwnPricePolicy =
    QStringLiteral("select coalesce(da_nu_pret_pe_punct_lucru, false) from eu_punct_lucru where eu_punct_lucru = :pl");
const QString kRebuildLabelList = QStringLiteral("select o_stoc_eticheta_list_refa(:data_doc, :tip_doc, :nr_doc, :pl)");
const QString kRebuildBarcodeList =
    QStringLiteral("select o_stoc_codbare_list_refa(:data_doc, :tip_doc, :nr_doc, :pl)");
const QString kMultiplyBarcodes = QStringLiteral("select o_multipl_poz_nir_cb(:data_doc, :tip_doc, :nr_doc)");
// The session_key condition keeps the update to this session's rows. The table is shared by
// sessions, so without it one operator's tick would change the lists of others.
const QString kTickLabelList =
    QStringLiteral("update eticheta_list set da_nu_listare = :on where session_key = qir_session_key()");
const QString kTickBarcodeList =
    QStringLiteral("update codbare_list set da_nu_listare = :on where session_key = qir_session_key()");
const QString kSessionKey = QStringLiteral("select qir_session_key()");
const QString kLabelTemplates = QStringLiteral(
    "select r_java_service from raport_tipizate where tipizat = 'EtichetaArt' and coalesce(r_java_service, '') <> '' "
    "order by cod_tipizat desc");
// emitent comes before articol here, the reverse of the fields in ArticlePrice; articlePrice swaps
// them back by index.
const QString kArticlePrice =
    QStringLiteral("select emitent, articol, pret_vanz_lei, proc_tva from articol where articol = :particol");
// The inner join gives no row for an article without a price group, a case priceGroupMarkup
// answers with its defaults. The coalesces cover a group whose percentages are empty.
const QString kPriceGroupMarkup = QStringLiteral(
    "select coalesce(g.proc_adaos_preferat, 0), coalesce(g.proc_abatere_pret_raft, 0) "
    "from articol a join gr_articol_pret g on g.gr_articol_pret = a.gr_articol_pret where a.articol = :particol");
// A null :emitent keeps the operator already stored, so one statement serves both ways of saving.
// The ::text cast gives the parameter a type even when null is bound.
const QString kSetSalePrice = QStringLiteral(
    "update articol set pret_vanz_lei = :pret, emitent = coalesce(:emitent::text, emitent) where articol = :particol");

// The order is that of the fields of ArticleByCode, which articleByCode fills by position.
const QString kArticleByCode = QStringLiteral(
    "select articol, pret_intrare_lei, um, proc_tva, conts_cump, conta_cump from articol where cod_art = :pCod_Art");
const QString kTransformUnits = QStringLiteral("select o_transformare_nir(:data_doc, :tip_doc, :nr_doc)");
const QString kUpdateDeliveryPrices = QStringLiteral("select o_actualizare_PLivrare(:data_doc, :tip_doc, :nr_doc)");
// The inner select finds one document: among those with a commission whose source warehouse is
// :magazie, the latest by date, then by highest number. All its members are copied under the new
// key with their scv unchanged. When no document qualifies, the comparison is with null and
// nothing is inserted.
const QString kCopyLatestCommission = QStringLiteral(R"(
insert into doc_comisie_receptie (data_doc, tip_doc, nr_doc, scv, nume_persoana)
select :data_doc, :tip_doc, :nr_doc, c.scv, c.nume_persoana
  from doc_comisie_receptie c
 where (c.data_doc, c.tip_doc, c.nr_doc) =
       (select c2.data_doc, c2.tip_doc, c2.nr_doc from doc_comisie_receptie c2
          join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (c2.data_doc, c2.tip_doc, c2.nr_doc)
         where d.magazie_sursa = :magazie
         order by c2.data_doc desc, c2.nr_doc desc limit 1)
 order by c.scv)");
// on the session's temporary table temp_NIR_BT (not planned: it exists only in the session that made it)
const QString kStageTransferNotes = QStringLiteral(R"(CREATE temp TABLE temp_NIR_BT as
select l.data_doc, l.tip_doc, l.nr_doc, l.magazie, b.data_doc as data_doc_BT, b.tip_doc as tip_doc_BT,
       b.nr_doc as nr_doc_BT, b.magazie_dest as magazie_dest_BT
  from (select distinct data_doc, tip_doc, nr_doc, magazie from doc_poz
         where data_doc = :pdata_doc and tip_doc = :ptip_doc and nr_doc = :pnr_doc) l
  left join doc b on (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (l.data_doc, l.tip_doc, l.nr_doc)
                 and b.magazie_dest = l.magazie and b.tip_doc = 'BT'
 order by l.magazie)");
// Only rows that find a BT note based on the receipt and sent to their own warehouse are touched;
// the others keep what staging gave them.
const QString kMarkIssuedTransferNotes = QStringLiteral(R"(
update temp_NIR_BT t set data_doc_bt = b.data_doc, tip_doc_bt = b.tip_doc, nr_doc_bt = b.nr_doc,
       magazie_dest_bt = b.magazie_dest
  from doc b
 where (b.data_doc_baza, b.tip_doc_baza, b.nr_doc_baza) = (t.data_doc, t.tip_doc, t.nr_doc)
   and b.tip_doc = 'BT' and b.magazie_dest = t.magazie)");

// The three counts are read by position into LaterDecreasesUndone: indirect, direct, receipts.
const QString kUndoLaterDecreases =
    QStringLiteral("select nr_indirecte, nr_directe, nr_receptii "
                   "from o_nir_anulare_scaderi_ulterioare(:data_doc, :tip_doc, :nr_doc, :emitent, :documente)");

const QString kCheckScannerRows = QStringLiteral("select o_verificare_pad_randuri()");
const QString kCheckScannerFile =
    QStringLiteral("select pnr from o_verificare_import_pad(:data_doc, :tip_doc, :nr_doc)");

// Each constant above is entered here except the two that work on temp_NIR_BT. Where a last
// argument is given, it names the database function in lower case, as PostgreSQL folds unquoted
// names: o_actualizare_PLivrare is entered as o_actualizare_plivrare.
QIR_SQL_STATEMENT("stock", "nir/articleByCode", kArticleByCode)
QIR_SQL_STATEMENT("stock", "nir/o_verificare_import_pad", kCheckScannerFile, "o_verificare_import_pad")
QIR_SQL_STATEMENT("stock", "nir/o_verificare_pad_randuri", kCheckScannerRows, "o_verificare_pad_randuri")
QIR_SQL_STATEMENT("stock", "nir/o_nir_anulare_scaderi_ulterioare", kUndoLaterDecreases,
                  "o_nir_anulare_scaderi_ulterioare")
QIR_SQL_STATEMENT("stock", "nir/o_transformare_nir", kTransformUnits, "o_transformare_nir")
QIR_SQL_STATEMENT("stock", "nir/o_actualizare_plivrare", kUpdateDeliveryPrices, "o_actualizare_plivrare")
QIR_SQL_STATEMENT("stock", "nir/copyLatestCommission", kCopyLatestCommission)
QIR_SQL_STATEMENT("stock", "nir/labelSource", kLabelSource, "o_stoc_listare_cod_bare_din_doc")
QIR_SQL_STATEMENT("stock", "nir/workPointOwnPricePolicy", kWorkPointOwnPricePolicy)
QIR_SQL_STATEMENT("stock", "nir/o_stoc_eticheta_list_refa", kRebuildLabelList, "o_stoc_eticheta_list_refa")
QIR_SQL_STATEMENT("stock", "nir/o_stoc_codbare_list_refa", kRebuildBarcodeList, "o_stoc_codbare_list_refa")
QIR_SQL_STATEMENT("stock", "nir/o_multipl_poz_nir_cb", kMultiplyBarcodes, "o_multipl_poz_nir_cb")
QIR_SQL_STATEMENT("stock", "nir/tickLabelList", kTickLabelList)
QIR_SQL_STATEMENT("stock", "nir/tickBarcodeList", kTickBarcodeList)
QIR_SQL_STATEMENT("stock", "nir/sessionKey", kSessionKey)
QIR_SQL_STATEMENT("stock", "nir/labelTemplates", kLabelTemplates)
QIR_SQL_STATEMENT("stock", "nir/articlePrice", kArticlePrice)
QIR_SQL_STATEMENT("stock", "nir/priceGroupMarkup", kPriceGroupMarkup)
QIR_SQL_STATEMENT("stock", "nir/setSalePrice", kSetSalePrice)

} // namespace

// Lets a caller find a value's index in a labelSource row by name: pret_raft is at 6 and pret at
// 9. The list is built once and returned by reference.
const QStringList& ReceiptService::labelSourceColumns() {
    static const QStringList c{"articol",   "cod_bare", "cod_art", "nr_buc_dorite", "da_nu_listare", "adaos",
                               "pret_raft", "proc_tva", "um",      "pret"};
    return c;
}

// Copies the whole result into vectors, so the rows outlive the Result. A receipt without label
// rows gives an empty vector.
std::vector<std::vector<Value>> ReceiptService::labelSource(const DocumentKey& k, const QString& workPoint) {
    Params p = keyParams(k);
    p.set(QStringLiteral("pl"), Value(workPoint));
    const Result r = m_c.exec(kLabelSource, p);
    std::vector<std::vector<Value>> rows;
    rows.reserve(size_t(r.rowCount()));
    for (int i = 0; i < r.rowCount(); ++i) {
        std::vector<Value> row;
        for (int c = 0; c < r.columnCount(); ++c) row.push_back(r.value(i, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// An unknown work point and a failed statement both end as nullopt, so the caller cannot tell them
// apart and has to choose a meaning for "none"; modifPretOutcome counts it as true.
std::optional<bool> ReceiptService::workPointOwnPricePolicy(const QString& workPoint) {
    try {
        const Result r = m_c.exec(kWorkPointOwnPricePolicy, {{QStringLiteral("pl"), Value(workPoint)}});
        if (r.rowCount() == 0) return std::nullopt;
        return r.value(0, 0).asBool();
    } catch (const DbError&) {
        return std::nullopt;
    }
}

// Both functions take the same four parameters and return a count, so only the statement differs.
// Anything other than Labels goes to the barcode list, which matters if LabelList gains a value.
int ReceiptService::rebuildList(LabelList list, const DocumentKey& k, const QString& workPoint) {
    Params p = keyParams(k);
    p.set(QStringLiteral("pl"), Value(workPoint));
    return m_c.scalar(list == LabelList::Labels ? kRebuildLabelList : kRebuildBarcodeList, p).asInt();
}

int ReceiptService::multiplyBarcodes(const DocumentKey& k) {
    return m_c.scalar(kMultiplyBarcodes, keyParams(k)).asInt();
}

void ReceiptService::tickList(LabelList list, bool on) {
    m_c.execCommand(list == LabelList::Labels ? kTickLabelList : kTickBarcodeList, {{QStringLiteral("on"), Value(on)}});
}

QString ReceiptService::sessionKey() { return m_c.scalar(kSessionKey).asString(); }

QStringList ReceiptService::labelTemplates() {
    const Result r = m_c.exec(kLabelTemplates);
    QStringList names;
    for (int i = 0; i < r.rowCount(); ++i) names << r.value(i, 0).asString();
    return names;
}

std::optional<ReceiptService::ArticlePrice> ReceiptService::articlePrice(const QString& articol) {
    const Result r = m_c.exec(kArticlePrice, {{QStringLiteral("particol"), Value(articol)}});
    if (r.rowCount() == 0) return std::nullopt;
    // Index 1 is the article and index 0 the operator. The price stays a Value so that a null
    // price remains distinct from a price of 0, while the VAT rate is converted at once.
    return ArticlePrice{r.value(0, 1).asString(), r.value(0, 0).asString(), r.value(0, 2), r.value(0, 3).asDecimal()};
}

ReceiptService::PriceGroupMarkup ReceiptService::priceGroupMarkup(const QString& articol) {
    const Result r = m_c.exec(kPriceGroupMarkup, {{QStringLiteral("particol"), Value(articol)}});
    if (r.rowCount() == 0) return {};
    return {r.value(0, 0).asDecimal(), r.value(0, 1).asDecimal()};
}

// Success is judged by the rows the update matched, not by whether the price differs: writing the
// price already stored still returns true.
bool ReceiptService::setSalePrice(const QString& articol, const Decimal& price, const std::optional<QString>& emitent) {
    return m_c.execCommand(kSetSalePrice, {{QStringLiteral("pret"), Value(price)},
                                           {QStringLiteral("emitent"), emitent ? Value(*emitent) : Value()},
                                           {QStringLiteral("particol"), Value(articol)}}) > 0;
}

// ----------------------------------------------------------------- the editor

void ReceiptService::rescaleLine(const DocumentKey& k, const Value& scv, const Value& oldQty, const Value& newQty) {
    // The set calls follow positional(), so keep their order in step with the procedure's
    // parameters. The old quantity goes before the new one; both are plain Values, so the compiler
    // would not notice a swap.
    StoredProc(&m_c, QStringLiteral("o_nir_recalculare_pozitie"))
        .positional()
        .set(QStringLiteral("pdata_doc"), k.dataDoc)
        .set(QStringLiteral("ptip_doc"), k.tipDoc)
        .set(QStringLiteral("pnr_doc"), k.nrDoc)
        .set(QStringLiteral("pscv"), scv)
        .set(QStringLiteral("pcant_veche"), oldQty)
        .set(QStringLiteral("pcant_noua"), newQty)
        .execute();
}

// The fields stay as Values, so nulls in the catalogue reach the receipt line as nulls. Only the
// first row is read.
std::optional<ReceiptService::ArticleByCode> ReceiptService::articleByCode(const QString& codArt) {
    const Result r = m_c.exec(kArticleByCode, {{QStringLiteral("pCod_Art"), Value(codArt)}});
    if (r.rowCount() == 0) return std::nullopt;
    return ArticleByCode{r.value(0, 0), r.value(0, 1), r.value(0, 2), r.value(0, 3), r.value(0, 4), r.value(0, 5)};
}

void ReceiptService::deleteLines(const DocumentKey& k) { docrules::deleteDocumentLines(m_c, k); }

// The lines go first: with the order reversed, the links would still be in use by their lines and
// would be kept. An error in either step leaves before the commit, so the lines are not lost on
// their own.
void ReceiptService::cancelGeneration(const DocumentKey& k) {
    Transaction tx(m_c);
    docrules::deleteDocumentLines(m_c, k);
    docrules::deleteGenerationSources(m_c, k);
    tx.commit();
}

bool ReceiptService::generateFromSources(const DocumentKey& k, const QString& operatorName) {
    return StoredProc(&m_c, QStringLiteral("o_gen_nir_din_doc_creare"))
        .positional()
        .set(QStringLiteral("pdata_doc"), k.dataDoc)
        .set(QStringLiteral("ptip_doc"), k.tipDoc)
        .set(QStringLiteral("pnr_doc"), k.nrDoc)
        .set(QStringLiteral("poperator"), operatorName)
        .scalar()
        .asBool();
}

// The receipt being filled comes first and the source second. Both are DocumentKeys, so swapped
// arguments would still compile.
void ReceiptService::generateFromOneSource(const DocumentKey& k, const DocumentKey& source) {
    StoredProc(&m_c, QStringLiteral("o_gen_nir_din_doc_sursa"))
        .positional()
        .set(QStringLiteral("pdata_doc"), k.dataDoc)
        .set(QStringLiteral("ptip_doc"), k.tipDoc)
        .set(QStringLiteral("pnr_doc"), k.nrDoc)
        .set(QStringLiteral("pdata_doc_sursa"), source.dataDoc)
        .set(QStringLiteral("ptip_doc_sursa"), source.tipDoc)
        .set(QStringLiteral("pnr_doc_sursa"), source.nrDoc)
        .execute();
}

QString ReceiptService::nextNumber(const QString& tipDoc, const QString& emitent, const Value& magazie,
                                   const QDate& data) {
    return AppService::nextNumberOfKind(m_c, Value(tipDoc), Value(emitent), magazie, Value(data)).asString();
}

// The voucher takes the receipt's own date, unlike a transfer note, which carries its own. Its
// number comes from the caller in v.nrDoc, and nothing is returned.
void ReceiptService::generateConsumptionVoucher(const VoucherOfReceipt& v) {
    generationCall(m_c, QStringLiteral("o_gen_generare_bc"),
                   {v.receipt.dataDoc, QStringLiteral("BC"), v.nrDoc, v.magazie, v.emitent, v.emitent, v.comInt, v.loc,
                    v.euPunctLucru, v.receipt},
                   GenerationOrder::Generation)
        .set("operarestoc", true)
        .execute();
}

// Built like the consumption voucher, but with its own date, the destination warehouse and the two
// transfer accounts, and with the note's number read back. This overload needs no staged table, as
// the receipt is passed in.
QString ReceiptService::generateTransferNote(const TransferOfReceipt& t) {
    return generationCall(m_c, QStringLiteral("o_gen_generare_bt"),
                          {t.dataDoc, QStringLiteral("BT"), t.nrDoc, t.magazieDest, t.emitent, t.emitent, t.comInt,
                           t.loc, t.euPunctLucru, t.receipt},
                          GenerationOrder::Generation)
        .set("operarestoc", true)
        .set("conts_doc", t.contS)
        .set("conta_doc", t.contA)
        .scalar()
        .asString();
}

// Stages one row per warehouse on the receipt's lines, with empty BT columns where no note exists
// yet; a warehouse with several notes gets a row for each. An error from the drop is ignored, but
// if the old table is still there the create fails and the caller sees that error. The statement
// names its parameters pdata_doc, ptip_doc and pnr_doc, hence kProcDocKeyNames.
void ReceiptService::stageTransferNotes(const DocumentKey& k) {
    try {
        m_c.execCommand(QStringLiteral("drop table if exists temp_NIR_BT;"));
    } catch (const DbError&) {
    }
    m_c.execCommand(kStageTransferNotes, keyParams(k, kProcDocKeyNames));
}

// No document key is passed: the receipt is the one last staged in temp_NIR_BT on this connection.
// Call markIssuedTransferNotes afterwards, since this call does not itself run the update that
// shows the new note on its row.
bool ReceiptService::generateTransferNote(const Value& magazieDest, const QString& emitent) {
    return StoredProc(&m_c, QStringLiteral("o_stoc_generare_bt_din_nir"))
        .positional()
        .set(QStringLiteral("pmagazie_dest"), magazieDest)
        .set(QStringLiteral("pemitent"), emitent)
        .scalar()
        .asBool();
}

void ReceiptService::markIssuedTransferNotes() { m_c.execCommand(kMarkIssuedTransferNotes); }

void ReceiptService::copyReceipt(const DocumentKey& copy, const DocumentKey& source, const QString& emitent,
                                 const Value& euPunctLucru, bool red) {
    StoredProc(&m_c, QStringLiteral("o_fact_copiere_doc_rosu_negru"))
        .positional()
        .set("data_doc", copy.dataDoc)
        .set("tip_doc", copy.tipDoc)
        .set("nr_doc", copy.nrDoc)
        .set("data_doc_sursa", source.dataDoc)
        .set("tip_doc_sursa", source.tipDoc)
        .set("nr_doc_sursa", source.nrDoc)
        .set("emitent", emitent)
        .set("eu_punct_lucru", euPunctLucru)
        .set("danuRosu", red)
        .execute();
}

// The function is called through a select, so it is run with scalar and its result dropped;
// updateDeliveryPrices does the same.
void ReceiptService::transformUnits(const DocumentKey& k) { m_c.scalar(kTransformUnits, keyParams(k)); }

void ReceiptService::updateDeliveryPrices(const DocumentKey& k) { m_c.scalar(kUpdateDeliveryPrices, keyParams(k)); }

void ReceiptService::copyLatestCommission(const DocumentKey& k, const Value& magazie) {
    Params p = keyParams(k);
    p.set(QStringLiteral("magazie"), magazie);
    m_c.execCommand(kCopyLatestCommission, p);
}

ReceiptService::LaterDecreasesUndone
ReceiptService::undoLaterDecreases(const DocumentKey& k, const QString& emitent,
                                   const std::optional<QList<DocumentKey>>& shown) {
    Params p = keyParams(k);
    p.set(QStringLiteral("emitent"), Value(emitent));
    // Stays null when the caller passes no list, which is how the function tells "nothing was
    // shown" from "these were shown". Otherwise each document is one line of ISO date, kind and
    // number separated by spaces, so two documents make two lines with a single line break between
    // them.
    Value documente;
    if (shown) {
        QStringList lines;
        for (const DocumentKey& d : *shown)
            lines << d.dataDoc.toString(Qt::ISODate) + QLatin1Char(' ') + d.tipDoc + QLatin1Char(' ') + d.nrDoc;
        // an empty list is a list too: never NULL
        documente = Value(lines.isEmpty() ? QStringLiteral("") : lines.join(QLatin1Char('\n')));
    }
    p.set(QStringLiteral("documente"), documente);
    const Result r = m_c.exec(kUndoLaterDecreases, p);
    if (r.rowCount() == 0) return {};
    return {r.value(0, 0).asInt(), r.value(0, 1).asInt(), r.value(0, 2).asInt()};
}

// The order is that of the cells in a scanner file and of the first six columns of
// temp_validare_pad. The row number is not listed, because stageScannerFile adds it itself.
const QStringList& ReceiptService::scannerColumns() {
    static const QStringList c{"numar_factura", "data_expirarii", "cod_bare",
                               "cantitate",     "data_scanare",   "nume_fisier"};
    return c;
}

long long ReceiptService::stageScannerFile(const QList<QStringList>& rows, int columns) {
    const QStringList& names = scannerColumns();
    // A count above the six known columns is cut to six and a negative one becomes 0, so the cell
    // index below stays inside the row.
    columns = std::clamp(columns, 0, int(names.size()));
    std::vector<CopyRow> data;
    data.reserve(size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        // The test looks at all cells, including those past `columns`, and ignores white space. A
        // row whose only text lies in an unused column is therefore still staged, with nulls in
        // the used ones.
        if (cells.join(QString()).trimmed().isEmpty()) continue;
        // One slot more than the names: the seventh holds the row number. Slots not filled below
        // go in as null, which also covers rows shorter than `columns`.
        CopyRow row(size_t(names.size() + 1));
        for (int c = 0; c < columns && c < cells.size(); ++c)
            if (!cells.at(c).isEmpty()) row[size_t(c)] = cells.at(c);
        // Counts from 1 and includes the skipped rows, so a refusal points at the right line: with
        // the second of three rows blank, the staged rows are numbered 1 and 3.
        row[size_t(names.size())] = QString::number(r + 1);
        data.push_back(std::move(row));
    }
    // statements on the session's own temporary table: not in the catalogue.
    // One transaction: a file with a bad line leaves the one staged before.
    Transaction tx(m_c);
    // The pg_temp prefix limits the drop to the session's own table; without it, a permanent table
    // of the same name could be the one dropped.
    m_c.execCommand(QStringLiteral("drop table if exists pg_temp.temp_validare_pad"));
    // The scanned columns are all text, so a malformed quantity still loads and is refused by the
    // row check with its line, rather than by the copy.
    m_c.execCommand(QStringLiteral("create temp table temp_validare_pad (numar_factura text, data_expirarii text, "
                                   "cod_bare text, cantitate text, data_scanare text, nume_fisier text, "
                                   "nr_rand integer)"));
    QStringList cols = names;
    cols << QStringLiteral("nr_rand");
    m_c.copyIn(QStringLiteral("pg_temp.temp_validare_pad"), cols, data, true);
    // Has to run before the commit: a refusal is thrown from here, and since PostgreSQL also
    // undoes drop and create with the transaction, the earlier table comes back.
    const long long n = m_c.scalar(kCheckScannerRows).asInt64();
    tx.commit();
    return n;
}

// Only a first value of 1 counts as a match; another number or no row gives false. The file
// compared is the one stageScannerFile last staged on this connection.
bool ReceiptService::checkScannerFile(const DocumentKey& k) {
    const Result r = m_c.exec(kCheckScannerFile, keyParams(k));
    return r.rowCount() > 0 && r.value(0, 0).asInt() == 1;
}

} // namespace qir
