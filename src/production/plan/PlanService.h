#pragma once
// The statements of the work plans (TfrmUP and the period's Gantt chart)
// that are not their grid queries: the next operation number, the plan
// generated from the article group's model, its dates computed again and the
// period's chart rows. They run on the connection they are given (the one
// of the window's dataset, or conQIR for the chart).
#include "core/DocumentKey.h"
#include "core/Value.h"
#include <QDate>

namespace qir {

class Connection;

// A line of a contract (doc_poz) that carries a work plan.
struct PlanLine {
    DocumentKey doc;
    int scv = 0;
};

class PlanService {
public:
    explicit PlanService(Connection& c) : m_c(c) {}

    // The number the line's next operation takes (up_plan.scv_operatie).
    Value nextOperationScv(const PlanLine& l);
    // o_productie_up_zile: the operations' proposed dates computed again.
    void recomputeDates(const PlanLine& l);
    // Whether the line already has operations.
    bool hasPlan(const PlanLine& l);
    // o_productie_genereaza_up: the operations of the article's group model.
    void generatePlan(const PlanLine& l, const Value& articol);
    // The session's tempgantt (created here; the caller drops an older one)
    // from o_productie_gantt_perioada: the rows of the period's plans. The
    // statement creates a session's temporary table: not catalogued.
    void fillPeriodChart(const QDate& from, const QDate& to);

private:
    Connection& m_c;
};

} // namespace qir
