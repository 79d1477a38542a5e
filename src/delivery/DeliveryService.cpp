/*
 * Keeps the SQL of the client delivery notes as named constants and runs it on whatever connection
 * the caller passes in. Most functions turn a DocumentKey into :d, :t and :n through keyParams,
 * add what else the statement needs and convert the single answer; the functions ending in Sql
 * hand out only the text, for datasets opened elsewhere. Much of the work happens in database
 * functions (o_...), so their refusals arrive here as exceptions. The price changes share one
 * sequence: open a transaction, call lockNoteForPrices, change the lines, commit. Functions that
 * open no Transaction here leave its bounds to their caller.
 */
#include "delivery/DeliveryService.h"
#include "app/services/AppService.h"
#include "core/Dialogs.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"
#include <algorithm>

namespace qir::delivery {

namespace {

// Defines the statement as a constant and enters it in the SQL catalogue in one go, so that the
// text that runs and the text catalogued cannot drift apart. The text has to be a string literal,
// because QStringLiteral is applied to it.
#define DELIVERY_SQL(var, name, text)                                                                                  \
    const QString var = QStringLiteral(text);                                                                          \
    QIR_SQL_STATEMENT("delivery", name, var)

// With :inv false, "not :inv" is true and a document of any kind counts; with :inv true only
// tip_doc 'FactCI' passes. The ordering makes the answer repeatable: the earliest document wins,
// and on the same day the lowest kind, then the lowest number.
DELIVERY_SQL(kMadeFrom, "documents made from the note",
             "select tip_doc, nr_doc from doc_creare where data_doc_sursa = :d and tip_doc_sursa = :t "
             "and nr_doc_sursa = :n and (not :inv or tip_doc = 'FactCI') order by data_doc, tip_doc, nr_doc limit 1")
DELIVERY_SQL(kStockExtern, "stock externalisation record",
             "select data_comanda_livrare, firma_externalizare_stoc from doc_stoc_extern "
             "where data_doc = :d and tip_doc = :t and nr_doc = :n")
DELIVERY_SQL(kOperatorWarehouse, "operator warehouse", "select magazie_sursa_default from emitent where emitent = :e")
DELIVERY_SQL(kPartnerBank, "partner default bank",
             "select banca, cont_banca from o_partener_antet_implicit(:p, 'AVZ_C', current_date) "
             "where cont_banca is not null")
DELIVERY_SQL(kRate, "exchange rate",
             "select curs_bnr from curs where moneda = :moneda and data_curs = :data_curs "
             "order by data_curs desc limit 1")
DELIVERY_SQL(kAccountCurrency, "account currency", "select conta.moneda from conta where conts = :s and conta = :a")
DELIVERY_SQL(kRule, "posting rule",
             "select regula_contare.*, tip_doc.jurnal from regula_contare "
             "join tip_doc on regula_contare.tip_doc = tip_doc.tip_doc "
             "where tip_doc.tip_doc = 'AVZ_C' and regula_contare.moneda = :m")
DELIVERY_SQL(kArticle, "article row", "select * from articol where articol = :a")
DELIVERY_SQL(kNow, "server time", "select localtimestamp(0)")
DELIVERY_SQL(kHasRebate, "rebate line present",
             "select exists (select from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n "
             "and articol = 'RABAT')")
DELIVERY_SQL(kFinishedLines, "finished product lines",
             "select count(p.articol) from doc_poz p join articol a on a.articol = p.articol "
             "where p.data_doc = :d and p.tip_doc = 'AVZ_C' and p.nr_doc = :n and a.da_nu_produs_finit")
DELIVERY_SQL(kExtraEntries, "extra entries",
             "select * from doc_contare where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc "
             "and not da_nu_view_contab_det order by scv")
DELIVERY_SQL(kPartner, "note partner", R"(
select partener.*, partener_punct_lucru.partener_punct_lucru, partener_banca.banca, partener_banca.cont_banca,
       coalesce(cod_fiscal_partener_punct_lucru, cod_cci, '0') as cod_cci1
  from partener
  left join partener_punct_lucru on partener.partener = partener_punct_lucru.partener
                                and partener_punct_lucru = :partener_punct_lucru
  left join partener_banca on partener.partener = partener_banca.partener and partener_banca.da_nu_implicit
 where partener.partener = :partener
 order by partener_banca.banca, partener_banca.cont_banca)")
DELIVERY_SQL(kPrintCompany, "print own company", "select * from eu")
DELIVERY_SQL(kPrintLines, "print lines", R"(
select p.scv, p.articol, a.cod_art, a.cod_bare, p.detaliu_articol, p.um, p.cant, p.pret, p.proc_tva, p.lot,
       p.data_expirare, x.val, x.val_tva, x.val + x.val_tva as val_cu_tva,
       (select pa.cod_art_la_client from partener_articol pa
         where pa.partener = d.partener and pa.articol = p.articol order by pa.moneda limit 1) as cod_art_la_client
  from doc_poz p
  join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
  left join articol a on a.articol = p.articol
 cross join lateral (select o_doc_poz_val(p.cant, p.pret) as val,
                            o_doc_poz_val_tva(p.cant, p.pret, p.proc_tva) as val_tva) x
 where p.data_doc = :data_doc and p.tip_doc = :tip_doc and p.nr_doc = :nr_doc
 order by p.scv)")
DELIVERY_SQL(kPrintTransfer, "print transfer warehouses", R"(
select s.magazie, s.den_magazie, s.eu_punct_lucru, s.gestionar, s.localit, s.adresa,
       t.magazie as magazie_1, t.den_magazie as den_magazie_1, t.eu_punct_lucru as eu_punct_lucru_1,
       t.gestionar as gestionar_1, t.localit as localit_1, t.adresa as adresa_1
  from doc d
  left join magazie s on s.magazie = d.magazie_sursa
  left join magazie t on t.magazie = d.magazie_dest
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)")
DELIVERY_SQL(kPrintKeeper, "print keeper", R"(
select e.* from doc d join magazie m on m.magazie = d.magazie_sursa join emitent e on e.emitent = m.gestionar
 where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc)")
DELIVERY_SQL(kPrintIssuer, "print issuer", "select * from emitent where emitent = :emitent")
DELIVERY_SQL(kStockCheck, "stock check before print",
             "select coalesce((select da_nu_verif_stoc_la_listare_factura from config_qir limit 1), false)")
const QString kRebate = QStringLiteral("select o_generare_pozitii_rabat(:d, :t, :n)");
// Calls to database functions are written without DELIVERY_SQL, because their catalogue entry also
// carries the function's name. When a call is pointed at another function, the name here has to
// change with it.
QIR_SQL_STATEMENT("delivery", "rebate lines", kRebate, "o_generare_pozitii_rabat")
DELIVERY_SQL(kPriceLock, "note locked for a price change",
             "select (coalesce(da_nu_emis_calculator, false) and data_listare is not null) or data_stoc is not null "
             "or data_anulare is not null from doc where data_doc = :d and tip_doc = :t and nr_doc = :n for update")
const QString kDiscountLines = QStringLiteral("select o_generare_pozitii_discount(:d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "discount lines", kDiscountLines, "o_generare_pozitii_discount")
const QString kPolicyPrices = QStringLiteral("select * from o_revenire_pret_initial(:d, :t, :n)");
// This function is read with "select * from", unlike its neighbours; changeNotePrices runs all
// four through exec and ignores whatever rows come back.
QIR_SQL_STATEMENT("delivery", "policy prices", kPolicyPrices, "o_revenire_pret_initial")
const QString kPricesFromLineDiscounts = QStringLiteral("select o_calc_pret_pozitii_discount(:d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "prices from the lines' percentages", kPricesFromLineDiscounts,
                  "o_calc_pret_pozitii_discount")
const QString kSeparateDiscount = QStringLiteral("select o_gen_discount_poz_separate(:d, :t, :n, :p, :e)");
QIR_SQL_STATEMENT("delivery", "separate discount line", kSeparateDiscount, "o_gen_discount_poz_separate")
const QString kCheckPercent = QStringLiteral("select o_aviz_verif_procent_aplicat(:d, :t, :n, :p)");
QIR_SQL_STATEMENT("delivery", "percentage of the price panel checked", kCheckPercent, "o_aviz_verif_procent_aplicat")
DELIVERY_SQL(kLinePrices, "line prices of the note",
             "select scv, pret from doc_poz where data_doc = :d and tip_doc = :t and nr_doc = :n order by scv")
DELIVERY_SQL(kSetLinePrice, "line price of the note",
             "update doc_poz set pret = :pret where data_doc = :d and tip_doc = :t and nr_doc = :n and scv = :scv")
DELIVERY_SQL(kSetAppliedDiscount, "applied discount written",
             "update doc set proc_discount_aplicat = :p where data_doc = :d and tip_doc = :t and nr_doc = :n")
const QString kVoucher = QStringLiteral("select vnr_bc from o_productie_generare_bc_din_np(:d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "finished products voucher", kVoucher, "o_productie_generare_bc_din_np")
const QString kDischarge = QStringLiteral("select o_stoc_scad_aviz(:d, :t, :n, :e)");
QIR_SQL_STATEMENT("delivery", "discharge", kDischarge, "o_stoc_scad_aviz")
const QString kListable = QStringLiteral("select o_cl_doc_verif_list(:d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "listing check", kListable, "o_cl_doc_verif_list")
const QString kImportSheet = QStringLiteral("select o_import_doc_poz_from_excel(:e, :d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "sheet import", kImportSheet, "o_import_doc_poz_from_excel")

const QString kStageAsReceipt = QStringLiteral("select o_aviz_listare_ca_nir(:d, :t, :n, :nr, :dn)");
QIR_SQL_STATEMENT("delivery", "note as receipt staged", kStageAsReceipt, "o_aviz_listare_ca_nir")
DELIVERY_SQL(kAsReceiptLines, "note as receipt lines",
             "select * from o_aviz_ca_nir_linii(:data_doc, :tip_doc, :nr_doc, :nr_doc_nir, :data_doc_nir)")
const QString kLineFromBarcode = QStringLiteral("select o_doc_poz_ins_din_cod_bare(:cod, :d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "line from bar code", kLineFromBarcode, "o_doc_poz_ins_din_cod_bare")
const QString kCollectBarcode = QStringLiteral("select mesaj from o_doc_cod_bare_ins(:d, :t, :n, :cod, :cant, :conv)");
QIR_SQL_STATEMENT("delivery", "collected bar code", kCollectBarcode, "o_doc_cod_bare_ins")
const QString kLinesFromBarcodes = QStringLiteral("select o_doc_cod_bare_inserare(:d, :t, :n)");
QIR_SQL_STATEMENT("delivery", "lines from collected bar codes", kLinesFromBarcodes, "o_doc_cod_bare_inserare")
DELIVERY_SQL(kCollectedBarcodes, "dsdoc_cod_bare",
             "select doc_cod_bare.*, articol.articol from doc_cod_bare left join articol on doc_cod_bare.cod_bare = "
             "articol.cod_bare where data_doc = :data_doc and tip_doc = :tip_doc and nr_doc = :nr_doc order by scv")
DELIVERY_SQL(kBarcodeDifferences, "dsErori", R"(
select dp_articol, dp_cant, dcb_articol, dcb_cant
  from (select p.articol as dp_articol, sum(p.cant) as dp_cant from doc_poz p
         where p.data_doc = :pdata_doc and p.tip_doc = :ptip_doc and p.nr_doc = :pnr_doc
         group by p.articol) dp
  full outer join
       (select a.articol as dcb_articol, sum(c.cant) as dcb_cant
          from doc_cod_bare c left join articol a on c.cod_bare = a.cod_bare
         where c.data_doc = :pdata_doc and c.tip_doc = :ptip_doc and c.nr_doc = :pnr_doc
         group by a.articol) dcb on dp.dp_articol = dcb.dcb_articol
 where dp_articol is distinct from dcb_articol or dp_cant is distinct from dcb_cant
 order by coalesce(dp_articol, dcb_articol))")
DELIVERY_SQL(kReservedLines, "lines whose group reservations return",
             "select h.magazie_sursa, h.magazie_dest, p.articol, p.cant, p.data_doc_initial, p.tip_doc_initial, "
             "p.nr_doc_initial from doc h join doc_poz p on p.data_doc = h.data_doc and p.tip_doc = h.tip_doc "
             "and p.nr_doc = h.nr_doc where h.data_doc = :d and h.tip_doc = :t and h.nr_doc = :n order by p.scv")
DELIVERY_SQL(kReturnReservation, "group reservation returned to the source warehouse",
             "update rezervari_holding set magazie_rezervare = :pmag_dest from ("
             "select rezervari_holding.*, rezervari_holding_doc.data_doc_contr_cmd, "
             "rezervari_holding_doc.tip_doc_contr_cmd, rezervari_holding_doc.nr_doc_contr_cmd "
             "from rezervari_holding join rezervari_holding_doc "
             "on rezervari_holding.id_rezervari_holding_doc = rezervari_holding_doc.id_rezervari_holding_doc "
             "where data_inchidere_rezervare is null and articol = :particol and firma_rezervare = :pfirma "
             "and magazie_rezervare = :pmag_sursa and cant_rezervata = :pcant "
             "and rezervari_holding_doc.data_doc_contr_cmd = :pdata_contract "
             "and rezervari_holding_doc.tip_doc_contr_cmd = :ptip_contract "
             "and rezervari_holding_doc.nr_doc_contr_cmd = :pnr_contract "
             "order by rezervari_holding.id_rezervari_holding limit 1 for update of rezervari_holding) as r "
             "where rezervari_holding.id_rezervari_holding = r.id_rezervari_holding")
} // namespace

// Reads the note on `c` but updates on `mgm`, two connections that share no transaction: a later
// rollback on `c` does not undo the reservations moved here. A line with no matching reservation
// adds 0 and is not an error, so three lines of which one finds nothing give 2. A line with a null
// order field matches nothing, since the statement compares with "=".
int returnGroupReservations(Connection& c, Connection& mgm, const DocumentKey& k, const QString& firma) {
    const Result lines = c.exec(kReservedLines, keyParams(k, kShortDocKeyNames));
    int moved = 0;
    // Opened only after the lines have been read, so the management database holds its row locks
    // just for the updates.
    Transaction t(mgm);
    // The parameter names are seen from the return trip: :pmag_dest gets the note's source
    // warehouse (column 0) and :pmag_sursa its destination (column 1). One update per line also
    // handles duplicates: with two lines of quantity 5 for the same article and order, the first
    // moves the reservation with the lowest id, which then no longer sits in the destination
    // warehouse, so the second line finds the next one. Reading the columns by position ties this
    // to the select list of kReservedLines.
    for (int i = 0; i < lines.rowCount(); ++i)
        moved += int(mgm.execCommand(kReturnReservation, {{QStringLiteral("pmag_dest"), lines.value(i, 0)},
                                                          {QStringLiteral("pmag_sursa"), lines.value(i, 1)},
                                                          {QStringLiteral("particol"), lines.value(i, 2)},
                                                          {QStringLiteral("pfirma"), firma},
                                                          {QStringLiteral("pcant"), lines.value(i, 3)},
                                                          {QStringLiteral("pdata_contract"), lines.value(i, 4)},
                                                          {QStringLiteral("ptip_contract"), lines.value(i, 5)},
                                                          {QStringLiteral("pnr_contract"), lines.value(i, 6)}}));
    t.commit();
    return moved;
}

// Returns the kind and number joined by a space, for example "FactCI 120". An empty string means
// that nothing was made from the note, so callers can test it directly.
QString madeFromNote(Connection& c, const DocumentKey& k, bool invoiceOnly) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("inv"), invoiceOnly);
    const Result r = c.exec(kMadeFrom, p);
    if (r.rowCount() == 0) return {};
    return r.value(0, 0).asString() + QLatin1Char(' ') + r.value(0, 1).asString();
}

QString ownCompanyCode(Connection& c) { return AppService::ownFiscalCode(c); }

Result stockExternRecord(Connection& c, const DocumentKey& k) {
    return c.exec(kStockExtern, keyParams(k, kShortDocKeyNames));
}

// The lookup is by emitent, the same key that printIssuerSql uses.
Value operatorWarehouse(Connection& c, const Value& emitent) {
    return c.scalar(kOperatorWarehouse, {{QStringLiteral("e"), emitent}});
}

// Rows without an account number are filtered out in the statement, so a partner with no default
// account gives an empty result and not a row with a null cont_banca. The defaults are those of
// the current date, not of the note's date.
Result partnerDefaultBank(Connection& c, const Value& partener) {
    return c.exec(kPartnerBank, {{QStringLiteral("p"), partener}});
}

// Fixes the document kind to AVZ_C and leaves the rest to AppService.
QHash<QString, Value> partnerHeaderDefaults(Connection& c, const Value& partener, const QDate& dataDoc,
                                            const Value& moneda) {
    return AppService::partnerHeaderDefaults(c, partener, QStringLiteral("AVZ_C"), dataDoc, moneda);
}

// The date must match exactly: a day without its own row in curs gives no rate, and the rate of an
// earlier day is not used instead.
Value exchangeRate(Connection& c, const Value& moneda, const Value& data) {
    return c.scalar(kRate, {{QStringLiteral("moneda"), moneda}, {QStringLiteral("data_curs"), data}});
}

// An account is looked up by both conts and conta; conta alone is not treated as identifying it.
Value accountCurrency(Connection& c, const Value& conts, const Value& conta) {
    return c.scalar(kAccountCurrency, {{QStringLiteral("s"), conts}, {QStringLiteral("a"), conta}});
}

// The join brings journal and rule in one row, so a rule is found only if the kind AVZ_C itself
// exists in tip_doc.
Result postingRule(Connection& c, const Value& moneda) { return c.exec(kRule, {{QStringLiteral("m"), moneda}}); }

Result articleRow(Connection& c, const Value& articol) { return c.exec(kArticle, {{QStringLiteral("a"), articol}}); }

// localtimestamp is fixed at the start of the transaction in PostgreSQL, so repeated calls inside
// one transaction return the same time. The argument 0 rounds it to whole seconds.
Value serverTime(Connection& c) { return c.scalar(kNow); }

// The rebate is recognised by the article code 'RABAT'. "select exists" returns a row even for a
// note without lines, so the answer is a plain true or false.
bool hasRebateLine(Connection& c, const DocumentKey& k) {
    return c.scalar(kHasRebate, keyParams(k, kShortDocKeyNames)).asBool();
}

// Runs the same kRebate statement as changeNotePrices does for RebateLines, but opens no
// transaction and does not go through lockNoteForPrices.
void generateRebateLines(Connection& c, const DocumentKey& k) { c.scalar(kRebate, keyParams(k, kShortDocKeyNames)); }

// The issuer is passed besides the key because the database function takes it as its first
// argument.
bool importStagedLines(Connection& c, const QString& emitent, const DocumentKey& k) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("e"), emitent);
    return c.scalar(kImportSheet, p).asBool();
}

namespace {
// Inside the caller's transaction: the note locked, refused when it may no
// longer change its prices.
void lockNoteForPrices(Connection& c, const DocumentKey& k) {
    // The select ends in "for update", so the row of doc stays locked until the caller's
    // transaction ends; called without one, the lock would be gone before the prices change. The
    // condition is true when the note was issued on the computer and listed, or has data_stoc, or
    // has data_anulare. A note listed but not issued on the computer, with neither date, may still
    // change.
    const Result r = c.exec(kPriceLock, keyParams(k, kShortDocKeyNames));
    // No row means that the key no longer exists, for example after a deletion from another
    // workstation. It is tested first because value(0, 0) below needs a row.
    if (r.rowCount() == 0)
        throw UserError(QStringLiteral("Documentul %1 %2 din %3 nu exista.")
                            .arg(k.tipDoc, k.nrDoc, k.dataDoc.toString(QStringLiteral("dd.MM.yyyy"))));
    if (r.value(0, 0).asBool())
        throw UserError(QStringLiteral("Operatiune interzisa pe Facturi Emise pe calculator si Listate sau Facturi "
                                       "Operate in Stoc sau Facturi Anulate"));
}
} // namespace

// Returns nothing: the prices are changed in the database, so a caller that displays the lines has
// to read them again.
void changeNotePrices(Connection& c, const DocumentKey& k, NotePriceChange what) {
    Transaction t(c);
    // Must precede the database function, so that the state checked is still the state when the
    // prices change.
    lockNoteForPrices(c, k);
    // PolicyPrices is the last, untested branch. A value added to NotePriceChange needs a branch
    // of its own before it, or it would run the policy prices.
    const QString& sql = what == NotePriceChange::RebateLines               ? kRebate
                         : what == NotePriceChange::DiscountLines           ? kDiscountLines
                         : what == NotePriceChange::PricesFromLineDiscounts ? kPricesFromLineDiscounts
                                                                            : kPolicyPrices;
    c.exec(sql, keyParams(k, kShortDocKeyNames));
    t.commit();
}

// Takes the same lock as changeNotePrices but stands apart from it, because this database function
// needs two more values, the percentage and the issuer.
void separateDiscountLine(Connection& c, const DocumentKey& k, const Decimal& percent, const QString& emitent) {
    Transaction t(c);
    lockNoteForPrices(c, k);
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("p"), percent);
    p.set(QStringLiteral("e"), emitent);
    c.exec(kSeparateDiscount, p);
    t.commit();
}

// The new prices are not calculated here: `after` is written as it comes and `percent` serves the
// check and the header. For 10 % on a price of 50.00 the caller passes before = 50.00 and after =
// 45.00, and the update happens only if 50.00 is still stored.
void lowerNotePrices(Connection& c, const DocumentKey& k, const Decimal& percent, const QList<NoteLinePrice>& prices,
                     const std::function<void()>& saveHeader) {
    Transaction t(c);
    lockNoteForPrices(c, k);
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("p"), percent);
    // Runs before saveHeader because the header posted there already carries the new percentage;
    // afterwards the check would no longer see the note as it stood. `p` is used again for the
    // last update.
    c.exec(kCheckPercent, p);
    // The callback may be empty. It has to write on `c`: an update of the same note from another
    // connection would wait for the row locked above, and would not be undone with this
    // transaction.
    if (saveHeader) saveHeader();
    // Sorted on a copy, as the caller's list is const. The stored lines come ordered by scv, and
    // the comparison below pairs the two lists by index.
    QList<NoteLinePrice> sorted = prices;
    std::sort(sorted.begin(), sorted.end(),
              [](const NoteLinePrice& a, const NoteLinePrice& b) { return a.scv < b.scv; });
    // the prices were computed from the lines as the editor shows them: they must still be the stored ones
    const Result stored = c.exec(kLinePrices, keyParams(k, kShortDocKeyNames));
    // The row counts are compared first, which also keeps sorted[i] within range in the loop. A
    // line added or deleted meanwhile, say three stored against two shown, is refused here.
    bool same = stored.rowCount() == sorted.size();
    // Stops at the first difference. Two nulls are equal, while a null and a price of 0 are not;
    // asDecimal is reached only when both are present. Only line number and price are compared, so
    // a changed quantity or article does not cause a refusal.
    for (int i = 0; same && i < stored.rowCount(); ++i) {
        const Value pret = stored.value(i, 1);
        same = stored.value(i, 0).asInt() == sorted[i].scv && pret.isNull() == sorted[i].before.isNull() &&
               (pret.isNull() || pret.asDecimal() == sorted[i].before.asDecimal());
    }
    // Leaving by exception skips the commit, so the header posted by saveHeader is dropped
    // together with everything else.
    if (!same)
        throw UserError(
            QStringLiteral("Pozitiile avizului au fost modificate intre timp. Recititi avizul si reluati!"));
    for (const NoteLinePrice& l : sorted) {
        // A line without a new price is left as it is, so an unpriced line does not become one
        // with price 0.
        if (l.after.isNull()) continue;
        Params lp = keyParams(k, kShortDocKeyNames);
        lp.set(QStringLiteral("pret"), l.after);
        lp.set(QStringLiteral("scv"), l.scv);
        c.execCommand(kSetLinePrice, lp);
    }
    // Written after saveHeader, so the percentage stored is the one passed in, whatever the header
    // posting wrote to that column. `p` already holds the note's key and :p.
    c.execCommand(kSetAppliedDiscount, p);
    t.commit();
}

qint64 finishedProductLines(Connection& c, const DocumentKey& k) {
    return c.scalar(kFinishedLines, {{QStringLiteral("d"), k.dataDoc}, {QStringLiteral("n"), k.nrDoc}}).asInt64();
}

QString finishedProductsVoucher(Connection& c, const DocumentKey& k) {
    return c.scalar(kVoucher, keyParams(k, kShortDocKeyNames)).asString();
}

// `emitent` is a Value and not a QString, so the caller can pass a field of a dataset on
// unchanged.
QString dischargeNote(Connection& c, const DocumentKey& k, const Value& emitent) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("e"), emitent);
    return c.scalar(kDischarge, p).asString();
}

// The left joins keep the partner's row when it has no matching work point or no default bank,
// with those columns null. More than one bank marked da_nu_implicit gives more than one row,
// ordered by bank and account. cod_cci1 takes the work point's fiscal code, then cod_cci, then
// '0', so it is not null.
QString partnerSql() { return kPartner; }
QString noteHeaderSql() { return AppService::sqlDocumentHeader(); }
QString noteLinesSql() { return AppService::sqlDocumentLines(); }
QString extraEntriesSql() { return kExtraEntries; }

// Subtracting a day from the first of the next month gives the right end for each month length:
// 15.02.2024 gives 01.02.2024, then 01.03.2024, then 29.02.2024. December runs into the next year
// in the same way. `day` has to be a valid date, since QDate passes invalidity on to both bounds.
void setPeriodToMonth(Connection& c, const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    AppService::writeQueryPeriod(c, first, first.addMonths(1).addDays(-1));
}

QString printCompanySql() { return kPrintCompany; }
// The lateral join computes val and val_tva once per line and reuses them for val_cu_tva, so the
// printed total is the sum of the printed parts. The client's own article code may exist once per
// currency; the first by moneda is taken, so a line is not printed twice.
QString printLinesSql() { return kPrintLines; }
QString printRemarkSql() { return AppService::sqlPrintRemark(); }
// Both warehouses are joined with left joins, so a note without a destination still gives its row,
// with the _1 columns null.
QString printTransferSql() { return kPrintTransfer; }
// Inner joins are used here, unlike in the transfer query: without a source warehouse, or when its
// gestionar is not in emitent, there is no row at all.
QString printKeeperSql() { return kPrintKeeper; }
QString printIssuerSql() { return kPrintIssuer; }

// The answer is discarded; the check speaks only through the error it raises, so a normal return
// means that the note may be listed.
void checkListable(Connection& c, const DocumentKey& k) { c.scalar(kListable, keyParams(k, kShortDocKeyNames)); }

// The coalesce around the subselect turns both an empty config_qir and a null setting into false,
// which means no check.
bool stockCheckBeforePrint(Connection& c) { return c.scalar(kStockCheck).asBool(); }

int stageNoteAsReceipt(Connection& c, const DocumentKey& k, const QString& nrNir, const QDate& dataNir) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("nr"), nrNir);
    p.set(QStringLiteral("dn"), dataNir);
    return c.scalar(kStageAsReceipt, p).asInt();
}

QString noteAsReceiptLinesSql() { return kAsReceiptLines; }

// Works on the note's lines directly, without the collected rows that collectBarcode and
// linesFromBarcodes use. The answer is dropped, so only an error reaches the caller.
void lineFromBarcode(Connection& c, const DocumentKey& k, const QString& code) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("cod"), code);
    c.scalar(kLineFromBarcode, p);
}

// First step of the collecting path: the rows stored here are listed by collectedBarcodesSql,
// compared with the note by barcodeDifferencesSql and turned into lines by linesFromBarcodes.
QString collectBarcode(Connection& c, const DocumentKey& k, const QString& code, const Decimal& cant, bool convert) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("cod"), code);
    p.set(QStringLiteral("cant"), cant);
    p.set(QStringLiteral("conv"), convert);
    return c.scalar(kCollectBarcode, p).asString();
}

int linesFromBarcodes(Connection& c, const DocumentKey& k) {
    return c.scalar(kLinesFromBarcodes, keyParams(k, kShortDocKeyNames)).asInt();
}
// A bar code that belongs to no article keeps its row, with articol null, so the operator can see
// it.
QString collectedBarcodesSql() { return kCollectedBarcodes; }
// Quantities are summed per article on both sides before the full join, so two lines of 5 against
// one collected row of 10 show no difference, while 10 against 8 does. An article found on one
// side only appears with nulls on the other. Unknown bar codes are summed in a group without an
// article, which pairs with nothing and is listed too. The parameters carry a leading p, unlike
// those of collectedBarcodesSql.
QString barcodeDifferencesSql() { return kBarcodeDifferences; }

} // namespace qir::delivery
