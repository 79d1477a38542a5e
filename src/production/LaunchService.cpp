/*
 * Runs the launch statements, mostly as thin wrappers: each method binds named parameters,
 * executes one statement and converts the result to Qt types. The work of creating plans, vouchers
 * and notes is done by the database functions, while the plain queries tell a caller beforehand
 * what is left to issue. A launch is identified throughout by its data_lansare timestamp, and a
 * line counts as not issued while its data_emitere_bon is null. No method opens a transaction of
 * its own, so grouping several calls is up to the caller.
 */
#include "production/LaunchService.h"
#include "core/Connection.h"
#include "core/Params.h"
#include "core/Result.h"
#include "core/SqlCatalog.h"

namespace qir {

namespace {
const QString kNextLineScv = QStringLiteral("select coalesce(max(scv), 0) from lans_prod where data_lansare = :l");
// The left join with the null test keeps just the lines whose article has no row in produs. The
// inner join on doc drops notes whose data_stoc is null. The order is by date, note number and
// line, given as column positions, so a change to the select list must keep columns 1, 3 and 4 in
// place.
const QString kHandoverLinesWithoutProduct = QStringLiteral(R"(
select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.scv, doc_poz.articol
  from doc_poz
  join doc on doc.data_doc = doc_poz.data_doc and doc.tip_doc = doc_poz.tip_doc and doc.nr_doc = doc_poz.nr_doc
             and doc.data_stoc is not null
  left join produs on produs.produs = doc_poz.articol
 where doc_poz.tip_doc = 'NP' and doc_poz.data_doc between :d1 and :d2 and produs.produs is null
 order by 1, 3, 4)");
const QString kGenerateFromHandoverNotes =
    QStringLiteral("select * from o_productie_generare_din_np(:d1, :d2, :e, :l)");
// The exists form returns one row even for a launch without lines, so the scalar read has a
// boolean to convert.
const QString kHasLinesToIssue =
    QStringLiteral("select exists (select from lans_prod where data_lansare = :l and data_emitere_bon is null)");
// Uses the same condition as kHasLinesToIssue, and the two must change together. There is no
// distinct: a product on two open lines comes back twice, in line order.
const QString kProductsToIssue =
    QStringLiteral("select produs from lans_prod where data_lansare = :l and data_emitere_bon is null order by scv");
const QString kIssueVouchers = QStringLiteral("select * from o_productie_lansare(:l, :e, :c, :d)");
const QString kGenerateHandoverNote = QStringLiteral("select ve_nr, ve_data from o_productie_genereaza_np(:l, :e, :d)");
// The period includes both end dates. The distinct is needed because one product may stand on
// several lines or in several launches of the period.
const QString kProductsOfPeriod =
    QStringLiteral("select distinct produs from lans_prod join lans on lans_prod.data_lansare = lans.data_lansare "
                   "where data_pentru_care_se_lanseaza between :a and :b order by produs");
const QString kDatesWithoutVoucher =
    QStringLiteral("select distinct data_pentru_care_se_lanseaza from lans where data_lansare in "
                   "(select data_lansare from lans_prod where data_emitere_bon is null) order by 1");
// PostgreSQL folds unquoted names to lower case, so the capitals here reach the same function as
// the lower-case name given in the registration below.
const QString kIssueBC = QStringLiteral("select * from o_productie_lansare_BC_cumulat_loc(:data_lans, :emitent)");
const QString kIssueBT = QStringLiteral("select * from o_productie_lansare_BT_cumulat_loc(:data_lans, :emitent)");
const QString kIssueFromNP =
    QStringLiteral("select vnr_bc from o_productie_lansare_bc_din_np(:pdata_lansare, :pemitent)");

QIR_SQL_STATEMENT("production", "emitere/datesWithoutVoucher", kDatesWithoutVoucher)
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bc_cumulat_loc", kIssueBC,
                  "o_productie_lansare_bc_cumulat_loc")
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bt_cumulat_loc", kIssueBT,
                  "o_productie_lansare_bt_cumulat_loc")
QIR_SQL_STATEMENT("production", "emitere/o_productie_lansare_bc_din_np", kIssueFromNP, "o_productie_lansare_bc_din_np")
QIR_SQL_STATEMENT("production", "launch/nextLineScv", kNextLineScv)
QIR_SQL_STATEMENT("production", "launch/handoverLinesWithoutProduct", kHandoverLinesWithoutProduct)
QIR_SQL_STATEMENT("production", "launch/o_productie_generare_din_np", kGenerateFromHandoverNotes,
                  "o_productie_generare_din_np")
QIR_SQL_STATEMENT("production", "launch/hasLinesToIssue", kHasLinesToIssue)
QIR_SQL_STATEMENT("production", "launch/productsToIssue", kProductsToIssue)
QIR_SQL_STATEMENT("production", "launch/o_productie_lansare", kIssueVouchers, "o_productie_lansare")
QIR_SQL_STATEMENT("production", "launch/o_productie_genereaza_np", kGenerateHandoverNote, "o_productie_genereaza_np")
QIR_SQL_STATEMENT("production", "launch/productsOfPeriod", kProductsOfPeriod)

QStringList firstColumn(const Result& r) {
    // Reads column 0 alone, so a statement used with it must select the wanted value first; no
    // rows give an empty list.
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asString();
    return out;
}
} // namespace

int LaunchService::nextLineScv(const Value& launch) {
    Params p;
    p.set(QStringLiteral("l"), launch);
    return m_c.scalar(kNextLineScv, p).asInt() + 1;
}

// Hands out the same text that handoverLinesWithoutProduct executes, so the grid and the list
// cannot differ; whoever runs it must bind :d1 and :d2.
QString LaunchService::handoverLinesWithoutProductSql() { return kHandoverLinesWithoutProduct; }

QStringList LaunchService::handoverLinesWithoutProduct(const QDate& from, const QDate& to) {
    const Params p{{QStringLiteral("d1"), Value(from)}, {QStringLiteral("d2"), Value(to)}};
    const Result r = m_c.exec(kHandoverLinesWithoutProduct, p);
    QStringList out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, 2).asString() + " / " + r.value(i, 3).asString() + ": " + r.value(i, 4).asString();
    return out;
}

// The rows the function returns are discarded; a refusal reaches the caller as an exception from
// exec.
void LaunchService::generateFromHandoverNotes(const QDate& from, const QDate& to, const QString& emitent,
                                              const QDateTime& launch) {
    const Params p{{QStringLiteral("d1"), Value(from)},
                   {QStringLiteral("d2"), Value(to)},
                   {QStringLiteral("e"), Value(emitent)},
                   {QStringLiteral("l"), Value(launch)}};
    m_c.exec(kGenerateFromHandoverNotes, p);
}

bool LaunchService::hasLinesToIssue(const QDateTime& launch) {
    const Params p{{QStringLiteral("l"), Value(launch)}};
    return m_c.scalar(kHasLinesToIssue, p).asBool();
}

QStringList LaunchService::productsToIssue(const QDateTime& launch) {
    const Params p{{QStringLiteral("l"), Value(launch)}};
    return firstColumn(m_c.exec(kProductsToIssue, p));
}

// One call covers the whole launch; the collective flag and the voucher date are passed on for the
// function to interpret.
void LaunchService::issueVouchers(const QDateTime& launch, const QString& emitent, bool collective,
                                  const QDate& voucherDate) {
    const Params p{{QStringLiteral("l"), Value(launch)},
                   {QStringLiteral("e"), Value(emitent)},
                   {QStringLiteral("c"), Value(collective)},
                   {QStringLiteral("d"), Value(voucherDate)}};
    m_c.exec(kIssueVouchers, p);
}

// The issuer and target date are taken as Value and bound unchanged, so a caller can also pass a
// null. The result is read by position: the number first, then the date, as the statement selects
// them.
LaunchService::HandoverNote LaunchService::generateHandoverNote(const QDateTime& launch, const Value& emitent,
                                                                const Value& targetDate) {
    const Params p{
        {QStringLiteral("l"), Value(launch)}, {QStringLiteral("e"), emitent}, {QStringLiteral("d"), targetDate}};
    const Result r = m_c.exec(kGenerateHandoverNote, p);
    return {r.value(0, 0).asString(), r.value(0, 1).asDate()};
}

QStringList LaunchService::productsOfPeriod(const QDate& from, const QDate& to) {
    const Params p{{QStringLiteral("a"), Value(from)}, {QStringLiteral("b"), Value(to)}};
    return firstColumn(m_c.exec(kProductsOfPeriod, p));
}

QList<QDate> LaunchService::targetDatesWithoutVoucher() {
    const Result r = m_c.exec(kDatesWithoutVoucher);
    QList<QDate> out;
    for (int i = 0; i < r.rowCount(); ++i) out << r.value(i, 0).asDate();
    return out;
}

void LaunchService::issueCollective(CollectiveKind kind, const QDate& targetDate, const QString& emitent) {
    // The function is given a timestamp, so the day is bound as its midnight. The parameter names
    // are shared by both statements, which lets one Params serve either kind.
    const Params p{{QStringLiteral("data_lans"), Value(QDateTime(targetDate, QTime(0, 0)))},
                   {QStringLiteral("emitent"), Value(emitent)}};
    // Any kind other than Consumption takes the transfer statement, so a new enum value would need
    // its own branch here.
    m_c.exec(kind == CollectiveKind::Consumption ? kIssueBC : kIssueBT, p);
}

// Binds the day as midnight, like issueCollective, but returns the voucher number, which the
// statement selects as its single column.
QString LaunchService::issueVoucherFromHandoverNotes(const QDate& day, const QString& emitent) {
    const Params p{{QStringLiteral("pdata_lansare"), Value(QDateTime(day, QTime(0, 0)))},
                   {QStringLiteral("pemitent"), Value(emitent)}};
    return m_c.scalar(kIssueFromNP, p).asString();
}

} // namespace qir
