// An invoice from a month of delivery notes, and invoice lines from a large
// spreadsheet. Each iteration runs in a transaction rolled back at its end,
// so every run starts from the same database.
//   BM_FacturaDinAvize_Ours/5000     o_gen_factura_din_surse over 100 notes
//                        of 50 lines, cumulated (links, lines, header fill)
//   BM_FacturaDinAvizeSeparat_Ours/5000  the same, one line per note line
//   BM_FacturaDinAvize_Base/5000, BM_FacturaDinAvizeSeparat_Base/5000
//                        the floor: one hand-written insert of the 5,000
//                        note lines into the invoice (same triggers), no
//                        links, no checks
//   BM_ImportExcel_Ours/10000        10,000 staged rows (bulk COPY, as the
//                        import window loads them) then
//                        o_import_doc_poz_from_excel, half the prices from
//                        the price engine
//   BM_ImportExcel_Base/10000        the floor: the same COPY, then one
//                        insert of the rows with typed articles and prices
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <functional>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_factura_generare"));
        c->execScript(R"(
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art)
select 'FG' || i, 'BUC', case when i % 3 = 0 then 9 else 19 end, 10 + i % 7, 'C' || i from generate_series(1, 500) i;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
select date '2026-11-01' + (i % 28), 'AVZ_C', 'FGA' || i, 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Urmeaza factura'
  from generate_series(1, 100) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select date '2026-11-01' + (i % 28), 'AVZ_C', 'FGA' || i, s, 'FG' || ((i * 13 + s) % 500 + 1), 'BUC', 1 + s % 4,
       10 + (i + s) % 7, case when ((i * 13 + s) % 500 + 1) % 3 = 0 then 9 else 19 end
  from generate_series(1, 100) i, generate_series(1, 50) s;
analyze doc, doc_poz, articol;
)");
        return c;
    }();
    return *c;
}

const char* kInvoice = "insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel) "
                       "values ('2026-11-30', 'FactCI', 'FGF1', 'QIR', 'MICRO IMPEX SRL', 'Lei', 1, 'Intern')";

QString sources() {
    return conn()
        .scalar("select jsonb_agg(jsonb_build_object('data_doc', data_doc, 'tip_doc', tip_doc, 'nr_doc', nr_doc) "
                "order by data_doc, nr_doc)::text from doc where tip_doc = 'AVZ_C' and nr_doc like 'FGA%'")
        .asString();
}

long long invoiceLines() {
    return conn()
        .scalar("select count(*) from doc_poz where data_doc = '2026-11-30' and tip_doc = 'FactCI' and nr_doc = 'FGF1'")
        .asInt64();
}

// Times `body` on a fresh invoice FGF1, each iteration rolled back; the
// counter "lines" is the invoice's lines after the last one.
void onInvoice(benchmark::State& st, const std::function<void()>& body) {
    long long lines = 0;
    for (auto _ : st) {
        Transaction t(conn());
        conn().execCommand(QString::fromLatin1(kInvoice));
        body();
        lines = invoiceLines();
    }
    st.counters["lines"] = double(lines);
}

void generate(benchmark::State& st, const QString& mod) {
    const QString s = sources();
    onInvoice(st, [&] {
        conn().exec("select o_gen_factura_din_surse('2026-11-30', 'FactCI', 'FGF1', :mod, cast(:s as jsonb))",
                    {{"mod", Value(mod)}, {"s", Value(s)}});
    });
}

void BM_FacturaDinAvize_Ours(benchmark::State& st) { generate(st, "cumulat"); }
void BM_FacturaDinAvizeSeparat_Ours(benchmark::State& st) { generate(st, "separat"); }

void insertFloor(benchmark::State& st) {
    onInvoice(st, [&] {
        conn().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, "
                           "nr_doc_initial, scv_initial, articol, um, cant, pret, proc_tva) "
                           "select '2026-11-30', 'FactCI', 'FGF1', p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, "
                           "p.um, p.cant, p.pret, p.proc_tva from doc_poz p "
                           "where p.tip_doc = 'AVZ_C' and p.nr_doc like 'FGA%' order by p.data_doc, p.nr_doc, p.scv");
    });
}

void BM_FacturaDinAvize_Base(benchmark::State& st) { insertFloor(st); }
void BM_FacturaDinAvizeSeparat_Base(benchmark::State& st) { insertFloor(st); }

std::vector<CopyRow> sheet(int n) {
    std::vector<CopyRow> rows;
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        CopyRow r(3);
        r[0] = (i % 2 ? QStringLiteral("FG%1") : QStringLiteral("C%1")).arg(i % 500 + 1);
        r[1] = QString::number(1 + i % 9);
        if (i % 2) r[2] = QStringLiteral("12,5");
        rows.push_back(std::move(r));
    }
    return rows;
}

void stage(const std::vector<CopyRow>& rows) {
    conn().execCommand("drop table if exists pg_temp.temp_importdocpozexcel");
    conn().execCommand("create temp table temp_importdocpozexcel (articol text, cant text, pret text)");
    conn().copyIn("pg_temp.temp_importdocpozexcel", {"articol", "cant", "pret"}, rows, true);
}

void BM_ImportExcel_Ours(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    onInvoice(st, [&] {
        stage(rows);
        conn().exec("select o_import_doc_poz_from_excel('QIR', '2026-11-30', 'FactCI', 'FGF1')");
    });
}

void BM_ImportExcel_Base(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    onInvoice(st, [&] {
        stage(rows);
        conn().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                           "select '2026-11-30', 'FactCI', 'FGF1', a.articol, a.um, t.cant::numeric, "
                           "coalesce(replace(t.pret, ',', '.')::numeric, a.pret_vanz_lei), a.proc_tva "
                           "from pg_temp.temp_importdocpozexcel t "
                           // the key first, else the article code: two plain joins the planner can hash
                           "left join articol k on k.articol = t.articol "
                           "left join articol c on k.articol is null and c.cod_art = t.articol "
                           "join articol a on a.articol = coalesce(k.articol, c.articol)");
    });
}

BENCHMARK(BM_FacturaDinAvize_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FacturaDinAvize_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportExcel_Ours)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportExcel_Base)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the notes are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
