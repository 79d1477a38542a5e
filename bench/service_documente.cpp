// The documents of a repair sheet of 200 lines (one material and one labour
// row each, 200 materials with a lot each):
//   BM_RepairDocs_Ours   the voucher and the receipt of the sheet and the
//                        invoice of one line, through the database functions
//                        the sheet calls (each in a transaction rolled back)
//   BM_RepairDocs_Base   the same documents written by bare statements:
//                        headers, grouped lines, the voucher's discharge by
//                        o_stoc_scad, the invoice's lines (labour recorded
//                        in minutes, sold by the hour), the links
// Both sides write the same documents (kinds, lines, quantities, prices,
// takes: checked once before timing); they are timed on the wall clock with
// the same number of iterations, the touched tables vacuumed (untimed)
// before each.
// The goal: the documents of the sheet under 300 ms.
// Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "core/Connection.h"
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        {
            Connection admin("bench_admin");
            admin.configure(bench::benchSettings("postgres"));
            admin.execCommand("drop database if exists qir_bench_rep");
            admin.execCommand("create database qir_bench_rep template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* c = new Connection("bench");
        ConnectionSettings cs = bench::benchSettings("qir_bench_rep");
        cs.sessionSettings = {{"qir.emitent", "QIR"}};
        c->configure(cs);
        c->execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into magazie (magazie, den_magazie) values ('BMS', 'Bench'), ('BMD', 'Bench defecte');
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil)
select 'BRP' || lpad(g::text, 4, '0'), 'BUC', 21, 10 + g, true from generate_series(1, 200) g;
insert into articol (articol, um, proc_tva, pret_vanz_lei, da_nu_stocabil, da_nu_operatie)
values ('BOP', 'ORA', 21, 100, false, true), ('BPROD', 'BUC', 21, 1000, true, false);
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa) values (date '2024-12-01', 'NIR', 'BRNIR', 'BMS');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2024-12-01', 'NIR', 'BRNIR', g, 'BRP' || lpad(g::text, 4, '0'), 5, 7 from generate_series(1, 200) g;
select o_stoc_scad(date '2024-12-01', 'NIR', 'BRNIR');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, magazie_dest, emitent, moneda, curs)
values (date '2025-01-10', 'RepServ', 'BREP', (select partener from partener limit 1), 'BMS', 'BMD', 'QIR', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, activitate)
select date '2025-01-10', 'RepServ', 'BREP', g, 'BPROD', 'BUC', 1, 'G' from generate_series(1, 200) g;
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, um, cant, da_nu_facturare)
select date '2025-01-10', 'RepServ', 'BREP', g, 1, 'BRP' || lpad(g::text, 4, '0'), 'BUC', 1, true
  from generate_series(1, 200) g
union all
select date '2025-01-10', 'RepServ', 'BREP', g, 1, 'BOP', 'ORA', 0.5, true from generate_series(1, 200) g;
)");
        c->execCommand("vacuum analyze");
        return c;
    }();
    return *c;
}

void docsOurs(Connection& c) {
    c.exec("select o_productie_generare_doc_service('2025-01-10', 'BC', '', 'BMS', 'QIR', 'QIR', null, null, null, "
           "'2025-01-10', 'RepServ', 'BREP', true)");
    c.exec("select o_productie_generare_doc_service('2025-01-10', 'NIR', '', 'BMD', 'QIR', 'QIR', null, null, null, "
           "'2025-01-10', 'RepServ', 'BREP', true)");
    c.exec("select mesaj from o_productie_generare_factci_din_repserv('2025-01-10', 'RepServ', 'BREP', 1, 'QIR')");
}

const char* kBaseline = R"(
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, emitent, moneda, curs)
select v.data_doc, v.tip_doc, v.nr_doc, s.partener, v.magazie_sursa, 'QIR', 'Lei', 1
  from (values (date '2025-01-10', 'BC', 'XBC1', 'BMS'), ('2025-01-10', 'NIR', 'XNIR1', 'BMD'),
               (current_date, 'FactCI', 'XF1', null)) v(data_doc, tip_doc, nr_doc, magazie_sursa)
 cross join (select partener from doc where (data_doc, tip_doc, nr_doc) = ('2025-01-10', 'RepServ', 'BREP')) s;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, magazie)
select '2025-01-10', t.tip, t.nr, row_number() over (partition by t.tip order by c.articol), c.articol, c.um,
       sum(c.cant), case when t.tip = 'NIR' then 0 end, case when t.tip = 'NIR' then 'BMD' end
  from doc_poz_component c join articol a on a.articol = c.articol
 cross join (values ('BC', 'XBC1'), ('NIR', 'XNIR1')) t(tip, nr)
 where c.nr_doc = 'BREP' and not a.da_nu_operatie group by t.tip, t.nr, c.articol, c.um;
select o_stoc_scad('2025-01-10', 'BC', 'XBC1'), o_stoc_scad('2025-01-10', 'NIR', 'XNIR1');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select current_date, 'FactCI', 'XF1', row_number() over (order by c.articol), c.articol,
       case when a.da_nu_operatie then a.um else c.um end,
       case when a.da_nu_operatie then round(c.cant / case upper(a.um) when 'ORA' then 60 else 1 end, 6) else c.cant end,
       a.pret_vanz_lei, a.proc_tva
  from doc_poz_component c join articol a on a.articol = c.articol
 where c.nr_doc = 'BREP' and c.scv = 1 and c.da_nu_facturare;
insert into doc_creare (data_doc, tip_doc, nr_doc, data_doc_sursa, tip_doc_sursa, nr_doc_sursa)
values ('2025-01-10', 'BC', 'XBC1', '2025-01-10', 'RepServ', 'BREP'),
       ('2025-01-10', 'NIR', 'XNIR1', '2025-01-10', 'RepServ', 'BREP'),
       (current_date, 'FactCI', 'XF1', '2025-01-10', 'RepServ', 'BREP');
)";

void docsBase(Connection& c) { c.execScript(QString::fromLatin1(kBaseline)); }

// The documents made from the sheet, one row per kind: each line's article,
// quantity, price, what it took from stock and what was taken from it, and
// whether the document is operated.
QString docsWritten(Connection& c) {
    return c
        .scalar(R"(
select string_agg(x, E'\n' order by x) from (
select d.tip_doc || ': ' || string_agg(p.articol || ':' || trim_scale(p.cant) || ':' ||
         coalesce(trim_scale(p.pret)::text, '-') || ':' ||
         coalesce((select trim_scale(sum(s.cant))::text from doc_poz_stoc s
                    where (s.data_doc_e, s.tip_doc_e, s.nr_doc_e, s.scv_e) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)),
                  '-') || ':' ||
         coalesce((select trim_scale(sum(s.cant))::text from doc_poz_stoc s
                    where (s.data_doc_i, s.tip_doc_i, s.nr_doc_i, s.scv_i) = (p.data_doc, p.tip_doc, p.nr_doc, p.scv)),
                  '-'), ' ' order by p.articol) || ' operated=' || (d.data_stoc is not null) as x
  from doc_creare l
  join doc d on (d.data_doc, d.tip_doc, d.nr_doc) = (l.data_doc, l.tip_doc, l.nr_doc)
  join doc_poz p on (p.data_doc, p.tip_doc, p.nr_doc) = (d.data_doc, d.tip_doc, d.nr_doc)
 where (l.data_doc_sursa, l.tip_doc_sursa, l.nr_doc_sursa) = ('2025-01-10', 'RepServ', 'BREP')
 group by d.tip_doc, d.data_stoc) k)")
        .asString();
}

// Checked once, before timing: both sides write the same documents.
bool sameDocs(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        Connection& c = conn();
        QString answers[2];
        int i = 0;
        for (auto body : {docsOurs, docsBase}) {
            c.begin();
            body(c);
            answers[i++] = docsWritten(c);
            c.rollback();
        }
        verdict = answers[0].count(QLatin1Char('\n')) == 2 && answers[0] == answers[1];
        if (!verdict)
            std::fprintf(stderr, "ours:\n%s\nbaseline:\n%s\n", qPrintable(answers[0].left(600)),
                         qPrintable(answers[1].left(600)));
    }
    if (!verdict) st.SkipWithError("the sheet's documents and the bare statements' differ");
    return verdict;
}

void docs(benchmark::State& st, void (*body)(Connection&)) {
    if (!sameDocs(st)) return;
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c, "doc, doc_poz, doc_poz_stoc, doc_creare");
        c.begin();
        st.ResumeTiming();
        body(c);
        st.PauseTiming();
        c.rollback();
        st.ResumeTiming();
    }
}

void BM_RepairDocs_Ours(benchmark::State& st) { docs(st, docsOurs); }
void BM_RepairDocs_Base(benchmark::State& st) { docs(st, docsBase); }

} // namespace

BENCHMARK(BM_RepairDocs_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RepairDocs_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

BENCHMARK_MAIN();
