// Documents issued for production at size:
//   BM_BCColectiv_Ours/1000   o_productie_lansare_bc_cumulat_loc for a target
//                        date of 1,000 launches (one line each, 50 distinct
//                        products of 4 materials over 5 locations): the
//                        materials exploded and cumulated, 5 vouchers written
//                        and operated, the lines stamped
//   BM_BCColectiv_Base/1000   one query computing the same cumulated
//                        quantities (no vouchers, no stock)
//   BM_ImportMatrice/5000     a 5,000-cell matrix sheet (100 products x 50
//                        components) staged through COPY and built by
//                        o_import_structura_matriceala
// Each iteration runs in a transaction that is rolled back.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "production/StructureImport.h"
#include <benchmark/benchmark.h>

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

void BM_BCColectiv_Ours(benchmark::State& st) {
    int vouchers = 0;
    for (auto _ : st) {
        Transaction t(conn());
        vouchers = conn().exec("select * from o_productie_lansare_bc_cumulat_loc('2026-12-06', 'QIR')").rowCount();
    }
    if (vouchers != 5) st.SkipWithError("expected 5 vouchers");
    st.counters["vouchers"] = vouchers;
}

void BM_BCColectiv_Base(benchmark::State& st) {
    int rows = 0;
    for (auto _ : st) {
        Transaction t(conn());
        rows = conn()
                   .exec(R"(
select pr.loc, s.articol_component, sum(lp.cant_lans * s.cant)
  from lans l join lans_prod lp on lp.data_lansare = l.data_lansare
  join produs pr on pr.produs = lp.produs join structura s on s.produs = lp.produs
 where l.data_pentru_care_se_lanseaza = '2026-12-06' and lp.data_emitere_bon is null
 group by pr.loc, s.articol_component)")
                   .rowCount();
    }
    st.counters["rows"] = rows;
}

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

BENCHMARK(BM_BCColectiv_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BCColectiv_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5);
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
