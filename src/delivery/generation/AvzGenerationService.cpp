/*
 * Runs the SQL behind the documents made from a note, the copies, returns and corrections, and the
 * lines brought in from other data. A function binds the document key and its extra values by
 * name, then executes one of the statements declared at the top; the business rules sit in the
 * database functions. Several tasks go in steps: a prepare function fills work rows tagged with
 * the session key, the matching Sql function gives the query that reads them, and a last call acts
 * on them. That last call gets little more than the document key, so the steps must share a
 * session and keep their order.
 */
#include "delivery/generation/AvzGenerationService.h"
#include "app/services/AppService.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir::delivery {

namespace {

// Declares the statement text as a constant and registers it in the catalog under the "delivery"
// group. The optional last argument is the name of the database function the statement calls;
// plain selects and updates leave it out, and ##__VA_ARGS__ then drops the comma before it.
#define GENERATION_SQL(var, name, text, ...)                                                                           \
    const QString var = QStringLiteral(text);                                                                          \
    QIR_SQL_STATEMENT("delivery", name, var, ##__VA_ARGS__)

// The coalesce covers both an unknown warehouse and a null flag: either gives false, so
// issueReceipt gets the receipt without markup.
GENERATION_SQL(kPointOfSale, "generation/pointOfSale",
               "select coalesce((select da_nu_pos from magazie where magazie = :m), false)")
GENERATION_SQL(kReceipt, "generation/o_gen_generare_nir",
               "select o_gen_generare_nir(:dn, 'NIR', :nn, :m, :e, :o, :d, :t, :n)", "o_gen_generare_nir")
GENERATION_SQL(kReceiptMarkup, "generation/o_gen_generare_nir_adaos",
               "select o_gen_generare_nir_adaos(:dn, 'NIR', :nn, :m, :e, :o, :d, :t, :n, 0)",
               "o_gen_generare_nir_adaos")
GENERATION_SQL(kVoucher, "generation/o_generare_bc_din_avz_c",
               "select mesaj from o_generare_bc_din_avz_c(:d, :t, :n, :e)", "o_generare_bc_din_avz_c")
GENERATION_SQL(kHandover, "generation/o_generare_np_bc_din_avz_c",
               "select mesaj from o_generare_np_bc_din_avz_c(:d, :t, :n, :e)", "o_generare_np_bc_din_avz_c")
GENERATION_SQL(kTransfer, "generation/o_generare_bt_nir_din_factci",
               "select mesaj from o_generare_bt_nir_din_factci(:d, :t, :n, :e)", "o_generare_bt_nir_din_factci")
GENERATION_SQL(kCopy, "generation/o_fact_copiere_doc_rosu_negru",
               "select o_fact_copiere_doc_rosu_negru(:dn, :tn, :nn, :d, :t, :n, :e, :pl, :rosu)",
               "o_fact_copiere_doc_rosu_negru")
GENERATION_SQL(kReturnCandidates, "return/o_aviz_retur_candidati", "select o_aviz_retur_candidati(:t, :p)",
               "o_aviz_retur_candidati")
GENERATION_SQL(kReturnCandidatesGrid, "return/candidates",
               "select id, partener, data_doc, tip_doc, nr_doc, val_mon, selectat from temp_selectie_avize_retur "
               "where session_key = qir_session_key() order by data_doc desc, tip_doc, nr_doc")
GENERATION_SQL(kReturnLots, "return/o_aviz_retur_loturi", "select o_aviz_retur_loturi()", "o_aviz_retur_loturi")
GENERATION_SQL(kReturnLotsGrid, "return/lots",
               "select id, secventa, data_doc, tip_doc, nr_doc, scv, articol, um, proc_tva, pret_vanzare, pret_nir, "
               "cant, cant_retur, lot, data_expirare, data_nir, tip_nir, nr_nir, scv_nir from temp_genavzretur "
               "where session_key = qir_session_key() order by secventa")
GENERATION_SQL(kReturn, "return/o_aviz_retur_pe_loturi", "select o_aviz_retur_pe_loturi(:d, :t, :n)",
               "o_aviz_retur_pe_loturi")
GENERATION_SQL(kLineLots, "correction/o_oferta_stoc_pe_lot_pregatire",
               "select o_oferta_stoc_pe_lot_pregatire(:m, :d, :t, :n, :s, :a)", "o_oferta_stoc_pe_lot_pregatire")
GENERATION_SQL(kLineLotsGrid, "correction/lots",
               "select id, articol, cant_sold, cant_necesar, lot, data_expirare, data_doc, tip_doc, nr_doc, scv "
               "from aoferta_stoc_pe_lot where session_key = qir_session_key() "
               "order by data_expirare nulls last, data_doc, nr_doc, scv")
GENERATION_SQL(kCorrect, "correction/o_oferta_stoc_pe_scv_lot_data_expirare_corectare",
               "select o_oferta_stoc_pe_scv_lot_data_expirare_corectare(:d, :t, :n, :s)",
               "o_oferta_stoc_pe_scv_lot_data_expirare_corectare")

GENERATION_SQL(kBoxProposal, "boxes/o_stoc_scad_oferta_baxare_perisabilitate",
               "select o_stoc_scad_oferta_baxare_perisabilitate(:d, :t, :n, :m)",
               "o_stoc_scad_oferta_baxare_perisabilitate")
GENERATION_SQL(kBoxProposalGrid, "boxes/proposal",
               "select id, data_doc, tip_doc, nr_doc, scv, articol, cod_la_producator, magazie_sursa, nr_bax_necesar, "
               "nr_bax_stoc, nr_bax_propus, cant_necesar, cant_sold, cant_propus, baxare_standard, nr_bax_partial, "
               "nr_bax_partial_stoc, nr_zile_maxim_permise, zile_ramase, lot, data_expirare, pret_cost, data_nir, "
               "tip_nir, nr_nir, scv_nir from aoferta_stoc_lot_temp where session_key = qir_session_key() "
               "order by articol, scv, id")
GENERATION_SQL(kBoxDischarge, "boxes/o_stoc_scad_baxare", "select o_stoc_scad_baxare(:d, :t, :n)", "o_stoc_scad_baxare")
GENERATION_SQL(kBoxDrop, "boxes/o_stoc_baxare_sterge_pozitie", "select o_stoc_baxare_sterge_pozitie(:d, :t, :n, :s)",
               "o_stoc_baxare_sterge_pozitie")

GENERATION_SQL(kFromOrder, "lines/o_gen_generare_doc_poz_din_rest_doc_in_doc_baza",
               "select * from o_gen_generare_doc_poz_din_rest_doc_in_doc_baza(:od, :ot, :on, :d, :t, :n)",
               "o_gen_generare_doc_poz_din_rest_doc_in_doc_baza")
GENERATION_SQL(kNeeds, "lines/o_gen_generare_necesar_aprovizionat_qz",
               "select * from o_gen_generare_necesar_aprovizionat_qz(:ic, :sc, :ia, :sa, :d, :t, :n, :ds)",
               "o_gen_generare_necesar_aprovizionat_qz")
GENERATION_SQL(kNeedsGrid, "lines/needs",
               "select cheie, articol, cod_art, cant_total, stoc_crt_pl, stoc_crt_sediu, cant_statistica, "
               "cant_de_livrat, cant_propus, autori, producator, pret_amanunt, isbn_carte, an_aparitie_carte, "
               "magazie_sursa, data_incep_crt, data_sf_crt from tempnecesar where session_key = qir_session_key() "
               "order by articol")
GENERATION_SQL(kFromNeeds, "lines/o_gen_generare_factci_din_istoric_vanzari",
               "select * from o_gen_generare_factci_din_istoric_vanzari(:d, :t, :n)",
               "o_gen_generare_factci_din_istoric_vanzari")

GENERATION_SQL(kTenderPeriod, "lines/tenderPeriod",
               "update data_list set data_incep = date '2011-01-01', data_sf = current_date")
GENERATION_SQL(kTenderList, "lines/o_licitatie_lista", "select o_licitatie_lista(:d, :t, :n)", "o_licitatie_lista")
GENERATION_SQL(kTenderGrid, "lines/tenders",
               "select id, licitatie, data_licitatie, nr_contract, detalii_contract, selectat, articol, deponent, "
               "autor, data_doc_iesire, tip_doc_iesire, nr_doc_iesire, scv_doc_iesire, session_key "
               "from temp_doc_sursa_licitatie where session_key = qir_session_key() "
               "order by licitatie, data_doc_iesire, nr_doc_iesire, id")
GENERATION_SQL(kFromTender, "lines/o_gen_generare_factfi_licitatii",
               "select * from o_gen_generare_factfi_licitatii(:d, :t, :n)", "o_gen_generare_factfi_licitatii")

GENERATION_SQL(kReoperate, "correction/o_oferta_stoc_pe_scv_lot_data_expirare",
               "select o_oferta_stoc_pe_scv_lot_data_expirare(:d, :t, :n, :s)",
               "o_oferta_stoc_pe_scv_lot_data_expirare")
GENERATION_SQL(kMadeFromGrid, "listings/madeFromNote",
               "select * from doc_creare where data_doc_sursa = :pdata_doc and tip_doc_sursa = :ptip_doc "
               "and nr_doc_sursa = :pnr_doc order by data_doc_sursa, tip_doc_sursa, nr_doc_sursa, data_doc, tip_doc, "
               "nr_doc")

} // namespace

// The proposal depends on all four values, so a number worked out for one warehouse or date should
// not be reused for another.
QString nextNumber(Connection& c, const QString& tipDoc, const Value& emitent, const Value& magazie,
                   const QDate& data) {
    return AppService::nextNumberOfKind(c, tipDoc, emitent, magazie, data).asString();
}

bool pointOfSale(Connection& c, const Value& magazie) {
    return c.scalar(kPointOfSale, {{QStringLiteral("m"), magazie}}).asBool();
}

// The note's key goes in as :d, :t, :n and the new receipt's date and number as :dn, :nn. The
// receipt's kind is not a parameter, because both statements carry 'NIR' as a literal.
void issueReceipt(Connection& c, const DocumentKey& note, const QDate& dataNir, const QString& nrNir,
                  const Value& magazie, const Value& emitent, const Value& operatorName, bool pos) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("dn"), dataNir);
    p.set(QStringLiteral("nn"), nrNir);
    p.set(QStringLiteral("m"), magazie);
    p.set(QStringLiteral("e"), emitent);
    p.set(QStringLiteral("o"), operatorName);
    // the receipt and its discharge are stored together or not at all
    Transaction t(c);
    // Both statements take the same nine parameters, so one set serves either; the markup variant
    // adds its 0 as a literal in the SQL.
    c.scalar(pos ? kReceiptMarkup : kReceipt, p);
    // Must follow the creation, since it finds the receipt by the date and number just stored. If
    // it throws, commit is not reached.
    AppService::operateNir(c, dataNir, nrNir);
    t.commit();
}

// Shared by the three functions below, whose statements differ only in the database function
// called: each takes the key and :e and selects the column mesaj. That text goes back to the
// editor, which shows it to the operator.
static QString answer(Connection& c, const QString& sql, const DocumentKey& k, const Value& emitent) {
    Params p = keyParams(k, kShortDocKeyNames);
    p.set(QStringLiteral("e"), emitent);
    return c.scalar(sql, p).asString();
}

QString issueMaterialsVoucher(Connection& c, const DocumentKey& note, const Value& emitent) {
    return answer(c, kVoucher, note, emitent);
}

QString issueHandoverAndVoucher(Connection& c, const DocumentKey& note, const Value& emitent) {
    return answer(c, kHandover, note, emitent);
}

QString issueTransfer(Connection& c, const DocumentKey& note, const Value& emitent) {
    return answer(c, kTransfer, note, emitent);
}

// Two keys travel in one call: :d, :t, :n name the source and :dn, :tn, :nn the copy. For example,
// copying number 17 to number 18 binds :n = 17 and :nn = 18; swapping them would make the new note
// the source.
void copyNote(Connection& c, const DocumentKey& source, const DocumentKey& target, const Value& emitent,
              const Value& euPunctLucru, bool red) {
    Params p = keyParams(source, kShortDocKeyNames);
    p.set(QStringLiteral("dn"), target.dataDoc);
    p.set(QStringLiteral("tn"), target.tipDoc);
    p.set(QStringLiteral("nn"), target.nrDoc);
    p.set(QStringLiteral("e"), emitent);
    p.set(QStringLiteral("pl"), euPunctLucru);
    // The same database function makes both kinds of copy; this flag alone tells them apart.
    p.set(QStringLiteral("rosu"), red);
    c.scalar(kCopy, p);
}

// First step of a return: fills the session's candidate rows for this document kind and partner.
// The operator's tick is then kept in their selectat column.
void prepareReturnCandidates(Connection& c, const QString& tipDoc, const Value& partener) {
    c.scalar(kReturnCandidates, {{QStringLiteral("t"), tipDoc}, {QStringLiteral("p"), partener}});
}
QString returnCandidatesSql() { return kReturnCandidatesGrid; }
// Takes no parameters, because the note to return from is found through the ticked row of the
// session. The tick must therefore be stored in the database before this call.
void prepareReturnLots(Connection& c) { c.scalar(kReturnLots); }
QString returnLotsSql() { return kReturnLotsGrid; }
// The key is that of the note receiving the lines, not of the note being returned. The lots and
// quantities come from the session's rows, so typed values must be posted first.
void generateReturn(Connection& c, const DocumentKey& returnNote) {
    c.scalar(kReturn, keyParams(returnNote, kShortDocKeyNames));
}

// Needs the warehouse and article besides the line number, because it offers the article's lots in
// that warehouse and not just those the line already took.
void prepareLineLots(Connection& c, const Value& magazie, const DocumentKey& note, int scv, const Value& articol) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("m"), magazie);
    p.set(QStringLiteral("s"), scv);
    p.set(QStringLiteral("a"), articol);
    c.scalar(kLineLots, p);
}
// Rows come earliest expiry first, with undated lots at the end. The typed quantities must be
// stored in these rows before correctLine or reoperateLine runs.
QString lineLotsSql() { return kLineLotsGrid; }
// Takes the same parameters as correctLine but calls a different database function, so mixing up
// the two compiles and runs, yet changes whether the line's quantity is kept.
void reoperateLine(Connection& c, const DocumentKey& note, int scv) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("s"), scv);
    c.scalar(kReoperate, p);
}
// Unlike the work-row queries, this one reads stored documents and needs parameters. They are
// named :pdata_doc, :ptip_doc and :pnr_doc, so the short key names used elsewhere here do not fit
// it.
QString madeFromNoteSql() { return kMadeFromGrid; }
void correctLine(Connection& c, const DocumentKey& note, int scv) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("s"), scv);
    c.scalar(kCorrect, p);
}

// Must run before boxProposalSql is read and before dischargeByBoxes, which writes what is
// proposed here.
void prepareBoxProposal(Connection& c, const DocumentKey& note, const Value& magazie) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("m"), magazie);
    c.scalar(kBoxProposal, p);
}
QString boxProposalSql() { return kBoxProposalGrid; }
// Receives no warehouse or quantities, since those are already in the proposal. The takes and the
// stamp on the note are committed together.
void dischargeByBoxes(Connection& c, const DocumentKey& note) {
    Transaction t(c);
    c.scalar(kBoxDischarge, keyParams(note, kShortDocKeyNames));
    t.commit();
}
// Removes the line from the note as well as from the proposal, so the editor's lines need
// re-reading afterwards.
void dropBoxLine(Connection& c, const DocumentKey& note, int scv) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("s"), scv);
    c.scalar(kBoxDrop, p);
}

// Here :d, :t, :n name the note that receives the lines, while the order is bound as :od, :ot,
// :on. In copyNote the short names stand for the source instead.
void linesFromOrder(Connection& c, const DocumentKey& order, const DocumentKey& note) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("od"), order.dataDoc);
    p.set(QStringLiteral("ot"), order.tipDoc);
    p.set(QStringLiteral("on"), order.nrDoc);
    c.exec(kFromOrder, p);
}

// Two date ranges go in, and four of the arguments are plain dates in a row, so a swapped pair
// would still compile: :ic and :sc bound the current period, :ia and :sa the analysed one.
void prepareNeeds(Connection& c, const QDate& incepCrt, const QDate& sfCrt, const QDate& incepAnaliza,
                  const QDate& sfAnaliza, const DocumentKey& note, const QDate& dataStoc) {
    Params p = keyParams(note, kShortDocKeyNames);
    p.set(QStringLiteral("ic"), incepCrt);
    p.set(QStringLiteral("sc"), sfCrt);
    p.set(QStringLiteral("ia"), incepAnaliza);
    p.set(QStringLiteral("sa"), sfAnaliza);
    // An unset stock date is sent as null rather than as an invalid date, so the database function
    // can tell that none was given.
    p.set(QStringLiteral("ds"), dataStoc.isValid() ? Value(dataStoc) : Value());
    c.exec(kNeeds, p);
}
QString needsSql() { return kNeedsGrid; }
// Works from the rows left by prepareNeeds, hence the note's key is its sole parameter. The result
// is the number of lines made.
int linesFromNeeds(Connection& c, const DocumentKey& note) {
    return c.scalar(kFromNeeds, keyParams(note, kShortDocKeyNames)).asInt();
}

// Two statements in a fixed order: the period is written to data_list before the list is built.
// Its end is the database's current_date, so it follows the server's day, not the workstation's.
int prepareTenderList(Connection& c, const DocumentKey& note) {
    c.execCommand(kTenderPeriod);
    return c.scalar(kTenderList, keyParams(note, kShortDocKeyNames)).asInt();
}
QString tenderListSql() { return kTenderGrid; }
// Uses the ticks kept in the session's rows, so they must be stored before this call. As with
// linesFromNeeds, the count comes back as the statement's single value.
int linesFromTender(Connection& c, const DocumentKey& note) {
    return c.scalar(kFromTender, keyParams(note, kShortDocKeyNames)).asInt();
}

} // namespace qir::delivery
