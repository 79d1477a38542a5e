#pragma once
#include <QHash>
#include <QDate>
// The database work of the client delivery notes: every statement of the
// area that is not a grid's query, in one place and in the SQL catalogue,
// each run on the connection the caller's window works on. Errors are
// DbError with the database's text.
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qir::delivery {

// --- header ----------------------------------------------------------------------
// The first document made from the note ("<tip_doc> <nr_doc>"), empty when
// none; `invoiceOnly`: only a client invoice counts.
QString madeFromNote(Connection& c, const DocumentKey& k, bool invoiceOnly);
// The own company's fiscal code.
QString ownCompanyCode(Connection& c);
// The note's delivery order to the provider that keeps the stock
// (doc_stoc_extern: data_comanda_livrare, firma_externalizare_stoc); no rows: none sent.
Result stockExternRecord(Connection& c, const DocumentKey& k);
// The operator's default source warehouse.
Value operatorWarehouse(Connection& c, const Value& emitent);
// The partner's default bank account (banca, cont_banca); no rows: none.
Result partnerDefaultBank(Connection& c, const Value& partener);
// What the partner fills in a note's header dated `dataDoc` in `moneda`
// (AppService::partnerHeaderDefaults, the same answer the database's
// generations write), by header column.
QHash<QString, Value> partnerHeaderDefaults(Connection& c, const Value& partener, const QDate& dataDoc,
                                            const Value& moneda);
// The central bank's rate of the currency on the date (null: none).
Value exchangeRate(Connection& c, const Value& moneda, const Value& data);
// The currency of an analytic account (null: no such account).
Value accountCurrency(Connection& c, const Value& conts, const Value& conta);
// The posting rule of delivery notes in a currency, with the kind's journal
// (no rows: none).
Result postingRule(Connection& c, const Value& moneda);
// The window's partner query (:partener, :partener_punct_lucru): the
// partner's row, the chosen work point, its default bank account and cod_cci1.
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

// The group reservations (management database `mgm`) of a cancelled note:
// for each line of the note, in order, at most one open reservation of the
// company database `firma`, of exactly the line's article, quantity and
// order (data_doc_initial, tip_doc_initial, nr_doc_initial), moved from the
// note's destination warehouse back to its source warehouse. One transaction
// on `mgm`; the number of reservations moved.
int returnGroupReservations(Connection& c, Connection& mgm, const DocumentKey& k, const QString& firma);

// The price changes of the note's price menu.
enum class NotePriceChange { RebateLines, DiscountLines, PricesFromLineDiscounts, PolicyPrices };
// In one transaction: the note locked, refused (UserError) when it was
// listed after being issued on the computer, is discharged or cancelled,
// then the database function of `what` on the note.
void changeNotePrices(Connection& c, const DocumentKey& k, NotePriceChange what);
// The same lock and refusal, then o_gen_discount_poz_separate: one discount
// line per VAT rate for `percent` % of the note, the percentage written into
// the header as the applied one (refused by the database outside (0, 100]).
void separateDiscountLine(Connection& c, const DocumentKey& k, const Decimal& percent, const QString& emitent);
// A line's price before and after the note's percentage (null stays null).
struct NoteLinePrice {
    int scv = 0;
    Value before, after;
};
// Every price of the note lowered by `percent`, as the editor computed it,
// in one transaction: the note locked and refused as above, the percentage
// checked by the database (0 < percent <= 100), refused when the stored note
// already has a percentage applied, then `saveHeader` (the editor's header
// posted on this connection, carrying the percentage), the lines compared
// with `prices` (refused when another operator changed them meanwhile) and
// the new prices written. Nothing is kept when any step refuses.
void lowerNotePrices(Connection& c, const DocumentKey& k, const Decimal& percent, const QList<NoteLinePrice>& prices,
                     const std::function<void()>& saveHeader);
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
// The note laid out as receipt `nrNir` of `dataNir` in the session's rows of
// temp_listare_aviz_ca_nir (read by the report service); their number.
int stageNoteAsReceipt(Connection& c, const DocumentKey& k, const QString& nrNir, const QDate& dataNir);
// The same rows read without keeping them (:data_doc, :tip_doc, :nr_doc,
// :nr_doc_nir, :data_doc_nir): the local print's lines.
QString noteAsReceiptLinesSql();

// --- bar codes ------------------------------------------------------------------------------
// o_doc_poz_ins_din_cod_bare: the article of the code among the note's lines.
void lineFromBarcode(Connection& c, const DocumentKey& k, const QString& code);
// o_doc_cod_bare_ins: one collected row (`convert`: boxes to units and the
// code looked up); the operator's text when the code or the box size is
// missing (the row kept with quantity 0).
QString collectBarcode(Connection& c, const DocumentKey& k, const QString& code, const Decimal& cant, bool convert);
// o_doc_cod_bare_inserare: the note's lines from the collected rows; their number.
int linesFromBarcodes(Connection& c, const DocumentKey& k);
// The collected rows with their article (:data_doc, :tip_doc, :nr_doc).
QString collectedBarcodesSql();
// Per article, the note's quantity against the collected one where they
// differ (:pdata_doc, :ptip_doc, :pnr_doc).
QString barcodeDifferencesSql();

} // namespace qir::delivery
