// The rest to collect of 100,000 client invoices: through the database's
// function over the invoices' kept totals (o_incas_rest, what the collection
// windows and lists read) against the same rest written inline over the same
// kept totals (rounded to the cent half to even, as the invoices' values
// are). Each invoice has two settlements; a value of x.xx5 in each, so the
// rounding of halves shows in the total. Both totals are compared before
// timing. Goal: Ours within 1.5x Base.
//
// Run through scripts/bench.sh (it starts a throwaway database cluster). The
// benchmark works in its own database, cloned from the template.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include <cstdio>
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

const char* kBenchDb = "bench_incasari";

Connection& conn(int invoices) {
    static std::unique_ptr<Connection> c;
    static int filled = 0;
    if (!c) {
        Connection admin("bench-admin");
        ConnectionSettings s = bench::benchSettings("postgres");
        s.sessionSettings = {{"client_min_messages", "warning"}};
        admin.configure(s);
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quoteIdent(kBenchDb)));
        admin.execScript(
            QStringLiteral("create database %1 template %2")
                .arg(quoteIdent(kBenchDb), quoteIdent(qEnvironmentVariable("QIR_BENCH_DB", "qir_template"))));
        c = std::make_unique<Connection>("bench");
        ConnectionSettings b = bench::benchSettings(kBenchDb);
        b.sessionSettings = {{"qir.emitent", "QIR"}};
        c->configure(b);
    }
    if (filled != invoices) {
        // invoices with their totals and two settlements each, written with the triggers off
        c->execScript("alter table doc disable trigger user; alter table doc_fin disable trigger user");
        c->execCommand(
            QStringLiteral(
                "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs, tip_doc_fel, val_mon, val_mon_tva, "
                "  val_mon_inc, val_mon_inc_previz) "
                "select date '2031-01-01' + g % 300, 'FactCI', 'B' || g, 'QIR', 'Lei', 1, "
                "  case when g % 10 = 0 then 'Taxare Inversa' else 'Intern' end, 1000 + g % 97 + 0.125, 19, "
                "  100 + g % 13, 50 from generate_series(1, %1) g")
                .arg(invoices));
        c->execCommand(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs, val_mon) "
                                      "select date '2031-01-01' + g % 300, k, 'R' || g, 'QIR', 'Lei', 1, 1 "
                                      "from generate_series(1, %1) g, unnest(array['Ch_INC', 'BO_INC']) k")
                           .arg(invoices));
        c->execCommand(
            QStringLiteral(
                "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, "
                "val_fin, val_com) "
                "select date '2031-01-01' + g % 300, 'FactCI', 'B' || g, date '2031-01-01' + g % 300, k, 'R' || g, v, "
                "v "
                "from generate_series(1, %1) g, lateral (values ('Ch_INC', 100 + g % 13), ('BO_INC', 50)) x(k, v)")
                .arg(invoices));
        c->execScript("alter table doc enable trigger user; alter table doc_fin enable trigger user");
        c->execScript("vacuum analyze doc");
        c->execScript("vacuum analyze doc_fin");
        filled = invoices;
    }
    return *c;
}

const char* kOurs =
    "select sum(o_incas_rest(tip_doc_fel, val_mon, val_mon_tva, val_mon_inc, val_mon_inc_previz, val_mon_pl, "
    "val_mon_dimin_negru, val_mon_dimin_rosu)) from doc where tip_doc = 'FactCI' and nr_doc like 'B%'";
// the rest before rounding computed once per invoice, rounded half to even,
// the VAT left out under reverse charge
const char* kBase = R"(
select sum(case when d.tip_doc_fel = 'Taxare Inversa' then h.v - d.val_mon_tva else h.v end)
  from doc d
 cross join lateral (select d.val_mon - d.val_mon_inc - d.val_mon_inc_previz + d.val_mon_pl
                            - d.val_mon_dimin_negru + d.val_mon_dimin_rosu as r offset 0) x
 cross join lateral (select case when abs(x.r - trunc(x.r, 2)) = 0.005 and mod(trunc(x.r, 2) * 100, 2) = 0
                                 then trunc(x.r, 2) else round(x.r, 2) end as v) h
 where d.tip_doc = 'FactCI' and d.nr_doc like 'B%')";

// Checked once, before timing: both give the same total.
bool sameTotal(benchmark::State& st, Connection& c) {
    static int verdict = -1;
    if (verdict < 0) {
        const Value o = c.scalar(kOurs), b = c.scalar(kBase);
        verdict = !o.isNull() && o.asDecimal() == b.asDecimal();
        if (!verdict)
            std::fprintf(stderr, "rest: ours %s, baseline %s\n", qPrintable(o.asString()), qPrintable(b.asString()));
    }
    if (!verdict) st.SkipWithError("the rest and its baseline differ");
    return verdict;
}

void BM_RestDeIncasat_Ours(benchmark::State& st) {
    Connection& c = conn(int(st.range(0)));
    if (!sameTotal(st, c)) return;
    for (auto _ : st) benchmark::DoNotOptimize(c.scalar(kOurs));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_RestDeIncasat_Base(benchmark::State& st) {
    Connection& c = conn(int(st.range(0)));
    if (!sameTotal(st, c)) return;
    for (auto _ : st) benchmark::DoNotOptimize(c.scalar(kBase));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

} // namespace

BENCHMARK(BM_RestDeIncasat_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_RestDeIncasat_Base)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK_MAIN();
