// The rest to collect of 100,000 client invoices: through the database's
// function over the invoices' kept totals (o_incas_rest, what the collection
// windows and lists read) against a hand-written aggregate of the same rows
// (each invoice's value less the sum of its settlements). Each invoice has
// two settlements. Goal: Ours within 1.5x Base.
//
// Run through scripts/bench.sh (it starts a throwaway database cluster). The
// benchmark works in its own database, cloned from the template.
#include "BenchDb.h"
#include "core/Connection.h"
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
        admin.execScript(QStringLiteral("create database %1 template %2")
                             .arg(quoteIdent(kBenchDb), quoteIdent(qEnvironmentVariable("QIR_BENCH_DB", "qir_template"))));
        c = std::make_unique<Connection>("bench");
        ConnectionSettings b = bench::benchSettings(kBenchDb);
        b.sessionSettings = {{"qir.emitent", "QIR"}};
        c->configure(b);
    }
    if (filled != invoices) {
        // invoices with their totals and two settlements each, written with the triggers off
        c->execScript("alter table doc disable trigger user; alter table doc_fin disable trigger user");
        c->execCommand(QStringLiteral(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs, tip_doc_fel, val_mon, val_mon_tva, "
            "  val_mon_inc, val_mon_inc_previz) "
            "select date '2031-01-01' + g % 300, 'FactCI', 'B' || g, 'QIR', 'Lei', 1, "
            "  case when g % 10 = 0 then 'Taxare Inversa' else 'Intern' end, 1000 + g % 97 + 0.125, 19, "
            "  100 + g % 13, 50 from generate_series(1, %1) g").arg(invoices));
        c->execCommand(QStringLiteral(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs, val_mon) "
            "select date '2031-01-01' + g % 300, k, 'R' || g, 'QIR', 'Lei', 1, 1 "
            "from generate_series(1, %1) g, unnest(array['Ch_INC', 'BO_INC']) k").arg(invoices));
        c->execCommand(QStringLiteral(
            "insert into doc_fin (data_doc_com, tip_doc_com, nr_doc_com, data_doc_fin, tip_doc_fin, nr_doc_fin, val_fin, val_com) "
            "select date '2031-01-01' + g % 300, 'FactCI', 'B' || g, date '2031-01-01' + g % 300, k, 'R' || g, v, v "
            "from generate_series(1, %1) g, lateral (values ('Ch_INC', 100 + g % 13), ('BO_INC', 50)) x(k, v)").arg(invoices));
        c->execScript("alter table doc enable trigger user; alter table doc_fin enable trigger user");
        c->execScript("vacuum analyze doc");
        c->execScript("vacuum analyze doc_fin");
        filled = invoices;
    }
    return *c;
}

void BM_RestDeIncasat_Ours(benchmark::State& st) {
    Connection& c = conn(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(c.scalar(
            "select sum(o_incas_rest(tip_doc_fel, val_mon, val_mon_tva, val_mon_inc, val_mon_inc_previz, val_mon_pl, "
            "val_mon_dimin_negru, val_mon_dimin_rosu)) from doc where tip_doc = 'FactCI' and nr_doc like 'B%'"));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_RestDeIncasat_Base(benchmark::State& st) {
    Connection& c = conn(int(st.range(0)));
    for (auto _ : st)
        benchmark::DoNotOptimize(c.scalar(
            "select sum(round(d.val_mon - coalesce(f.s, 0) - case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_tva "
            "else 0 end, 2)) from doc d left join (select data_doc_com, tip_doc_com, nr_doc_com, sum(val_com) s "
            "from doc_fin group by 1, 2, 3) f on f.data_doc_com = d.data_doc and f.tip_doc_com = d.tip_doc "
            "and f.nr_doc_com = d.nr_doc where d.tip_doc = 'FactCI' and d.nr_doc like 'B%'"));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}

} // namespace

BENCHMARK(BM_RestDeIncasat_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestDeIncasat_Base)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
