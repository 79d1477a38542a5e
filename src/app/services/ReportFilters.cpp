/*
 * Completes a report's statement with conditions built from the codes the operator ticks, then
 * opens the dataset on the result. Each builder first forgets the previous statement and closes
 * the dataset, so a run that ends early leaves neither behind. Tick lists are asked next, a group
 * list ahead of the partner or article list it feeds, and the quoted codes become SQL conditions.
 * The paths that are not cancelled meet in open(), which composes the text, writes the period and
 * reads the data.
 */
#include "app/services/ReportFilters.h"

#include "app/door/WindowContracts.h"
#include "app/door/WindowKey.h"
#include "core/Dataset.h"
#include "core/Session.h"

namespace qir {

namespace {

// An "in (...)" list of quoted literals; none ticked selects nothing.
QString inList(const QString& quoted) {
    // SQL rejects an empty "in ()", while "in (null)" is valid and never true. Quoted text 'A','B'
    // becomes ('A','B').
    return quoted.isEmpty() ? QStringLiteral("(null)") : QLatin1Char('(') + quoted + QLatin1Char(')');
}

QString prefix(const QString& view) {
    const QString v = view.trimmed();
    // Alias "v" gives "v."; without an alias the column names stay unqualified.
    return v.isEmpty() ? QString() : v + QLatin1Char('.');
}

// The report's WHERE with one more condition.
QString addCondition(const QString& where, const QString& condition) {
    const QString w = where.trimmed();
    // A non-empty WHERE must already begin with its keyword: "where v.x = 1" and condition C give
    // "where v.x = 1 and C". As "and" binds tighter than "or", a top-level "or" in it needs its
    // own parentheses.
    return w.isEmpty() ? QStringLiteral("where ") + condition : w + QStringLiteral(" and ") + condition;
}

std::optional<TickChoice> tick(KeyOf<TickList> list, const TickRequest& r = {}) {
    // No value means the list was cancelled, which callers must test before using the codes.
    return contractOf<TickList>(list).chooseTicked(r);
}

} // namespace

bool ReportFilters::groupsByOwnGroups(const QString& report) {
    static const QStringList reports = {QStringLiteral("CLFNeincGrup"), QStringLiteral("CLBalCContGrup"),
                                        QStringLiteral("CLBalDContGrup"), QStringLiteral("CLBalDGrup")};
    return reports.contains(report);
}

bool ReportFilters::open(const ReportStatement& r, const QString& where, Dataset& ds, bool filtered) {
    // Kept before the read, so statement() still has the text if opening raises an error.
    m_statement = r.sql + QLatin1Char(' ') + where + QLatin1Char(' ') + r.order;
    ds.close();
    ds.setSql(m_statement);
    // Must stay ahead of ds.open(), so that the period is in place when the report reads.
    AppService(m_s).scrieDataList(r.period);
    ds.open();
    if (filtered) m_s.work().gFiltruAplicat = QStringLiteral("(F)");
    return true;
}

bool ReportFilters::createSql(const ReportStatement& r, const ReportTicks& t, Dataset& ds) {
    m_statement.clear();
    ds.close();
    // Cleared before any list is shown, so a cancelled or unfiltered run leaves no "(F)" mark from
    // an earlier report.
    m_s.work().gFiltruAplicat.clear();
    const QString p = prefix(r.view);
    if (!t.partners && !t.partnerGroups) return open(r, r.where.trimmed(), ds, false);
    const bool ownGroups = groupsByOwnGroups(r.report);
    QString condition;
    std::optional<TickChoice> groups;
    if (t.partnerGroups) {
        // The same test that picks the SQL below also picks which groups are offered, so the
        // ticked codes fit the column they are compared with.
        groups = tick(win::TfrmGrupe_partener_select, {.reportingPartners = !ownGroups});
        if (!groups) return false;
    }
    if (t.partners) {
        TickRequest req{.condition = t.partnerFilter};
        // The group codes go only to the partner list; the SQL then tests the ticked partners and
        // not their groups.
        if (groups) req.groups = groups->codes;
        const std::optional<TickChoice> partners = tick(win::TfrmPartener_select, req);
        if (!partners) return false;
        // After a group list, partners are matched through a subselect on the partener table.
        // Without one, a case expression is used, which turns a null comparison, such as "in
        // (null)", into false.
        condition = groups ? p +
                                 QStringLiteral("partener in (select partener from partener where partener.partener "
                                                "in ") +
                                 inList(partners->quoted) + QStringLiteral(") ")
                           : QStringLiteral("case when ") + p + QStringLiteral("partener in ") +
                                 inList(partners->quoted) + QStringLiteral(" then true else false end ");
    } else if (ownGroups) {
        condition = p + QStringLiteral("partener in (select partener from partener where partener.gr_partener in ") +
                    inList(groups->quoted) + QStringLiteral(") ");
    } else {
        // Here the ticked codes are compared with partener_nou, and the conversion table
        // translates them to the partener_vechi values found in the view.
        condition = p +
                    QStringLiteral("partener in (select partener_vechi from partener_conversie where "
                                   "partener_conversie.partener_nou in ") +
                    inList(groups->quoted) + QStringLiteral(") ");
    }
    return open(r, addCondition(r.where, condition), ds, true);
}

// Follows createSql's pattern for articles. When both kinds are ticked, the groups only feed the
// article list and the condition names articles alone.
bool ReportFilters::createSqlArticol(const ReportStatement& r, const ReportTicks& t, Dataset& ds) {
    m_statement.clear();
    ds.close();
    const QString p = prefix(r.view);
    if (!t.articles && !t.articleGroups) return open(r, r.where.trimmed(), ds, false);
    std::optional<TickChoice> groups;
    if (t.articleGroups) {
        groups = tick(win::TfrmGrupe_articol_select);
        if (!groups) return false;
    }
    QString condition;
    if (t.articles) {
        TickRequest req{.condition = t.articleFilter};
        if (groups) req.groups = groups->codes;
        const std::optional<TickChoice> articles = tick(win::TfrmArticol_Select, req);
        if (!articles) return false;
        condition = p + QStringLiteral("articol in ") + inList(articles->quoted) + QLatin1Char(' ');
    } else {
        // groups has a value here: with articles unticked, only ticked groups lead this far, and a
        // cancelled list has already returned.
        condition = p + QStringLiteral("articol in (select articol from articol where articol.grupa_articol in ") +
                    inList(groups->quoted) + QStringLiteral(") ");
    }
    return open(r, addCondition(r.where, condition), ds, true);
}

// Combines partners and articles without group lists; cancelling either list ends the build, even
// if the other was confirmed.
bool ReportFilters::createSqlPartenerArticol(const ReportStatement& r, const ReportTicks& t, Dataset& ds) {
    m_statement.clear();
    ds.close();
    const QString p = prefix(r.view);
    if (!t.articles && !t.partners) return open(r, r.where.trimmed(), ds, false);
    QStringList conditions;
    if (t.partners) {
        const std::optional<TickChoice> partners = tick(win::TfrmPartener_select, {.condition = t.partnerFilter});
        if (!partners) return false;
        // With partners alone, rows must still have an article present in the articol table, so a
        // row with a null articol drops out.
        if (!t.articles) conditions << p + QStringLiteral("articol in (select articol from articol) ");
        conditions << p + QStringLiteral("partener in ") + inList(partners->quoted) + QLatin1Char(' ');
    }
    if (t.articles) {
        const std::optional<TickChoice> articles = tick(win::TfrmArticol_Select, {.condition = t.articleFilter});
        if (!articles) return false;
        // Partners are asked first, yet the article condition is put in front: "v.articol in (...)
        // and v.partener in (...)".
        conditions.prepend(p + QStringLiteral("articol in ") + inList(articles->quoted) + QLatin1Char(' '));
    }
    return open(r, addCondition(r.where, conditions.join(QStringLiteral(" and "))), ds, true);
}

bool ReportFilters::createSqlComisionar(const ReportStatement& r, const ReportTicks& t, Dataset& ds) {
    m_statement.clear();
    ds.close();
    if (!t.agents) return open(r, r.where.trimmed(), ds, false);
    // every agent is offered: the report's filter does not narrow them
    const std::optional<TickChoice> agents = tick(win::TfrmComisionar_Select);
    if (!agents) return false;
    const QString condition =
        prefix(r.view) + QStringLiteral("comisionar in ") + inList(agents->quoted) + QLatin1Char(' ');
    return open(r, addCondition(r.where, condition), ds, true);
}

// r.where is used only when nothing is ticked; otherwise the WHERE is built from scratch.
// Cancelling a list never makes this builder return false.
bool ReportFilters::createSql1(const ReportStatement& r, const ReportTicks& t, Dataset& ds) {
    m_statement.clear();
    ds.close();
    const QString p = prefix(r.view);
    if (!t.partners && !t.partnerGroups && !t.locations) return open(r, r.where.trimmed(), ds, false);
    QStringList conditions;
    // a cancelled list gives no condition
    if (t.partnerGroups) {
        // Cancelling the group list also skips the partner list, even when partners were ticked,
        // so neither restricts the report.
        if (const std::optional<TickChoice> groups = tick(win::TfrmGrupe_partener_select)) {
            if (!t.partners) {
                conditions << p +
                                  QStringLiteral("partener in (select partener from partener where "
                                                 "partener.gr_partener in ") +
                                  inList(groups->quoted) + QStringLiteral(") ");
            } else if (const std::optional<TickChoice> partners =
                           tick(win::TfrmPartener_select, {.groups = groups->codes, .condition = t.partnerFilter})) {
                conditions << p + QStringLiteral("partener in ") + inList(partners->quoted) + QLatin1Char(' ');
            }
        }
    } else if (t.partners) {
        if (const std::optional<TickChoice> partners = tick(win::TfrmPartener_select, {.condition = t.partnerFilter}))
            conditions << p + QStringLiteral("partener in ") + inList(partners->quoted) + QLatin1Char(' ');
    }
    if (t.locations) {
        if (const std::optional<TickChoice> locs = tick(win::TfrmLoc_select))
            conditions << p + QStringLiteral("loc in ") + inList(locs->quoted) + QLatin1Char(' ');
    }
    QStringList parts;
    // Every report but this one keeps only rows whose tip_doc_factura is null.
    if (r.report != QLatin1String("CLAvExpNefacturate"))
        parts << QStringLiteral("coalesce(tip_doc_factura,null) is null");
    parts << conditions;
    // parts can be empty only for CLAvExpNefacturate with no list confirmed; the keyword is then
    // left out too.
    const QString where = parts.isEmpty() ? QString() : QStringLiteral("where ") + parts.join(QStringLiteral(" and "));
    return open(r, where, ds, true);
}

} // namespace qir
