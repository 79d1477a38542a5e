// The needs of an internal order and the ante-calculation at size: an order
// of 50 products whose structures hold 10,000 lines over 8 levels (each
// product the root of 200 lines: 7 levels of components, each level twice as
// wide as the one above it, every article a distinct one; every line 1.5 of
// its component, so the quantities multiply down the tree).
//   BM_NecesarComanda_Ours/10000  o_productie_calcul_necesar: the products
//                        exploded (loop and depth checks, semi-finished
//                        rule, structure lots), the lines written
//   BM_NecesarComanda_Base/10000  one recursive query computing the same
//                        quantities and writing the same lines
//   BM_Antecalculatie/10000  o_productie_cost_produs of a product made of
//                        the 50: every node priced and rolled up
// Each iteration runs in a transaction that is rolled back, the lines' table
// vacuumed (untimed) before it. The two NecesarComanda sides write the same
// lines (article, unit, quantity: checked once before timing) and are timed
// on the wall clock with the same number of iterations (the work is the
// server's).
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        {
            Connection admin("bench_admin");
            admin.configure(bench::benchSettings("postgres"));
            admin.execCommand("drop database if exists qir_bench_necesar");
            admin.execCommand("create database qir_bench_necesar template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* c = new Connection("bench");
        c->configure(bench::benchSettings("qir_bench_necesar"));
        c->execCommand("set qir.emitent = 'QIR'");
        c->execScript(R"(
create temp table lv as
  select k, greatest(1, round(200 * power(2, k - 1) / 127.0))::int as cnt from generate_series(1, 7) k
  union all select 0, 1;
create temp table art as
  select p, k, i, 'N' || p || '_L' || k || '_' || i as cod
    from generate_series(1, 50) p, lv, generate_series(0, lv.cnt - 1) i;
insert into articol (articol, um) select cod, 'BUC' from art;
insert into produs (produs, um) select cod, 'BUC' from art where k < 7;
insert into structura (produs, scv, articol_component, cant, um, pret_preliminat)
select par.cod, row_number() over (partition by par.cod order by a.i), a.cod, 1.5, 'BUC', 2.25
  from art a join lv on lv.k = a.k - 1
  join art par on par.p = a.p and par.k = a.k - 1 and par.i = a.i % lv.cnt;
insert into articol (articol, um) values ('NTOP', 'BUC');
insert into produs (produs, um) values ('NTOP', 'BUC');
insert into structura (produs, scv, articol_component, cant, um)
select 'NTOP', p, 'N' || p || '_L0_0', 1, 'BUC' from generate_series(1, 50) p;
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, magazie_dest, moneda, curs)
values ('2026-12-01', 'NecCom', 'NB1', 'QIR', 'QIR', 'MP', 'REZ', 'Lei', 1);
insert into doc_necesar_produse (data_doc, tip_doc, nr_doc, scv, produs, cant)
select '2026-12-01', 'NecCom', 'NB1', p, 'N' || p || '_L0_0', 2 from generate_series(1, 50) p;
analyze articol, produs, structura;
)");
        const Result n = c->exec("select count(*) from structura where produs like 'N%\\_L%'");
        if (n.value(0, 0).asInt() != 10000) qFatal("bench structure has %d lines", n.value(0, 0).asInt());
        return c;
    }();
    return *c;
}

int linesWritten() {
    return conn().exec("select count(*) from doc_poz where tip_doc = 'NecCom' and nr_doc = 'NB1'").value(0, 0).asInt();
}

void needsOurs() { conn().exec("select o_productie_calcul_necesar('2026-12-01', 'NecCom', 'NB1', 'QIR')"); }

// One recursive query: the order's products exploded, the leaves summed.
const char* kBaseline = R"(
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
with recursive t(art, cant, depth) as (
  select s.articol_component, p.cant * s.cant, 1
    from doc_necesar_produse p join structura s on s.produs = p.produs
   where p.data_doc = '2026-12-01' and p.tip_doc = 'NecCom' and p.nr_doc = 'NB1'
  union all
  select s.articol_component, t.cant * s.cant, t.depth + 1
    from t join structura s on s.produs = t.art
   where t.depth < 100)
select '2026-12-01', 'NecCom', 'NB1', row_number() over (order by m.art), m.art, a.um, m.cant
  from (select art, sum(cant) as cant from t
         where not exists (select from structura x where x.produs = t.art) group by art) m
  join articol a on a.articol = m.art
 order by m.art)";

void needsBase() { conn().exec(QString::fromLatin1(kBaseline)); }

// The lines written, "article:unit:quantity" in article order.
QString needsWritten() {
    return conn()
        .scalar("select string_agg(articol || ':' || um || ':' || trim_scale(cant), ' ' order by articol) "
                "from doc_poz where tip_doc = 'NecCom' and nr_doc = 'NB1'")
        .asString();
}

// Checked once, before timing: both sides write the same lines.
bool sameNeeds(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        QString answers[2];
        int i = 0;
        for (auto body : {needsOurs, needsBase}) {
            Transaction t(conn());
            body();
            answers[i++] = needsWritten();
        }
        verdict = !answers[0].isEmpty() && answers[0] == answers[1];
        if (!verdict)
            std::fprintf(stderr, "ours %s\nbaseline %s\n", qPrintable(answers[0].left(300)),
                         qPrintable(answers[1].left(300)));
    }
    if (!verdict) st.SkipWithError("the needs and the recursive query write other lines");
    return verdict;
}

void needs(benchmark::State& st, void (*body)()) {
    if (!sameNeeds(st)) return;
    int lines = 0;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), "doc_poz");
        conn().begin();
        st.ResumeTiming();
        body();
        st.PauseTiming();
        lines = linesWritten();
        conn().rollback();
        st.ResumeTiming();
    }
    st.counters["lines"] = lines;
}

void BM_NecesarComanda_Ours(benchmark::State& st) { needs(st, needsOurs); }
void BM_NecesarComanda_Base(benchmark::State& st) { needs(st, needsBase); }

void BM_Antecalculatie(benchmark::State& st) {
    int nodes = 0;
    for (auto _ : st) {
        Transaction t(conn());
        nodes = conn().exec("select * from o_productie_cost_produs('NTOP')").rowCount();
    }
    st.counters["nodes"] = nodes;
}

BENCHMARK(BM_NecesarComanda_Ours)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_NecesarComanda_Base)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Antecalculatie)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the structures are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
