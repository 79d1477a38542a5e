// Documents issued for production at size:
//   BM_BCColectiv_Ours/1000   o_productie_lansare_bc_cumulat_loc for a target
//                        date of 1,000 launches (one line each, 50 distinct
//                        products of 4 materials over 5 locations): the
//                        materials exploded and cumulated, 5 vouchers written
//                        and operated, the lines stamped
//   BM_BCColectiv_Base/1000   the same work in bare statements, as one would
//                        write it without our functions: the launches locked,
//                        the materials exploded and cumulated per location,
//                        the 5 headers (numbered by the database) and their
//                        lines, one set-based FIFO allocation of every line
//                        into doc_poz_stoc (running balances with window
//                        functions), the headers marked operated, the launch
//                        lines stamped
//   BM_ImportMatrice/5000     a 5,000-cell matrix sheet (100 products x 50
//                        components) staged through COPY and built by
//                        o_import_structura_matriceala
// Each iteration runs in a transaction that is rolled back. The two sides of
// BCColectiv give the same vouchers, lines, quantities and takes (checked
// once before timing); they are timed on the wall clock with the same number
// of iterations (the work is the server's), the touched tables vacuumed,
// untimed, before each.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "production/StructureImport.h"
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_emitere"));
        c->execScript(R"(
insert into magazie (magazie, den_magazie) values ('BS', 'Bench') on conflict do nothing;
update emitent set magazie_sursa_default = 'BS' where emitent = 'QIR';
insert into loc (loc) select 'BL' || i from generate_series(1, 5) i;
insert into articol (articol, um, da_nu_stocabil, cod_art)
select 'BM' || i, 'BUC', true, 'BM' || i from generate_series(1, 200) i;
insert into articol (articol, um, da_nu_stocabil, cod_art)
select 'BP' || i, 'BUC', true, 'BP' || i from generate_series(1, 150) i;
insert into produs (produs, um, loc) select 'BP' || i, 'BUC', 'BL' || (i % 5 + 1) from generate_series(1, 50) i;
insert into structura (produs, scv, articol_component, cant, um)
select 'BP' || p, k, 'BM' || ((p * 4 + k) % 200 + 1), 0.5 * k, 'BUC' from generate_series(1, 50) p, generate_series(1, 4) k;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2026-12-01', 'NIR', 'BI1', 'BS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select '2026-12-01', 'NIR', 'BI1', i, 'BM' || i, 'BUC', 1000000, 1 from generate_series(1, 200) i;
select o_stoc_scad('2026-12-01', 'NIR', 'BI1');
insert into lans (data_lansare, data_pentru_care_se_lanseaza)
select timestamp '2026-12-05 00:00' + i * interval '1 minute', '2026-12-06' from generate_series(1, 1000) i;
insert into lans_prod (data_lansare, scv, produs, cant_lans)
select timestamp '2026-12-05 00:00' + i * interval '1 minute', 1, 'BP' || (i % 50 + 1), 1 + i % 7
  from generate_series(1, 1000) i;
analyze;
)");
        return c;
    }();
    return *c;
}

// The issue as bare statements: the vouchers of the target date's launches,
// one per location, from the issuer's default warehouse.
const char* kBaseline = R"(
set local qir.stoc_operare = 'da';
select count(*) from (select 1 from lans l where l.data_pentru_care_se_lanseaza = '2026-12-06'
                       order by l.data_lansare for update) x;
create temp table bc_mat on commit drop as
select pr.loc, s.articol_component as articol, a.um, sum(lp.cant_lans * s.cant) as cant
  from lans l join lans_prod lp on lp.data_lansare = l.data_lansare
  join produs pr on pr.produs = lp.produs
  join structura s on s.produs = lp.produs
  join articol a on a.articol = s.articol_component
 where l.data_pentru_care_se_lanseaza = '2026-12-06' and lp.data_emitere_bon is null and a.da_nu_stocabil
 group by pr.loc, s.articol_component, a.um;
create temp table bc_doc (data_doc date, tip_doc varchar, nr_doc varchar, loc varchar, magazie varchar) on commit drop;
with h as (
  insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, magazie_sursa, moneda, curs, eu_punct_lucru, loc,
                   da_nu_contare, obs_txt)
  select '2026-12-06', 'BC', '', e.emitent, e.emitent, e.magazie_sursa_default, 'Lei', 1, e.eu_punct_lucru, m.loc,
         true, 'Lansari pentru 06.12.2026'
    from (select distinct loc from bc_mat) m cross join emitent e
   where e.emitent = 'QIR'
   order by m.loc nulls first
  returning data_doc, tip_doc, nr_doc, loc, magazie_sursa)
insert into bc_doc select * from h;
analyze bc_doc;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
select h.data_doc, h.tip_doc, h.nr_doc, row_number() over (partition by h.nr_doc order by m.articol), m.articol, m.um,
       m.cant
  from bc_mat m join bc_doc h on h.loc is not distinct from m.loc;
-- the takes of documents written as operated: the stock functions' own door
select set_config('qir.stoc_operare', 'da', true);
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
with req as (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol,
         sum(p.cant) over w - p.cant as r0, sum(p.cant) over w as r1
    from doc_poz p join bc_doc h on (h.data_doc, h.tip_doc, h.nr_doc) = (p.data_doc, p.tip_doc, p.nr_doc)
  window w as (partition by p.articol order by p.nr_doc, p.scv)
), bal as materialized (
  select p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol,
         p.cant - coalesce((select sum(s.cant) from doc_poz_stoc s
                             where s.data_doc_i = p.data_doc and s.tip_doc_i = p.tip_doc
                               and s.nr_doc_i = p.nr_doc and s.scv_i = p.scv), 0) as sold
    from doc_poz p
    join doc d on d.data_doc = p.data_doc and d.tip_doc = p.tip_doc and d.nr_doc = p.nr_doc
   where d.tip_doc = 'NIR' and d.data_stoc is not null and p.cant > 0
     and p.articol in (select articol from req)
     and d.magazie_sursa in (select magazie from bc_doc union all
                             select m.magazie from magazie m where m.magazie_sup in (select magazie from bc_doc))
), lots as materialized (
  select b.*, sum(b.sold) over w - b.sold as l0, sum(b.sold) over w as l1
    from bal b where b.sold > 0
  window w as (partition by b.articol order by b.data_doc, b.tip_doc, b.nr_doc, b.scv)
)
select r.data_doc, r.tip_doc, r.nr_doc, r.scv, l.data_doc, l.tip_doc, l.nr_doc, l.scv,
       least(r.r1, l.l1) - greatest(r.r0, l.l0)
  from req r join lots l on l.articol = r.articol
 where least(r.r1, l.l1) > greatest(r.r0, l.l0);
update doc d set data_stoc = localtimestamp, da_nu_scazut_total_stoc = true
  from bc_doc h where (d.data_doc, d.tip_doc, d.nr_doc) = (h.data_doc, h.tip_doc, h.nr_doc);
update lans_prod lp set data_emitere_bon = localtimestamp(0)
  from lans l
 where l.data_lansare = lp.data_lansare and l.data_pentru_care_se_lanseaza = '2026-12-06'
   and lp.data_emitere_bon is null;
)";

// What the issue left, read inside its transaction: every voucher line of the
// target date at the bench's locations (location, line, article, unit,
// quantity, operated) with the lots it took, and the launch lines stamped.
QString issued(Connection& c) {
    return c
        .scalar(R"(
select count(distinct d.nr_doc) || ' vouchers, ' ||
       (select count(*) from lans_prod where data_emitere_bon is not null) || ' stamped' || E'\n' ||
       string_agg(d.loc || '|' || p.scv || '|' || p.articol || '|' || p.um || '|' || trim_scale(p.cant) || '|' ||
                  (d.data_stoc is not null) || '|' ||
                  coalesce((select string_agg(s.nr_doc_i || '/' || s.scv_i || '=' || trim_scale(s.cant), ' '
                                              order by s.nr_doc_i, s.scv_i)
                              from doc_poz_stoc s
                             where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e)
                                 = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)), '-'),
                  E'\n' order by d.loc, p.scv)
  from doc d join doc_poz p using (data_doc, tip_doc, nr_doc)
 where d.data_doc = '2026-12-06' and d.tip_doc = 'BC' and d.loc like 'BL%')")
        .asString();
}

void issueOurs(Connection& c) { c.exec("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')"); }
void issueBase(Connection& c) { c.execScript(QString::fromLatin1(kBaseline)); }

// Checked once, before timing: both sides issue the same vouchers, lines,
// quantities and takes.
bool sameIssue(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        Connection& c = conn();
        c.begin();
        issueOurs(c);
        const QString ours = issued(c);
        c.rollback();
        c.begin();
        issueBase(c);
        const QString base = issued(c);
        c.rollback();
        verdict = ours.startsWith(QLatin1String("5 vouchers, 1000 stamped")) && ours == base;
        if (!verdict) std::fprintf(stderr, "ours:\n%s\nbaseline:\n%s\n", qPrintable(ours), qPrintable(base));
    }
    if (!verdict) st.SkipWithError("the issue and its baseline differ");
    return verdict;
}

void issue(benchmark::State& st, void (*body)(Connection&)) {
    if (!sameIssue(st)) return;
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c, "doc, doc_poz, doc_poz_stoc, lans_prod");
        c.begin();
        st.ResumeTiming();
        body(c);
        st.PauseTiming();
        if (c.scalar("select count(*) from doc where data_doc = '2026-12-06' and tip_doc = 'BC' "
                     "and loc like 'BL%' and data_stoc is not null")
                .asInt() != 5)
            st.SkipWithError("expected 5 operated vouchers");
        c.rollback();
        st.ResumeTiming();
    }
    st.counters["vouchers"] = 5;
}

void BM_BCColectiv_Ours(benchmark::State& st) { issue(st, issueOurs); }
void BM_BCColectiv_Base(benchmark::State& st) { issue(st, issueBase); }

void BM_ImportMatrice(benchmark::State& st) {
    xlsx::Sheet sheet;
    QStringList header{"cod_produs"};
    for (int c = 1; c <= 50; ++c) header << QStringLiteral("BM%1").arg(c);
    sheet.rows << header;
    for (int r = 1; r <= 100; ++r) {
        QStringList row{QStringLiteral("BP%1").arg(50 + r)};
        for (int c = 1; c <= 50; ++c) row << QString::number((r * c) % 9 + 0.25);
        sheet.rows << row;
    }
    int lines = 0;
    for (auto _ : st) {
        Transaction t(conn());
        production::stageMatrix(conn(), sheet);
        production::importMatrix(conn(), "QIR");
        st.PauseTiming();
        lines = conn()
                    .exec("select count(*) from structura where produs in "
                          "(select 'BP' || i from generate_series(51, 150) i)")
                    .value(0, 0)
                    .asInt();
        st.ResumeTiming();
    }
    if (lines != 5000) st.SkipWithError("expected 5000 structure lines");
    st.counters["cells"] = lines;
}

BENCHMARK(BM_BCColectiv_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BCColectiv_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImportMatrice)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
