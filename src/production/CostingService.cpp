/*
 * Runs the costing functions of the database on the connection the service was built with. The
 * statement texts are constants, each also registered under a "costing/" key together with the
 * function it calls. The methods bind the parameters and choose between exec, where the answer is
 * dropped, and scalar, where it goes back to the caller as a Value. Nothing is kept between calls
 * and no error is caught here, so a refusal of the database reaches the window.
 */
#include "production/CostingService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kSemiFinishedCosts = QStringLiteral("select * from o_productie_calcul_pret_semifabricat()");
const QString kPriceSheet = QStringLiteral("select mesaj from o_generare_ivoset_calculatie_pret(:p, :e)");
const QString kHandoverPrices = QStringLiteral("select o_productie_actualiz_pret_in_np(:d1, :d2)");
const QString kPricesFromOrderCosts =
    QStringLiteral("select vrow_count from o_productie_actualiz_pret_in_np_din_postcalcul(:a, :b)");
const QString kInitialPricesBack =
    QStringLiteral("select vrow_count from o_productie_revenire_pret_in_np_din_postcalcul(:a, :b)");

QIR_SQL_STATEMENT("production", "costing/o_productie_calcul_pret_semifabricat", kSemiFinishedCosts,
                  "o_productie_calcul_pret_semifabricat")
QIR_SQL_STATEMENT("production", "costing/o_generare_ivoset_calculatie_pret", kPriceSheet,
                  "o_generare_ivoset_calculatie_pret")
QIR_SQL_STATEMENT("production", "costing/o_productie_actualiz_pret_in_np", kHandoverPrices,
                  "o_productie_actualiz_pret_in_np")
QIR_SQL_STATEMENT("production", "costing/o_productie_actualiz_pret_in_np_din_postcalcul", kPricesFromOrderCosts,
                  "o_productie_actualiz_pret_in_np_din_postcalcul")
QIR_SQL_STATEMENT("production", "costing/o_productie_revenire_pret_in_np_din_postcalcul", kInitialPricesBack,
                  "o_productie_revenire_pret_in_np_din_postcalcul")

Params period(const char* a, const char* b, const QDate& from, const QDate& to) {
    // The two names must be the placeholders of the statement that gets the result: d1 and d2 for
    // kHandoverPrices, a and b for the two order cost statements. The dates are bound as given;
    // the windows widen them to whole months beforehand.
    Params p;
    p.set(QString::fromLatin1(a), Value(from));
    p.set(QString::fromLatin1(b), Value(to));
    return p;
}
} // namespace

void CostingService::computeSemiFinishedCosts() { m_c.exec(kSemiFinishedCosts); }

void CostingService::generatePriceSheet(const QString& produs, const QString& emitent) {
    Params p;
    p.set(QStringLiteral("p"), Value(produs));
    p.set(QStringLiteral("e"), Value(emitent));
    // The mesaj column is not looked at; the price sheet window reads the computed lines from
    // aantecalc afterwards.
    m_c.exec(kPriceSheet, p);
}

Value CostingService::updateHandoverPrices(const QDate& from, const QDate& to) {
    return m_c.scalar(kHandoverPrices, period("d1", "d2", from, to));
}

Value CostingService::pricesFromOrderCosts(const QDate& from, const QDate& to) {
    return m_c.scalar(kPricesFromOrderCosts, period("a", "b", from, to));
}

Value CostingService::initialPricesBack(const QDate& from, const QDate& to) {
    return m_c.scalar(kInitialPricesBack, period("a", "b", from, to));
}

} // namespace qir
