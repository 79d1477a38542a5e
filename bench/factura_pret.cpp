// Pricing the lines of a client invoice at size: 1,000 articles, half of
// them with a negotiated price for the partner (policy "client"), the rest
// priced by the general list.
//   BM_InvoicePricing_Ours/1000   the lines priced together by o_pos_proceseaza_pret_linii
//                                 (policy, VAT rate, accounts, next line number: the
//                                 engine of o_pos_proceseaza_pret, for a set of lines)
//   BM_InvoicePricing_Base/1000   one hand-written set-based query for the same
//                                 policy and the same columns
// Both results are read whole by the client and checked equal once, before
// timing; the pricing runs on the server, so the pair is timed on the wall
// clock with the same number of iterations.
// Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        auto* c = new Connection("bench_fact");
        c->configure(bench::freshDatabase("qir_bench_fact"));
        c->execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into articol (articol, um, proc_tva, pret_vanz_lei, conts_venit, conta_venit)
select 'FART' || lpad(g::text, 4, '0'), 'BUC', case when g % 3 = 0 then 9 else 19 end, 10 + g % 97 + 0.25,
       '707', '707'
  from generate_series(1, 1000) g;
insert into partener (partener, politica_pret) values ('BPART', 'client');
insert into partener_articol (partener, articol, moneda, pret_la_client_lei)
select 'BPART', 'FART' || lpad(g::text, 4, '0'), 'Lei', 9 + g % 89 + 0.5
  from generate_series(1, 1000) g where g % 2 = 0;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values ('2026-11-02', 'FactCI', 'BF1', 'QIR', 'BPART', 'Lei', null, 'Intern');
-- the articles of the invoice's lines, in line order
create table bench_linii (nr integer primary key, articol varchar not null);
insert into bench_linii select g, 'FART' || lpad(g::text, 4, '0') from generate_series(1, 1000) g;
)");
        c->execCommand("vacuum analyze");
        return c;
    }();
    return *c;
}

const char* kOurs = R"(
select p.nr, p.scv, p.articol, p.um, p.cant, p.pret_vanz_lei, p.proc_tva, p.conts_venit, p.conta_venit,
       p.politica, p.discount
  from (select array_agg(l.articol order by l.nr) as articole from bench_linii l where l.nr <= $1) l
 cross join lateral o_pos_proceseaza_pret_linii(l.articole, 'BPART', null, '2026-11-02', 'BF1', 'FactCI', null, null) p
 order by p.nr)";

// What one would write for this policy without our engine: the negotiated
// lei price, else the list price (also the line's base price); the
// document's next line number.
const char* kBase = R"(
select l.nr, n.scv, a.articol, a.um, coalesce(pa.pret_la_client_lei, a.pret_vanz_lei),
       coalesce(pa.pret_la_client_lei, a.pret_vanz_lei),
       a.proc_tva, a.conts_venit, a.conta_venit,
       case when pa.pret_la_client_lei is not null then 'client' else 'general' end, null::numeric
  from bench_linii l
  join articol a on a.articol = l.articol
  left join partener_articol pa on pa.partener = 'BPART' and pa.articol = a.articol and pa.moneda = 'Lei'
 cross join (select coalesce(max(p.scv), 0) + 1 as scv from doc_poz p
              where p.data_doc = '2026-11-02' and p.tip_doc = 'FactCI' and p.nr_doc = 'BF1') n
 where l.nr <= $1
 order by l.nr)";

Result run(const char* sql, int n) { return conn().exec(QString::fromLatin1(sql).replace("$1", QString::number(n))); }

// the two give the same prices, policies and accounts
bool same(int n) {
    const Result a = run(kOurs, n), b = run(kBase, n);
    if (a.rowCount() != n || b.rowCount() != n) return false;
    for (int r = 0; r < n; ++r)
        for (int col : {1, 2, 3, 4, 5, 6, 7, 8, 9})
            if (a.value(r, col).asString() != b.value(r, col).asString()) {
                std::fprintf(stderr, "line %d column %d: %s vs %s\n", r + 1, col,
                             qPrintable(a.value(r, col).asString()), qPrintable(b.value(r, col).asString()));
                return false;
            }
    return true;
}

void pricing(benchmark::State& st, const char* sql) {
    const int n = int(st.range(0));
    if (!same(n)) {
        st.SkipWithError("the engine and the query disagree");
        return;
    }
    for (auto _ : st) benchmark::DoNotOptimize(run(sql, n).rowCount());
    st.SetItemsProcessed(st.iterations() * n);
}

void BM_InvoicePricing_Ours(benchmark::State& st) { pricing(st, kOurs); }
void BM_InvoicePricing_Base(benchmark::State& st) { pricing(st, kBase); }

} // namespace

BENCHMARK(BM_InvoicePricing_Ours)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_InvoicePricing_Base)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

BENCHMARK_MAIN();
