#pragma once
// The database work of the documents made from a delivery note and of the
// notes made from another note: the receipt in the destination warehouse,
// the consumption voucher and handover note of the finished products, the
// transfer, the (red) copy, the return by lots and the quantity correction
// of one line. Each call is one statement on the caller's connection;
// refusals are DbError with the database's text.
#include "core/Connection.h"
#include "core/DocumentKey.h"
#include "core/Result.h"
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir::delivery {

// The next number of a kind for an issuer, warehouse and date (o_gen_calc_nr_doc).
QString nextNumber(Connection& c, const QString& tipDoc, const Value& emitent, const Value& magazie, const QDate& data);
// Whether the warehouse is a point of sale (magazie.da_nu_pos).
bool pointOfSale(Connection& c, const Value& magazie);
// The receipt `nrNir` of `dataNir` in `magazie` made from the note (with the
// retail markup 0 in a point of sale), then discharged: one transaction.
void issueReceipt(Connection& c, const DocumentKey& note, const QDate& dataNir, const QString& nrNir,
                  const Value& magazie, const Value& emitent, const Value& operatorName, bool pointOfSale);
// o_generare_bc_din_avz_c: the voucher of the materials of the note's finished products.
QString issueMaterialsVoucher(Connection& c, const DocumentKey& note, const Value& emitent);
// o_generare_np_bc_din_avz_c: the handover note and the voucher.
QString issueHandoverAndVoucher(Connection& c, const DocumentKey& note, const Value& emitent);
// o_generare_bt_nir_din_factci: the transfer and its receipt in the destination warehouse.
QString issueTransfer(Connection& c, const DocumentKey& note, const Value& emitent);

// o_fact_copiere_doc_rosu_negru: the note copied under `target` (red: its storno).
void copyNote(Connection& c, const DocumentKey& source, const DocumentKey& target, const Value& emitent,
              const Value& euPunctLucru, bool red);

// --- return by lots ----------------------------------------------------------------
// The session's candidate notes for a return (o_aviz_retur_candidati).
void prepareReturnCandidates(Connection& c, const QString& tipDoc, const Value& partener);
QString returnCandidatesSql();
// The lots the first ticked candidate's lines took (o_aviz_retur_loturi).
void prepareReturnLots(Connection& c);
QString returnLotsSql();
// o_aviz_retur_pe_loturi: the return note's lines and takes from the typed quantities.
void generateReturn(Connection& c, const DocumentKey& returnNote);

// --- quantity correction of one line ---------------------------------------------------
// The session's lots of the line (o_oferta_stoc_pe_lot_pregatire).
void prepareLineLots(Connection& c, const Value& magazie, const DocumentKey& note, int scv, const Value& articol);
QString lineLotsSql();
// o_oferta_stoc_pe_scv_lot_data_expirare_corectare.
void correctLine(Connection& c, const DocumentKey& note, int scv);
// o_oferta_stoc_pe_scv_lot_data_expirare: the line's takes on the typed lots, its quantity kept.
void reoperateLine(Connection& c, const DocumentKey& note, int scv);
// The documents made from the note (:pdata_doc, :ptip_doc, :pnr_doc).
QString madeFromNoteSql();

// --- discharge by whole boxes ------------------------------------------------------------
// The session's proposal for the note in the warehouse (o_stoc_scad_oferta_baxare_perisabilitate).
void prepareBoxProposal(Connection& c, const DocumentKey& note, const Value& magazie);
QString boxProposalSql();
// o_stoc_scad_baxare: the proposal's takes written, the note stamped.
void dischargeByBoxes(Connection& c, const DocumentKey& note);
// o_stoc_baxare_sterge_pozitie: the line out of the proposal and the note.
void dropBoxLine(Connection& c, const DocumentKey& note, int scv);

// --- lines from other data -----------------------------------------------------------------
// o_gen_generare_doc_poz_din_rest_doc_in_doc_baza: what the order has left, into the note.
void linesFromOrder(Connection& c, const DocumentKey& order, const DocumentKey& note);
// o_gen_generare_necesar_aprovizionat_qz: the session's needs rows for the note.
void prepareNeeds(Connection& c, const QDate& incepCrt, const QDate& sfCrt, const QDate& incepAnaliza,
                  const QDate& sfAnaliza, const DocumentKey& note, const QDate& dataStoc);
QString needsSql();
// o_gen_generare_factci_din_istoric_vanzari: the note's lines from the proposal; their number.
int linesFromNeeds(Connection& c, const DocumentKey& note);
// The session's tender list for the note (the report period from 1 January
// 2011 to today, then o_licitatie_lista): the partner's items of the tender
// of the note's warehouse that have not left; their number.
int prepareTenderList(Connection& c, const DocumentKey& note);
QString tenderListSql();
// o_gen_generare_factfi_licitatii: the note's lines from the ticked items; their number.
int linesFromTender(Connection& c, const DocumentKey& note);

} // namespace qir::delivery
