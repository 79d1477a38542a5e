#pragma once
// The statements of the costing windows (ante-calculation, price sheet,
// post-calculation per product and per order) that are not their grid
// queries: the database functions that compute the costs and write the
// prices of the handover notes. Each runs on the connection it is given (the
// one of the window's dataset); the refusals are DbErrors with the
// operator's text (db/ERRORS.md).
#include "core/Value.h"
#include <QDate>
#include <QString>

namespace qir {

class Connection;

class CostingService {
public:
    explicit CostingService(Connection& c) : m_c(c) {}

    // o_productie_calcul_pret_semifabricat: the session's semi-finished costs
    // (temp_cost_semifabricat) computed again.
    void computeSemiFinishedCosts();
    // o_generare_ivoset_calculatie_pret: the session's price sheet of a product (aantecalc).
    void generatePriceSheet(const QString& produs, const QString& emitent);
    // o_productie_actualiz_pret_in_np: the handover notes' prices of the
    // period from the post-calculation; the function's answer (products updated).
    Value updateHandoverPrices(const QDate& from, const QDate& to);
    // The handover notes' prices of the period from the post-calculation per
    // order (o_productie_actualiz_pret_in_np_din_postcalcul) or back to the
    // initial prices (o_productie_revenire_pret_in_np_din_postcalcul); the
    // lines updated.
    Value pricesFromOrderCosts(const QDate& from, const QDate& to);
    Value initialPricesBack(const QDate& from, const QDate& to);

private:
    Connection& m_c;
};

} // namespace qir
