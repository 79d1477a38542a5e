#pragma once
// The report filters of the data module (CreateSql and its relatives): a
// report's statement completed with the conditions the operator ticks in
// the tick lists (partner groups, partners, article groups, articles,
// commission agents, locations), the report period written, the report's
// dataset opened. The lists hand back the ticked codes as quoted literals
// (TickList, app/door/WindowContracts.h); the conditions embed them, so
// nothing is left staged once the report is open. A cancelled list ends the
// build with false and the dataset closed (CreateSql1: no condition from it).
//
//   ReportFilters f(session());
//   ReportStatement r{.report = "CLBalDGrup", .view = "v", .sql = "select * from view_x v",
//                     .order = "order by v.partener", .period = period};
//   if (f.createSql(r, {.partners = true, .partnerGroups = true}, dsReport)) ...
#include "app/services/AppService.h"
#include <QString>

namespace qir {

class Dataset;
class Session;

struct ReportStatement {
    QString report; // the name of the report being prepared ("CLBalDGrup", "CLAvExpNefacturate"...)
    QString view; // alias of the report's main view (empty: none)
    QString sql; // the statement without WHERE
    QString where; // the report's own WHERE text (may be empty)
    QString order; // the ORDER BY text
    ReportPeriod period; // written to the operator's report period before the read
};

struct ReportTicks {
    bool partners = false;
    bool partnerGroups = false;
    bool articles = false;
    bool articleGroups = false;
    bool agents = false;
    bool locations = false;
    QString partnerFilter; // restriction of the offered partners (SQL on `partener`, the program's own)
    QString articleFilter; // restriction of the offered articles (SQL on `articol`)
};

class ReportFilters {
public:
    explicit ReportFilters(Session& s) : m_s(s) {}

    bool createSql(const ReportStatement& r, const ReportTicks& t, Dataset& ds);
    bool createSqlArticol(const ReportStatement& r, const ReportTicks& t, Dataset& ds);
    bool createSqlPartenerArticol(const ReportStatement& r, const ReportTicks& t, Dataset& ds);
    bool createSqlComisionar(const ReportStatement& r, const ReportTicks& t, Dataset& ds);
    // The non-invoiced documents: the report's own WHERE is replaced.
    bool createSql1(const ReportStatement& r, const ReportTicks& t, Dataset& ds);

    // The statement the last build opened (empty when it ended without one).
    const QString& statement() const { return m_statement; }

    // The four reports that group partners by their own groups.
    static bool groupsByOwnGroups(const QString& report);

private:
    bool open(const ReportStatement& r, const QString& where, Dataset& ds, bool filtered);
    Session& m_s;
    QString m_statement;
};

} // namespace qir
