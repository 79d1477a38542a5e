#pragma once
// The stock operations as the windows call them, and the one place that
// names the connection they run on: the session's conQIR for the older
// windows and for the whole-document stock operation, pgConn for the newer
// windows and for cancelling on an operator's behalf. The offer's temporary
// tables belong to that connection, so preparing, reading, editing and
// discharging an offer all go through the same StockService. Errors of the
// database functions are FunctionError (a DbError) whose operator text is the
// function's own refusal (db/ERRORS.md).
//
//   StockService(session()).scadStoc({dataDoc, "BC", nrDoc});
#include "core/Connection.h"
#include "core/ConnectionRole.h"
#include "core/DocumentKey.h"
#include <QDate>
#include <QString>
#include <QStringList>

namespace qir {

class Session;

// Which of the session's connections the stock windows work on: conQIR for
// the older windows, pgConn for the newer ones.
enum class StockSession { Older, Newer };

class StockService {
public:
    // The whole-document operations; the windows' connection is pgConn.
    explicit StockService(Session& s) : StockService(&s, StockSession::Newer) {}
    StockService(Session& s, StockSession kind) : StockService(&s, kind) {}
    // A window without a session has no connection unless the tests set one.
    StockService(Session* s, StockSession kind);
    explicit StockService(Connection* c) : m_conn(c) {}
    Connection& conn() const;
    // Replaces the connection of every new StockService (tests); nullptr
    // restores the session's.
    static void setConnectionOverride(Connection* c);
    // The connection set by setConnectionOverride (nullptr: none).
    static Connection* connectionOverride();

    // o_stoc_scad: operates the whole document in stock (conQIR).
    void scadStoc(const DocumentKey& doc);
    // o_stoc_scad_anul: cancels the document's stock operation (conQIR).
    void scadStocAnul(const DocumentKey& doc);
    // o_stoc_scad_anul on behalf of an operator (pgConn).
    void scadStocAnul(const QString& emitent, const DocumentKey& doc);

    // Runs the preparing statement (one of the two fixed texts) for the key.
    void prepareOffer(const QString& statement, const DocumentKey& k);
    // o_stoc_scad_oferta(): the accepted lots taken and the header stamped;
    // false when the offer took nothing (nothing written).
    bool dischargeOffer();
    void dropOfferTables(); // errors ignored
    bool completeDischargeRequired(const QString& tipDoc);
    void scad(const DocumentKey& k); // o_stoc_scad
    void anul(const DocumentKey& k, const QString& emitent);
    // Whether the document has lines that came from a production handover note.
    bool hasLinesFromHandoverNote(const DocumentKey& k);
    // "Actualizare preturi pe NP" (o_productie_upd_pret_np): the handover-note
    // lines an operated voucher consumed for are priced from what it took.
    // The operator's text of what happened (lines priced, or why none).
    QString updateNpPrices(const DocumentKey& k);
    // A generation from a document's mobile-terminal scans (o_stoc_scanare_*:
    // document key, then the quantity added when given).
    void generateFromScans(const QString& function, const DocumentKey& k, const Value& cantPlus);

    // The receipt of a discharged document's goods in its destination
    // warehouse: numbered (o_gen_calc_nr_doc), generated with the document as
    // its source (o_gen_generare_nir; in a point of sale o_gen_generare_nir_adaos,
    // the lines at the articles' retail prices; `emitent` as issuer and operator) and
    // operated (o_stoc_scad), on this service's connection. Its number.
    QString destinationReceipt(const DocumentKey& doc, const QString& magazieDest, const QString& emitent);
    // The reservation receipt of a needs document (o_rezervare_nir_nou): what
    // its discharges took and no earlier receipt of it received, into
    // `magazieDest`, dated `dataNir` and numbered `nrNir` (empty: by the
    // database), at the value of those takes, operated. Its number.
    QString reservationReceipt(const DocumentKey& doc, const QDate& dataNir, const QString& nrNir,
                               const QString& magazieDest, const QString& emitent);
    // Whether the lot offer makes that receipt: the newer offer for the own
    // companies of list 'OfertaStoc_NIR_mag_dest' (firma_lista), the older
    // one when the own company's da_nu_nir_in_mag_dest is set.
    bool offerReceiptWanted(StockSession kind);
    // Whether the warehouse is a point of sale (magazie.da_nu_pos).
    bool pointOfSale(const QString& magazie);

    // After the offer discharged a client order (o_rezervare_upd_nir, in the
    // discharge's transaction): what it took received into the order's
    // reservation warehouse by an operated receipt. Its number (empty: nothing new).
    QString updateOrderReservation();
    // "NIR Rosu Negru" (o_gen_generare_nir_rosu_negru_din_oferta_stoc, one
    // transaction): the offer's lots whose lot data the operator changed
    // entered again under the new data; the database's message.
    QString redBlackReceipts();

private:
    Connection& sessionConnection(ConnectionRole role) const;

    Session* m_s = nullptr;
    Connection* m_conn = nullptr;
};

// The own-company settings of the stock windows (configured, never in code):
// the fiscal codes that hide columns in the lot picker and in the price check.
struct StockSettings {
    QStringList hidePretCodes; // TfrmStoc_curent_map: "Pret"
    QStringList hideNirColumnsCodes; // TfrmVerifScadStoc: the six receipt columns
    QString ownFiscalCode; // eu.cod_cci
    static StockSettings& get();
    // Compares codes without blanks, upper-cased and without a leading "RO".
    static bool codeIn(const QString& code, const QStringList& list);
};

} // namespace qir
