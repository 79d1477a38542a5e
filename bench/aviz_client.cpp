// Client delivery notes at size: 100,000 lots of 2,000 articles in ten
// warehouses under one parent, half of them taken from by 100 earlier
// notes, and 10,000 notes of one day.
//   BM_AvizScad_Ours/N   o_stoc_scad_aviz on an N-line note, one line in ten
//                        naming its lot (the note's checks, the chosen lots,
//                        then FIFO for the rest)
//   BM_AvizScad_Base/N   o_stoc_scad alone on the same note (FIFO for all)
//   BM_AvizLista_Ours    the notes search's list of one day of 10,000 notes
//                        (the lock state and the first invoice of each)
//   BM_AvizLista_Base    the same rows written set-based by hand (the day's
//                        lock actions and invoice links each read once)
// Each discharge runs in a transaction that is rolled back, so every
// iteration sees the same stock, and the touched tables are vacuumed
// (untimed) before each, so that no discharge reads the dead rows of the
// last. Everything is timed on the wall clock (the work is the server's),
// with the same iterations on both sides.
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
-- earlier notes took 10 from every other lot (50,000 takes: the discharges
-- look balances up in a take table of a working database, not an empty one)
insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs, data_stoc, da_nu_scazut_total_stoc)
select date '2025-06-01', 'AVZ_C', 'BH' || d, 'QIR', 'BM', 'Lei', 1, localtimestamp, true
  from generate_series(1, 100) d;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select date '2025-06-01', 'AVZ_C', 'BH' || d, l, p.articol, 'BUC', 10, 20
  from generate_series(1, 100) d cross join generate_series(1, 500) l
  join doc_poz p on p.data_doc = date '2025-01-01' + d and p.tip_doc = 'NIR' and p.nr_doc = 'BN' || d
                and p.scv = l * 2;
-- the takes of documents written as operated: the stock functions' own door
select set_config('qir.stoc_operare', 'da', true);
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
select date '2025-06-01', 'AVZ_C', 'BH' || d, l, date '2025-01-01' + d, 'NIR', 'BN' || d, l * 2, 10
  from generate_series(1, 100) d cross join generate_series(1, 500) l;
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
        bench::vacuumTouched(c);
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

const Params kDay{{"pDataInceput", QDate(2026, 12, 9)}, {"pDataSfarsit", QDate(2026, 12, 9)}, {"pEuPunctLucru", "%"}};

// The same rows as the search's list, as one would write them set-based
// without our code: the day's notes, the last lock action of each and the
// first invoice made from each, each read once for the whole day and joined.
const char* kListBase = R"(
select doc.*, l.ce_cine, f.data_fact, f.tip_fact, f.nr_fact, f.data_fact - doc.data_doc as termen_aviz
  from doc
  left join (select distinct on (a.data_doc, a.nr_doc) a.data_doc, a.nr_doc, a.ce || ' ' || coalesce(a.cine, '') as ce_cine
               from actiuni_doc a
              where a.tip_doc = 'AVZ_C' and a.data_doc between :pDataInceput and :pDataSfarsit
                and a.ce in ('blocatG', 'deblocatG')
              order by a.data_doc, a.nr_doc, a.cand desc, a.actiuni_doc_id desc) l
         on l.data_doc = doc.data_doc and l.nr_doc = doc.nr_doc
  left join (select distinct on (c.data_doc_sursa, c.nr_doc_sursa) c.data_doc_sursa, c.nr_doc_sursa,
                    c.data_doc as data_fact, c.tip_doc as tip_fact, c.nr_doc as nr_fact
               from doc_creare c
              where c.tip_doc_sursa = 'AVZ_C' and c.data_doc_sursa between :pDataInceput and :pDataSfarsit
                and c.tip_doc = 'FactCI'
              order by c.data_doc_sursa, c.nr_doc_sursa, c.data_doc, c.nr_doc) f
         on f.data_doc_sursa = doc.data_doc and f.nr_doc_sursa = doc.nr_doc
 where doc.tip_doc = 'AVZ_C' and doc.data_doc between :pDataInceput and :pDataSfarsit
   and coalesce(doc.eu_punct_lucru, '') ilike :pEuPunctLucru
 order by doc.data_doc, doc.tip_doc, doc.nr_doc)";

// Checked once, before timing: both statements give the same notes in the
// same order with the same lock state and first invoice.
bool sameList(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        Connection& c = conn();
        Result o = c.exec(TAvzCauta::listStatement(false), kDay), b = c.exec(kListBase, kDay);
        bool same = o.rowCount() == 10000 && b.rowCount() == o.rowCount() && o.columnNames() == b.columnNames();
        int locked = 0, invoiced = 0;
        for (int i = 0; same && i < o.rowCount(); ++i) {
            for (const char* f : {"nr_doc", "ce_cine", "nr_fact", "termen_aviz"})
                same = same && o.value(i, QString::fromLatin1(f)) == b.value(i, QString::fromLatin1(f));
            locked += !o.isNull(i, o.columnIndex("ce_cine"));
            invoiced += !o.isNull(i, o.columnIndex("nr_fact"));
        }
        verdict = same && locked == 2000 && invoiced == 1000;
    }
    if (!verdict) st.SkipWithError("the list and its baseline differ");
    return verdict;
}

void list(benchmark::State& st, const QString& sql) {
    if (!sameList(st)) return;
    Connection& c = conn();
    long long rows = 0;
    for (auto _ : st) {
        Result r = c.exec(sql, kDay);
        rows = r.rowCount();
    }
    if (rows != 10000) st.SkipWithError("not the day's notes");
    st.counters["notes"] = double(rows);
}

void BM_AvizLista_Ours(benchmark::State& st) { list(st, TAvzCauta::listStatement(false)); }
void BM_AvizLista_Base(benchmark::State& st) { list(st, QString::fromLatin1(kListBase)); }

BENCHMARK(BM_AvizScad_Ours)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AvizScad_Base)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AvizLista_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AvizLista_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();
