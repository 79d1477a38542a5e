// Client delivery notes at size: 100,000 lots of 2,000 articles in ten
// warehouses under one parent, and 10,000 notes of one day.
//   BM_AvizScad_Ours/N   o_stoc_scad_aviz on an N-line note, one line in ten
//                        naming its lot (the note's checks, the chosen lots,
//                        then FIFO for the rest)
//   BM_AvizScad_Base/N   o_stoc_scad alone on the same note (FIFO for all)
//   BM_AvizLista_Ours    the notes search's list of one day of 10,000 notes
//                        (the lock state and the first invoice of each)
//   BM_AvizLista_Base    the bare query of that day's notes
// Each discharge runs in a transaction that is rolled back, so every
// iteration sees the same stock. Read the wall time (real_time).
// Run through scripts/bench.sh aviz_client.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "delivery/FrmAVZ_C_Cauta.h"
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_aviz"));
        c->execScript(R"(
set qir.stoc_operare = 'da';
update aplicatie set data_co = null where aplicatie = 'Contabilitate';
update aplicatie set data_blocare = null where aplicatie = 'Clienti';
insert into magazie (magazie, den_magazie) values ('BM', 'Bench');
insert into magazie (magazie, den_magazie, magazie_sup)
select 'W' || lpad(g::text, 2, '0'), 'Bench ' || g, 'BM' from generate_series(1, 10) g;
insert into articol (articol, um) select 'ART' || lpad(g::text, 5, '0'), 'BUC' from generate_series(1, 2000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, data_stoc, da_nu_scazut_total_stoc)
select date '2025-01-01' + g, 'NIR', 'BN' || g, 'W' || lpad((g % 10 + 1)::text, 2, '0'), localtimestamp, true
  from generate_series(1, 100) g;
-- every lot carries a lot number: L<receipt>
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, lot)
select date '2025-01-01' + d, 'NIR', 'BN' || d, l, 'ART' || lpad(((d * 1000 + l) % 2000 + 1)::text, 5, '0'), 50,
       10 + d % 7, 'L' || d
  from generate_series(1, 100) d, generate_series(1, 1000) l;
-- 10,000 notes of one day, one in five locked, one in ten invoiced
insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs, eu_punct_lucru)
select date '2026-12-09', 'AVZ_C', 'BA' || g, 'QIR', 'BM', 'Lei', 1, null from generate_series(1, 10000) g;
insert into actiuni_doc (data_doc, tip_doc, nr_doc, ce, cine)
select date '2026-12-09', 'AVZ_C', 'BA' || g, 'blocatG', 'QIR' from generate_series(1, 10000, 5) g;
insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs)
select date '2026-12-10', 'FactCI', 'BI' || g, 'QIR', 'Lei', 1 from generate_series(1, 10000, 10) g;
insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
select date '2026-12-10', 'FactCI', 'BI' || g, date '2026-12-09', 'AVZ_C', 'BA' || g from generate_series(1, 10000, 10) g;
reset qir.stoc_operare;
)");
        c->execCommand("vacuum analyze doc, doc_poz, doc_poz_stoc, actiuni_doc, doc_creare, magazie, articol");
        return c;
    }();
    return *c;
}

// A new note of n lines (articles spread, 30 each); one line in ten names
// the lot of the oldest receipt holding its article.
void newNote(Connection& c, int n) {
    c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) "
                  "values ('2026-12-10', 'AVZ_C', 'BX1', 'QIR', 'BM', 'Lei', 1)");
    c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, lot) "
                  "select '2026-12-10', 'AVZ_C', 'BX1', g, a.articol, 'BUC', 30, 20, "
                  "       case when g % 10 = 0 then (select p.lot from doc_poz p where p.articol = a.articol "
                  "                                   and p.tip_doc = 'NIR' order by p.data_doc desc limit 1) end "
                  "  from generate_series(1, :n) g "
                  " cross join lateral (select 'ART' || lpad((g * 3 % 2000 + 1)::text, 5, '0') as articol) a",
                  {{"n", n}});
}

long long links(Connection& c) {
    return c.exec("select count(distinct scv_e) from doc_poz_stoc where nr_doc_e = 'BX1'").value(0, 0).asInt64();
}

void discharge(benchmark::State& st, const char* call) {
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        c.begin();
        newNote(c, int(st.range(0)));
        st.ResumeTiming();
        c.exec(call);
        st.PauseTiming();
        if (links(c) < st.range(0)) st.SkipWithError("lines not discharged");
        c.rollback();
        st.ResumeTiming();
    }
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_AvizScad_Ours(benchmark::State& st) {
    discharge(st, "select o_stoc_scad_aviz('2026-12-10', 'AVZ_C', 'BX1', 'QIR')");
}
void BM_AvizScad_Base(benchmark::State& st) { discharge(st, "select o_stoc_scad('2026-12-10', 'AVZ_C', 'BX1')"); }

void list(benchmark::State& st, const QString& sql) {
    Connection& c = conn();
    long long rows = 0;
    const Params p{{"pDataInceput", QDate(2026, 12, 9)}, {"pDataSfarsit", QDate(2026, 12, 9)}, {"pEuPunctLucru", "%"}};
    for (auto _ : st) {
        Result r = c.exec(sql, p);
        rows = r.rowCount();
    }
    if (rows != 10000) st.SkipWithError("not the day's notes");
    st.counters["notes"] = double(rows);
}

void BM_AvizLista_Ours(benchmark::State& st) { list(st, TAvzCauta::listStatement(false)); }
void BM_AvizLista_Base(benchmark::State& st) {
    list(st, "select doc.* from doc where doc.tip_doc = 'AVZ_C' and doc.data_doc between :pDataInceput and "
             ":pDataSfarsit and coalesce(doc.eu_punct_lucru, '') ilike :pEuPunctLucru "
             "order by doc.data_doc, doc.tip_doc, doc.nr_doc");
}

BENCHMARK(BM_AvizScad_Ours)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AvizScad_Base)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AvizLista_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AvizLista_Base)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
