#pragma once
// The database work of the client delivery notes: every statement of the
// area that is not a grid's query, in one place and in the SQL catalogue,
// each run on the connection the caller's window works on. Errors are
// DbError with the database's text.
#include "core/Connection.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir::delivery {

// --- header ----------------------------------------------------------------------
// The first document made from the note ("<tip_doc> <nr_doc>"), empty when
// none; `invoiceOnly`: only a client invoice counts.
QString madeFromNote(Connection& c, const DocumentKey& k, bool invoiceOnly);
// The own company's fiscal code.
QString ownCompanyCode(Connection& c);
// The operator's default source warehouse.
Value operatorWarehouse(Connection& c, const Value& emitent);
// The partner's default bank account (banca, cont_banca); no rows: none.
Result partnerDefaultBank(Connection& c, const Value& partener);
// The central bank's rate of the currency on the date (null: none).
Value exchangeRate(Connection& c, const Value& moneda, const Value& data);
// The currency of an analytic account (null: no such account).
Value accountCurrency(Connection& c, const Value& conts, const Value& conta);
// The posting rule of delivery notes in a currency, with the kind's journal
// (no rows: none).
Result postingRule(Connection& c, const Value& moneda);
// The window's partner query (:partener, :partener_punct_lucru): the
// partner's row, the chosen work point, a bank account and cod_cci1.
QString partnerSql();
// The article's row (every column).
Result articleRow(Connection& c, const Value& articol);
// The server's time (seconds).
Value serverTime(Connection& c);

// --- stock -------------------------------------------------------------------------
bool hasRebateLine(Connection& c, const DocumentKey& k);
void generateRebateLines(Connection& c, const DocumentKey& k);
// o_import_doc_poz_from_excel: the note's lines from the sheet staged on this
// connection (temp_importdocpozexcel); whether it imported.
bool importStagedLines(Connection& c, const QString& emitent, const DocumentKey& k);
qint64 finishedProductLines(Connection& c, const DocumentKey& k);
// The consumption voucher of the note's finished products: its number.
QString finishedProductsVoucher(Connection& c, const DocumentKey& k);
// o_stoc_scad_aviz: the answer for the operator.
QString dischargeNote(Connection& c, const DocumentKey& k, const Value& emitent);

// --- postings ------------------------------------------------------------------------
// The note's header row (parameters :data_doc, :tip_doc, :nr_doc): the
// posting and post-calculation dialogs' own header.
QString noteHeaderSql();
// The note's lines (same parameters), by line number.
QString noteLinesSql();
// The report period set to the note's month (first to last day).
void setPeriodToMonth(Connection& c, const QDate& day);
// The note's extra entries (doc_contare) shown in its entry window
// (:data_doc, :tip_doc, :nr_doc), by entry number.
QString extraEntriesSql();

// --- printing ---------------------------------------------------------------------------
// The report datasets of a local print, keyed by :data_doc, :tip_doc, :nr_doc
// (the own company takes none; the remark :cod_obs, :tip_doc).
QString printCompanySql();
QString printLinesSql();
QString printRemarkSql();
// The source and destination warehouses with their work point, name, keeper,
// locality and address (the destination's with the suffix _1).
QString printTransferSql();
// The keeper of the source warehouse (emitent row; :data_doc, :tip_doc, :nr_doc).
QString printKeeperSql();
// The note's issuer (emitent row; :emitent).
QString printIssuerSql();
// The check that the note may be listed (o_cl_doc_verif_list): raises the
// database's refusal.
void checkListable(Connection& c, const DocumentKey& k);
// Whether the settings ask the stock discharged before a print.
bool stockCheckBeforePrint(Connection& c);

} // namespace qir::delivery
