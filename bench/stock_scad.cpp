// Stock discharge at size: 200,000 lots of 5,000 articles in twenty
// warehouses under one parent, 1,000,000 lot links.
//   BM_StocScad_Ours/N        the project's o_stoc_scad on an N-line invoice
//   BM_StocScad_Base/N        one SQL statement doing the same FIFO allocation
//                             (running balances with window functions)
//   BM_StocScadGrown_*/N      the same two after the tables grew by 20% past
//                             their last analyse (as between two autovacuum
//                             analyses in production): a plan chosen on the
//                             statistics shows its cliff here
//   BM_StocScadRetry_*/N      one discharge of an N-line invoice after ten
//                             discharges of it were refused (rolled back)
//                             with no vacuum between: the dead rows they left
//                             under the lots' keys are what it reads through
//   BM_OfertaStoc/N           preparing the lot offer for the same invoice
//   BM_ViewStocCurentMap      view_stoc_curent_map of one warehouse
// Each discharge runs in a transaction that is rolled back, so every
// iteration sees the same stock; the touched tables are vacuumed (untimed)
// before each timed one, except in the retries, and the plans the vacuum
// invalidated are made again by two untimed discharges (one line, 20
// lines). Autovacuum is off for the stock tables, so the statistics are
// those of the analyse after loading until the growth. The work is the server's: the pairs are
// timed on the wall clock with equal iterations.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <set>

using namespace qir;

namespace {

ConnectionSettings settings(const QString& db) { return bench::benchSettings(db); }

// Receipts first..last of 1,000 lines (every article gets lots in the twenty
// warehouses) and invoices first..last of 200 lines, each line having taken
// 1 from five lots of its article: the shape of the load and of its growth.
QString receiptsAndInvoices(int r0, int r1, int f0, int f1) {
    return QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc, da_nu_scazut_total_stoc)
select date '2025-01-01' + g, 'NIR', 'BN' || g, 'W' || lpad((g % 20 + 1)::text, 2, '0'), localtimestamp, true
  from generate_series(%1) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2025-01-01' + d, 'NIR', 'BN' || d, l, 'ART' || lpad(((d * 1000 + l) % 5000 + 1)::text, 5, '0'), 50, 10 + d % 7
  from generate_series(%1) d, generate_series(1, 1000) l;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc, da_nu_scazut_total_stoc)
select date '2025-12-01', 'FactCI', 'BF' || g, 'BM', localtimestamp, true from generate_series(%2) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2025-12-01', 'FactCI', 'BF' || f, l, 'ART' || lpad(((f * 200 + l) % 5000 + 1)::text, 5, '0'), 5, 20
  from generate_series(%2) f, generate_series(1, 200) l;
-- the takes of documents written as operated: the stock functions' own door
select set_config('qir.stoc_operare', 'da', true);
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
select e.data_doc, e.tip_doc, e.nr_doc, e.scv, i.data_doc, i.tip_doc, i.nr_doc, i.scv, 1
  from doc_poz e
  cross join lateral (select p.data_doc, p.tip_doc, p.nr_doc, p.scv from doc_poz p
                       where p.articol = e.articol and p.tip_doc = 'NIR'
                       order by p.data_doc, p.scv offset (e.scv % 8) limit 5) i
 where e.data_doc = date '2025-12-01' and e.tip_doc = 'FactCI'
   and e.nr_doc in (select 'BF' || g from generate_series(%2) g);
)")
        .arg(QStringLiteral("%1, %2").arg(r0).arg(r1), QStringLiteral("%1, %2").arg(f0).arg(f1));
}

Connection& conn() {
    static Connection* c = []() {
        {
            Connection admin("bench_admin");
            admin.configure(settings("postgres"));
            admin.execCommand("drop database if exists qir_bench_stock");
            admin.execCommand("create database qir_bench_stock template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* c = new Connection("bench");
        c->configure(settings("qir_bench_stock"));
        c->execScript(R"(
set qir.emitent = 'QIR';
-- the data is loaded as the stock functions would write it (the stock guard
-- lets only them write an operated document)
set qir.stoc_operare = 'da';
alter table doc set (autovacuum_enabled = false);
alter table doc_poz set (autovacuum_enabled = false);
alter table doc_poz_stoc set (autovacuum_enabled = false);
insert into magazie (magazie, den_magazie) values ('BM', 'Bench');
insert into magazie (magazie, den_magazie, magazie_sup)
select 'W' || lpad(g::text, 2, '0'), 'Bench ' || g, 'BM' from generate_series(1, 20) g;
insert into articol (articol, um) select 'ART' || lpad(g::text, 5, '0'), 'BUC' from generate_series(1, 5000) g;
)" + receiptsAndInvoices(1, 200, 1, 1000) +
                      R"(
reset qir.stoc_operare;
)");
        // the state autovacuum leaves after loading: visibility map and statistics
        c->execCommand("vacuum analyze doc, doc_poz, doc_poz_stoc, tip_doc, magazie, articol");
        return c;
    }();
    return *c;
}

// Writes a new invoice of n lines (articles spread, 60 each: two lots).
void newInvoice(Connection& c, int n) {
    c.execCommand(
        "insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values ('2026-12-10', 'FactCI', 'BX1', 'BM')");
    c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
                  "select '2026-12-10', 'FactCI', 'BX1', g, 'ART' || lpad((g * 5 % 5000 + 1)::text, 5, '0'), 60, 20 "
                  "from generate_series(1, :n) g",
                  {{"n", n}});
}

// Grows doc, doc_poz and doc_poz_stoc by 20% in the shape of the load (40
// receipts of 1,000 lines, 200 invoices of 200 lines taking from five lots
// each), without analysing again. Once, before the first grown measurement.
Connection& grown() {
    static Connection* c = []() {
        Connection& c = conn();
        c.execScript(R"(
set qir.stoc_operare = 'da';
)" + receiptsAndInvoices(201, 240, 1001, 1200) +
                     R"(
reset qir.stoc_operare;
)");
        return &c;
    }();
    return *c;
}

// After a vacuum: one discharge of a one-line invoice and one of a 20-line
// invoice, rolled back. The vacuum's statistics invalidate the session's
// kept plans, so without them the timed discharge would plan every statement
// again (a session at work plans them once); a document of a few lines and a
// larger one go through statements of their own, so both are warmed. The
// same on both sides of a pair.
void warmPlans(Connection& c) {
    for (int n : {1, 20}) {
        c.begin();
        c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) "
                      "values ('2026-12-10', 'FactCI', 'BX0', 'BM')");
        c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) "
                      "select '2026-12-10', 'FactCI', 'BX0', g, 'ART00001', 1, 20 from generate_series(1, :n) g",
                      {{"n", n}});
        c.exec("select o_stoc_scad('2026-12-10', 'FactCI', 'BX0')");
        c.rollback();
    }
}

long long links(Connection& c) {
    return c.exec("select count(*) from doc_poz_stoc where nr_doc_e = 'BX1'").value(0, 0).asString().toLongLong();
}

void discharge(benchmark::State& st, Connection& c) {
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c);
        warmPlans(c);
        c.begin();
        newInvoice(c, int(st.range(0)));
        st.ResumeTiming();
        c.exec("select o_stoc_scad('2026-12-10', 'FactCI', 'BX1')");
        st.PauseTiming();
        if (links(c) < st.range(0)) st.SkipWithError("lines not discharged");
        c.rollback();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

// What a competent engineer would write without our functions: one statement
// that computes each lot's balance, the running request and the running
// stock per article, and inserts the overlaps.
// (Its callers open the stock functions' own door first, in the same
// transaction: `set local qir.stoc_operare`.)
const char* kBaseline = R"(
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
with req as (
  select p.scv, p.articol, p.cant,
         sum(p.cant) over (partition by p.articol order by p.scv) - p.cant as r0,
         sum(p.cant) over (partition by p.articol order by p.scv) as r1
    from doc_poz p
   where p.data_doc = '2026-12-10' and p.tip_doc = 'FactCI' and p.nr_doc = 'BX1'
), bal as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol,
         p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                             where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                               and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0) as sold
    from doc_poz p
    join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
   where d.tip_doc = 'NIR' and d.data_stoc is not null and p.cant > 0
     and p.articol in (select articol from req)
     and d.magazie_sursa in (select 'BM' union all select magazie from magazie where magazie_sup = 'BM')
), lots as (
  select b.*, sum(b.sold) over (partition by b.articol order by b.data_doc, b.tip_doc, b.nr_doc, b.scv) - b.sold as l0,
              sum(b.sold) over (partition by b.articol order by b.data_doc, b.tip_doc, b.nr_doc, b.scv) as l1
    from bal b where b.sold > 0
)
select '2026-12-10', 'FactCI', 'BX1', r.scv, l.data_doc, l.tip_doc, l.nr_doc, l.scv,
       least(r.r1, l.l1) - greatest(r.r0, l.l0)
  from req r join lots l on l.articol = r.articol
 where least(r.r1, l.l1) > greatest(r.r0, l.l0)
)";

void setBased(benchmark::State& st, Connection& c) {
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c);
        warmPlans(c);
        c.begin();
        // it writes the stock state itself, as the stock functions do
        c.execCommand("set local qir.stoc_operare = 'da'");
        newInvoice(c, int(st.range(0)));
        st.ResumeTiming();
        c.execCommand(kBaseline);
        c.execCommand("update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true "
                      "where data_doc = '2026-12-10' and tip_doc = 'FactCI' and nr_doc = 'BX1'");
        st.PauseTiming();
        if (links(c) < st.range(0)) st.SkipWithError("lines not discharged");
        c.rollback();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The retried discharge: the tables vacuumed, then kRetries discharges of
// the invoice rolled back (untimed, no vacuum between), then the one timed.
constexpr int kRetries = 10;

void retried(benchmark::State& st, Connection& c, bool ours) {
    const int n = int(st.range(0));
    auto once = [&]() {
        if (!ours) c.execCommand("set local qir.stoc_operare = 'da'");
        newInvoice(c, n);
        if (ours)
            c.exec("select o_stoc_scad('2026-12-10', 'FactCI', 'BX1')");
        else
            c.execCommand(kBaseline);
    };
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c);
        for (int i = 0; i < kRetries; ++i) {
            c.begin();
            once();
            c.rollback();
        }
        c.begin();
        if (!ours) c.execCommand("set local qir.stoc_operare = 'da'");
        newInvoice(c, n);
        st.ResumeTiming();
        if (ours) {
            c.exec("select o_stoc_scad('2026-12-10', 'FactCI', 'BX1')");
        } else {
            c.execCommand(kBaseline);
            c.execCommand("update doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true "
                          "where data_doc = '2026-12-10' and tip_doc = 'FactCI' and nr_doc = 'BX1'");
        }
        st.PauseTiming();
        if (links(c) < n) st.SkipWithError("lines not discharged");
        c.rollback();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * n);
}

// The takes of the invoice of n lines, "scv:lot=cant" in order: the project's
// discharge and the baseline's statement, each in a transaction rolled back.
QString allocation(Connection& c, int n, bool ours) {
    c.begin();
    if (!ours) c.execCommand("set local qir.stoc_operare = 'da'");
    newInvoice(c, n);
    if (ours)
        c.exec("select o_stoc_scad('2026-12-10', 'FactCI', 'BX1')");
    else
        c.execCommand(kBaseline);
    const QString links =
        c.exec("select string_agg(scv_e || ':' || nr_doc_i || '/' || scv_i || '=' || trim_scale(cant), ' ' "
               "order by scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i) "
               "from doc_poz_stoc where nr_doc_e = 'BX1'")
            .value(0, 0)
            .asString();
    c.rollback();
    return links;
}

// the discharge and the baseline allocate alike (checked once per size, untimed)
bool sameAllocation(Connection& c, int n) {
    static std::set<std::pair<Connection*, int>> checked;
    if (!checked.insert({&c, n}).second) return true;
    return allocation(c, n, true) == allocation(c, n, false);
}

void BM_StocScad_Ours(benchmark::State& st) {
    if (!sameAllocation(conn(), int(st.range(0)))) return st.SkipWithError("the baseline allocates otherwise");
    discharge(st, conn());
}
void BM_StocScad_Base(benchmark::State& st) { setBased(st, conn()); }
void BM_StocScadGrown_Ours(benchmark::State& st) {
    if (!sameAllocation(grown(), int(st.range(0)))) return st.SkipWithError("the baseline allocates otherwise");
    discharge(st, grown());
}
void BM_StocScadGrown_Base(benchmark::State& st) { setBased(st, grown()); }

void BM_StocScadRetry_Ours(benchmark::State& st) {
    if (!sameAllocation(conn(), int(st.range(0)))) return st.SkipWithError("the baseline allocates otherwise");
    retried(st, conn(), true);
}
void BM_StocScadRetry_Base(benchmark::State& st) { retried(st, conn(), false); }

void BM_OfertaStoc(benchmark::State& st) {
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        c.begin();
        newInvoice(c, int(st.range(0)));
        st.ResumeTiming();
        c.exec("select o_stoc_scad_oferta_stoc('2026-12-10', 'FactCI', 'BX1')");
        st.PauseTiming();
        c.rollback();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_ViewStocCurentMap(benchmark::State& st) {
    Connection& c = conn();
    static bool planShown = false;
    if (!planShown) {
        planShown = true;
        Result r = c.exec("explain select * from view_stoc_curent_map where magazie_sursa = 'W07'");
        for (int i = 0; i < r.rowCount(); ++i) std::fprintf(stderr, "%s\n", qPrintable(r.value(i, 0).asString()));
    }
    long long rows = 0;
    for (auto _ : st) {
        Result r = c.exec("select * from view_stoc_curent_map where magazie_sursa = 'W07'");
        rows = r.rowCount();
    }
    st.counters["lots"] = double(rows);
}

// In this order: the grown rows come last, every other row sees the
// analysed tables.
BENCHMARK(BM_StocScad_Ours)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_StocScad_Base)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_StocScadRetry_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_StocScadRetry_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OfertaStoc)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ViewStocCurentMap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StocScadGrown_Ours)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_StocScadGrown_Base)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
