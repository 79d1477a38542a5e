#pragma once
// The stock operations as the windows call them, and the one place that
// names the connection they run on (the data module's conQIR for the older
// windows, pgConn for the newer ones). The offer's temporary tables belong to
// that session, so preparing, reading, editing and discharging an offer all
// go through the same StockService.
#include "core/Connection.h"
#include <QDate>
#include <QString>
#include <QStringList>

namespace qir {

struct StockDocKey {
    QDate data;
    QString tip;
    QString nr;
};

enum class StockSession { Older, Newer };

class StockService {
public:
    // Named connection of the data module for the session kind.
    explicit StockService(StockSession s);
    explicit StockService(Connection* c) : m_conn(c) {}
    Connection& conn() const;
    // Replaces the connection of every new StockService (tests); nullptr
    // restores the data module's.
    static void setConnectionOverride(Connection* c);

    // Runs the preparing statement (one of the two fixed texts) for the key.
    void prepareOffer(const QString& statement, const StockDocKey& k);
    void dischargeOffer();                               // o_stoc_scad_oferta()
    void markHeader(const StockDocKey& k, bool total);   // data_stoc, da_nu_scazut_total_stoc
    void dropOfferTables();                              // errors ignored
    bool completeDischargeRequired(const QString& tipDoc);
    void scad(const StockDocKey& k);                     // o_stoc_scad
    void anul(const StockDocKey& k, const QString& emitent);

    // Steps of other areas that a stock flow ends with (production-note prices,
    // reservations, the destination receipt). Until their areas exist every
    // one of them is refused here, before anything is written.
    static void requireFollowUp(const QString& step);

private:
    Connection* m_conn = nullptr;
};

// The own-company settings of the stock windows (configured, never in code):
// the fiscal codes that enable the newer offer's destination receipt, and
// those that hide columns in the lot picker and in the price check.
struct StockSettings {
    QStringList nirInMagDestCodes;
    bool olderNirInMagDest = false; // eu.da_nu_nir_in_mag_dest for the older offer
    QStringList hidePretCodes;      // TfrmStoc_curent_map: "Pret"
    QStringList hideNirColumnsCodes; // TfrmVerifScadStoc: the six receipt columns
    QString ownFiscalCode;          // eu.cod_cci
    static StockSettings& get();
    // Compares codes without blanks, upper-cased and without a leading "RO".
    static bool codeIn(const QString& code, const QStringList& list);
};

} // namespace qir
