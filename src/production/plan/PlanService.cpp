/*
 * Binds the key of a contract line to fixed statements and runs them on the connection given to
 * the service. The work on plans and dates is done by database functions; rows they return are
 * ignored here, and only nextOperationScv and hasPlan hand a result back. No method opens a
 * transaction, so the caller decides what is committed together.
 */
#include "production/plan/PlanService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/SqlCatalog.h"
#include "core/DocumentKeyParams.h"

namespace qir {

namespace {
// A line without operations starts at 1. Gaps are not refilled: with operations 1, 2 and 5 the
// next number is 6.
const QString kNextOperationScv =
    QStringLiteral("select coalesce(max(scv_operatie), 0) + 1 from up_plan where data_doc = :data_doc "
                   "and tip_doc = :tip_doc and nr_doc = :nr_doc and scv = :scv");
const QString kRecomputeDates = QStringLiteral("select * from o_productie_up_zile(:data_doc, :tip_doc, :nr_doc, :scv)");
const QString kHasPlan = QStringLiteral("select exists (select from up_plan where data_doc = :data_doc and tip_doc = "
                                        ":tip_doc and nr_doc = :nr_doc and scv = :scv)");
const QString kGeneratePlan =
    QStringLiteral("select * from o_productie_genereaza_up(:data_doc, :tip_doc, :nr_doc, :scv, :articol)");
// The create fails while the session still has a tempgantt, so the older one must be gone before
// each call.
const QString kFillPeriodChart =
    QStringLiteral("create temp table tempgantt as select * from o_productie_gantt_perioada(:Data_Incep, :data_sf)");

QIR_SQL_STATEMENT("production", "plan/nextOperationScv", kNextOperationScv)
QIR_SQL_STATEMENT("production", "plan/o_productie_up_zile", kRecomputeDates, "o_productie_up_zile")
QIR_SQL_STATEMENT("production", "plan/hasPlan", kHasPlan)
QIR_SQL_STATEMENT("production", "plan/o_productie_genereaza_up", kGeneratePlan, "o_productie_genereaza_up")

Params lineParams(const PlanLine& l) {
    // The names set here must match the placeholders of the four line statements.
    Params p = keyParams(l.doc);
    p.set(QStringLiteral("scv"), Value(l.scv));
    return p;
}
} // namespace

Value PlanService::nextOperationScv(const PlanLine& l) { return m_c.scalar(kNextOperationScv, lineParams(l)); }

void PlanService::recomputeDates(const PlanLine& l) { m_c.exec(kRecomputeDates, lineParams(l)); }

bool PlanService::hasPlan(const PlanLine& l) { return m_c.scalar(kHasPlan, lineParams(l)).asBool(); }

// Does not look for an existing plan itself; hasPlan is the separate check for that.
void PlanService::generatePlan(const PlanLine& l, const Value& articol) {
    Params p = lineParams(l);
    p.set(QStringLiteral("articol"), articol);
    m_c.exec(kGeneratePlan, p);
}

void PlanService::fillPeriodChart(const QDate& from, const QDate& to) {
    m_c.execCommand(kFillPeriodChart,
                    {{QStringLiteral("Data_Incep"), Value(from)}, {QStringLiteral("data_sf"), Value(to)}});
}

} // namespace qir
