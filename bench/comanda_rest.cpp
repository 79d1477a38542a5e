// The rest to deliver of client orders at size: 10,000 orders of 20 lines,
// every order half delivered on a delivery note (its lines made from the
// order's lines), a tenth of the notes invoiced from the note and a
// twentieth cancelled.
//   BM_RestDeLivrat_Ours/200000  view_cmdc_cant_rest_de_livrat over every order
//   BM_RestDeLivrat_Base/200000  one hand-written aggregate giving the same
//                        rows (lines less the quantities of the notes and
//                        invoices made from them, cancelled ones left out)
//   BM_RestDeLivratComanda/20    the view for one order (the editor's tab)
// Both sides give the same count of rests and the same total (checked once
// before timing); the work is the server's, so the pair is timed on the wall
// clock with the same number of iterations.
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
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_comenzi"));
        c->execScript(R"(
insert into articol (articol, um, proc_tva) select 'BR' || i, 'BUC', 19 from generate_series(1, 500) i;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs)
select date '2026-01-01' + (i % 300), 'Cmd_C', 'BC' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1
  from generate_series(1, 10000) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select date '2026-01-01' + (i % 300), 'Cmd_C', 'BC' || i, s, 'BR' || ((i * 7 + s) % 500 + 1), 'BUC', 10, 5, 19
  from generate_series(1, 10000) i, generate_series(1, 20) s;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, data_anulare)
select date '2026-01-01' + (i % 300) + 1, 'AVZ_C', 'BA' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1,
       case when i % 20 = 0 then timestamp '2026-12-01' end
  from generate_series(1, 10000) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
select p.data_doc + 1, 'AVZ_C', 'BA' || substr(p.nr_doc, 3), p.scv, p.articol, p.um, 4, p.pret, p.proc_tva,
       p.data_doc, p.tip_doc, p.nr_doc, p.scv
  from doc_poz p where p.tip_doc = 'Cmd_C' and p.nr_doc like 'BC%' and p.scv <= 10;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs)
select date '2026-01-01' + (i % 300) + 2, 'FactCI', 'BF' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1
  from generate_series(10, 10000, 10) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva,
                     data_doc_initial, tip_doc_initial, nr_doc_initial, scv_initial)
select n.data_doc + 1, 'FactCI', 'BF' || substr(n.nr_doc, 3), n.scv, n.articol, n.um, n.cant, n.pret, n.proc_tva,
       n.data_doc, n.tip_doc, n.nr_doc, n.scv
  from doc_poz n where n.tip_doc = 'AVZ_C' and n.nr_doc like 'BA%' and substr(n.nr_doc, 3)::int % 10 = 0;
analyze doc, doc_poz;
)");
        const Result n = c->exec("select count(*) from doc_poz where tip_doc = 'Cmd_C' and nr_doc like 'BC%'");
        if (n.value(0, 0).asInt() != 200000) qFatal("bench orders have %d lines", n.value(0, 0).asInt());
        return c;
    }();
    return *c;
}

const char* kOurs = "select count(*), sum(cant_rest_de_livrat) from view_cmdc_cant_rest_de_livrat";
const char* kBase = R"(
select count(*), sum(rest) from (
  select p.data_doc, p.tip_doc, p.nr_doc, p.articol, min(p.scv), sum(p.cant),
         sum(coalesce(l.cant, 0)), sum(p.cant) - sum(coalesce(l.cant, 0)) as rest
    from doc_poz p
    left join (select x.data_doc_initial, x.nr_doc_initial, x.scv_initial, sum(x.cant) as cant
                 from doc_poz x join doc d using (data_doc, tip_doc, nr_doc)
                where x.tip_doc_initial = 'Cmd_C' and x.tip_doc in ('AVZ_C', 'FactCI', 'FactCE')
                  and d.data_anulare is null
                group by 1, 2, 3) l
      on l.data_doc_initial = p.data_doc and l.nr_doc_initial = p.nr_doc and l.scv_initial = p.scv
   where p.tip_doc = 'Cmd_C'
   group by p.data_doc, p.tip_doc, p.nr_doc, p.articol) r)";

bool sameRest(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        const Result ours = conn().exec(QString::fromLatin1(kOurs)), base = conn().exec(QString::fromLatin1(kBase));
        verdict = ours.value(0, 0).asInt64() == base.value(0, 0).asInt64() && ours.value(0, 0).asInt64() > 0 &&
                  ours.value(0, 1).asDecimal() == base.value(0, 1).asDecimal();
        if (!verdict)
            std::fprintf(stderr, "ours %s rests %s, baseline %s rests %s\n", qPrintable(ours.value(0, 0).asString()),
                         qPrintable(ours.value(0, 1).asString()), qPrintable(base.value(0, 0).asString()),
                         qPrintable(base.value(0, 1).asString()));
    }
    if (!verdict) st.SkipWithError("the view and the aggregate differ");
    return verdict;
}

void run(benchmark::State& st, const char* sql) {
    if (!sameRest(st)) return;
    QString rest;
    for (auto _ : st) {
        const Result r = conn().exec(QString::fromLatin1(sql));
        rest = r.value(0, 1).asString();
    }
    st.counters["rows"] = double(conn().exec(QString::fromLatin1(sql)).value(0, 0).asInt());
    st.SetLabel(rest.toStdString());
}

void BM_RestDeLivrat_Ours(benchmark::State& st) { run(st, kOurs); }
void BM_RestDeLivrat_Base(benchmark::State& st) { run(st, kBase); }

void BM_RestDeLivratComanda(benchmark::State& st) {
    int rows = 0;
    for (auto _ : st)
        rows = conn()
                   .exec("select * from view_cmdc_cant_rest_de_livrat where data_cmd = '2026-01-11' "
                         "and tip_cmd = 'Cmd_C' and nr_cmd = 'BC10' order by scv_min")
                   .rowCount();
    st.counters["rows"] = rows;
}

BENCHMARK(BM_RestDeLivrat_Ours)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RestDeLivrat_Base)->Arg(200000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RestDeLivratComanda)->Arg(20)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the orders are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
