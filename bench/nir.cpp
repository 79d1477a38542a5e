// Goods receipts at size: a receipt of 1,000 lines (1,000 articles), in a
// warehouse that already holds 2,000 lots of the same articles.
//   BM_NirStockEntry_Ours/1000   the receipt's lines written into doc_poz and the
//                                receipt operated in stock (o_stoc_scad)
//   BM_NirStockEntry_Base/1000   the same line inserts and header stamp into
//                                copies of doc_poz and doc without triggers (the
//                                same keys, indexes and foreign keys)
//   BM_NirVoucher_Ours/1000      the consumption voucher of the operated receipt
//                                (o_gen_generare_bc: header, 1,000 lines, 1,000
//                                takes, stamp)
//   BM_NirVoucher_Base/1000      the same header, lines and takes inserted into
//                                copies without triggers
//   BM_NirSpread/1000            one cost spread to the ban over 1,000 lines
//                                (o_nir_repartizare)
// Each in a transaction rolled back, the touched tables vacuumed (untimed)
// before each; the same number of runs on both sides, on the wall clock (the
// work is the server's). Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        auto* c = new Connection("bench_nir");
        c->configure(bench::freshDatabase("qir_bench_nir"));
        c->execScript(R"(
insert into magazie (magazie, den_magazie) values ('BMN', 'Bench');
insert into articol (articol, um) select 'NART' || lpad(g::text, 4, '0'), 'BUC' from generate_series(1, 1000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa)
select date '2026-11-01' + g, 'NIR', 'BNOLD' || g, 'BMN' from generate_series(1, 2) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2026-11-01' + d, 'NIR', 'BNOLD' || d, l, 'NART' || lpad(l::text, 4, '0'), 3, 10 + d
  from generate_series(1, 2) d, generate_series(1, 1000) l;
select o_stoc_scad(date '2026-11-01' + g, 'NIR', 'BNOLD' || g) from generate_series(1, 2) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
values (date '2026-11-30', 'NIR', 'BNBIG', 'BMN', 'Lei', 1);
-- the operated receipt of the voucher
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
values (date '2026-11-29', 'NIR', 'BNOP', 'BMN', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2026-11-29', 'NIR', 'BNOP', g, 'NART' || lpad(g::text, 4, '0'), 4, 12.5 from generate_series(1, 1000) g;
select o_stoc_scad('2026-11-29', 'NIR', 'BNOP');
-- copies without triggers for the baselines: the same columns, keys,
-- indexes and foreign keys (a table as anyone would declare it), no triggers
create table bench_doc (like doc including all);
create table bench_doc_poz (like doc_poz including all);
create table bench_doc_poz_stoc (like doc_poz_stoc including all);
do $$
declare
  r record;
begin
  for r in select c.conrelid::regclass::text as tabela, c.conname,
                  replace(replace(pg_get_constraintdef(c.oid), 'REFERENCES doc(', 'REFERENCES bench_doc('),
                          'REFERENCES doc_poz(', 'REFERENCES bench_doc_poz(') as def
             from pg_constraint c
            where c.contype = 'f' and c.conrelid in ('doc'::regclass, 'doc_poz'::regclass, 'doc_poz_stoc'::regclass)
  loop
    execute format('alter table %I add constraint %I %s', 'bench_' || r.tabela, 'bench_' || r.conname, r.def);
  end loop;
end $$;
-- the new receipt, and the operated receipt the voucher's takes refer to
insert into bench_doc overriding system value select * from doc where nr_doc in ('BNBIG', 'BNOP');
alter table bench_doc alter column doc_id restart with 1000000;
insert into bench_doc_poz select * from doc_poz where nr_doc = 'BNOP';
)");
        c->execCommand("vacuum analyze");
        return c;
    }();
    return *c;
}

const char* kLines = R"(
insert into %1 (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select date '2026-11-30', 'NIR', 'BNBIG', g, 'NART' || lpad(g::text, 4, '0'), 'BUC', 5, 11.25
  from generate_series(1, 1000) g)";

template <class F>
void rolledBack(benchmark::State& st, F f) {
    if (st.error_occurred()) return;
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c, "doc, doc_poz, doc_poz_stoc, bench_doc, bench_doc_poz, bench_doc_poz_stoc");
        c.begin();
        st.ResumeTiming();
        f(c);
        st.PauseTiming();
        c.rollback();
        st.ResumeTiming();
    }
}

// What one side wrote, read inside its transaction: the lines of the
// document, its stock stamp and the takes under it, in tables named with
// `prefix` ("" ours, "bench_" the baseline's copies).
QString written(Connection& c, const QString& prefix, const char* nr) {
    return c
        .scalar(
            QStringLiteral(
                "select (select count(*) || '/' || sum(cant) || '/' || sum(pret) from %1doc_poz where nr_doc = :nr) "
                "|| ' ' || (select count(*) filter (where data_stoc is not null) from %1doc where nr_doc = :nr) "
                "|| ' ' || (select count(*) || '/' || coalesce(sum(cant), 0) from %1doc_poz_stoc where nr_doc_e = :nr)")
                .arg(prefix),
            {{"nr", QString::fromLatin1(nr)}})
        .asString();
}

// Checked once, before timing: both sides write the same lines, stamp and
// takes (each in a transaction rolled back).
template <class F, class G>
bool sameWork(benchmark::State& st, const char* nr, F ours, G base) {
    Connection& c = conn();
    c.begin();
    ours(c);
    const QString o = written(c, QString(), nr);
    c.rollback();
    c.begin();
    base(c);
    const QString b = written(c, QStringLiteral("bench_"), nr);
    c.rollback();
    if (o != b) {
        std::fprintf(stderr, "%s: ours %s, baseline %s\n", nr, qPrintable(o), qPrintable(b));
        return false;
    }
    return true;
}

void entryOurs(Connection& c) {
    c.execCommand(QString::fromLatin1(kLines).arg("doc_poz"));
    c.exec("select o_stoc_scad('2026-11-30', 'NIR', 'BNBIG')");
}

void entryBase(Connection& c) {
    c.execCommand(QString::fromLatin1(kLines).arg("bench_doc_poz"));
    c.execCommand("update bench_doc set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true "
                  "where nr_doc = 'BNBIG'");
}

void voucherOurs(Connection& c) {
    c.exec("select o_gen_generare_bc('2026-11-30', 'BC', 'BNBC', 'BMN', 'QIR', 'QIR', null, null, null, "
           "'2026-11-29', 'NIR', 'BNOP', true)");
}

void voucherBase(Connection& c) {
    c.execScript(R"(
insert into bench_doc (data_doc, tip_doc, nr_doc, magazie_sursa, emitent, operator, moneda, curs, data_stoc,
                       da_nu_scazut_total_stoc, data_doc_baza, tip_doc_baza, nr_doc_baza)
values ('2026-11-30', 'BC', 'BNBC', 'BMN', 'QIR', 'QIR', 'Lei', 1, localtimestamp, true, '2026-11-29', 'NIR', 'BNOP');
insert into bench_doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, data_doc_initial,
                           tip_doc_initial, nr_doc_initial, scv_initial)
select '2026-11-30', 'BC', 'BNBC', p.scv, p.articol, p.um, p.cant, p.pret, p.data_doc, p.tip_doc, p.nr_doc, p.scv
  from doc_poz p where p.data_doc = '2026-11-29' and p.tip_doc = 'NIR' and p.nr_doc = 'BNOP';
insert into bench_doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
select '2026-11-30', 'BC', 'BNBC', p.scv, p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.cant
  from doc_poz p where p.data_doc = '2026-11-29' and p.tip_doc = 'NIR' and p.nr_doc = 'BNOP';
)");
}

void BM_NirStockEntry_Ours(benchmark::State& st) {
    static const bool same = sameWork(st, "BNBIG", entryOurs, entryBase);
    if (!same) st.SkipWithError("the two sides write other rows");
    rolledBack(st, entryOurs);
}

void BM_NirStockEntry_Base(benchmark::State& st) {
    static const bool same = sameWork(st, "BNBIG", entryOurs, entryBase);
    if (!same) st.SkipWithError("the two sides write other rows");
    rolledBack(st, entryBase);
}

void BM_NirVoucher_Ours(benchmark::State& st) {
    static const bool same = sameWork(st, "BNBC", voucherOurs, voucherBase);
    if (!same) st.SkipWithError("the two sides write other rows");
    rolledBack(st, voucherOurs);
}

void BM_NirVoucher_Base(benchmark::State& st) {
    static const bool same = sameWork(st, "BNBC", voucherOurs, voucherBase);
    if (!same) st.SkipWithError("the two sides write other rows");
    rolledBack(st, voucherBase);
}

void BM_NirSpread(benchmark::State& st) {
    Connection& c = conn();
    c.execCommand("create temp table if not exists bench_ponderi as "
                  "select array(select (10 + g % 97)::numeric(12,2) from generate_series(1, 1000) g) as p");
    for (auto _ : st) c.exec("select o_nir_repartizare(12345.67, p) from bench_ponderi");
}

} // namespace

BENCHMARK(BM_NirStockEntry_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NirStockEntry_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NirVoucher_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NirVoucher_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NirSpread)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
