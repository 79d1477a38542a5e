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
// The two sides of a pair give the invoice the same quantity and value of
// each article (checked once before timing; the separate generation and the
// import also the same number of lines), write on the server and are timed
// on the wall clock with the same number of iterations, the touched tables
// vacuumed (untimed) before each.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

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

// The invoice's lines as "lines;article:quantity:value ..." (the article's
// lines summed, the value at the line's price).
QString invoiceAnswer(bool withLineCount) {
    const QString perArticle =
        conn()
            .scalar("select string_agg(articol || ':' || trim_scale(cant) || ':' || trim_scale(val), ' ' "
                    "order by articol) from (select articol, sum(cant) as cant, sum(cant * pret) as val "
                    "from doc_poz where data_doc = '2026-11-30' and tip_doc = 'FactCI' and nr_doc = 'FGF1' "
                    "group by articol) a")
            .asString();
    return (withLineCount ? QString::number(invoiceLines()) : QStringLiteral("-")) + QLatin1Char(';') + perArticle;
}

// Checked once per pair, before timing: the two bodies leave the same
// invoice (each in a transaction rolled back).
bool sameInvoice(benchmark::State& st, const char* pair, const std::function<void()>& ours,
                 const std::function<void()>& base, bool withLineCount) {
    static std::map<std::string, bool> verdicts;
    auto it = verdicts.find(pair);
    if (it == verdicts.end()) {
        QString answers[2];
        int i = 0;
        for (const auto* body : {&ours, &base}) {
            Transaction t(conn());
            conn().execCommand(QString::fromLatin1(kInvoice));
            (*body)();
            answers[i++] = invoiceAnswer(withLineCount);
        }
        const bool same = answers[0] == answers[1] && answers[0].size() > 10;
        if (!same)
            std::fprintf(stderr, "%s: ours %s\nbaseline %s\n", pair, qPrintable(answers[0].left(300)),
                         qPrintable(answers[1].left(300)));
        it = verdicts.emplace(pair, same).first;
    }
    if (!it->second) st.SkipWithError("the two sides leave other invoices");
    return it->second;
}

// Times `body` on a fresh invoice FGF1, each iteration rolled back after the
// tables it touched were vacuumed; the counter "lines" is the invoice's lines
// after the last one.
void onInvoice(benchmark::State& st, const std::function<void()>& body) {
    long long lines = 0;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), "doc, doc_poz, doc_creare");
        conn().begin();
        st.ResumeTiming();
        conn().execCommand(QString::fromLatin1(kInvoice));
        body();
        st.PauseTiming();
        lines = invoiceLines();
        conn().rollback();
        st.ResumeTiming();
    }
    st.counters["lines"] = double(lines);
}

std::function<void()> generation(const QString& mod) {
    return [mod, s = sources()] {
        conn().exec("select o_gen_factura_din_surse('2026-11-30', 'FactCI', 'FGF1', :mod, cast(:s as jsonb))",
                    {{"mod", Value(mod)}, {"s", Value(s)}});
    };
}

void insertFloor() {
    conn().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, data_doc_initial, tip_doc_initial, "
                       "nr_doc_initial, scv_initial, articol, um, cant, pret, proc_tva) "
                       "select '2026-11-30', 'FactCI', 'FGF1', p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, "
                       "p.um, p.cant, p.pret, p.proc_tva from doc_poz p "
                       "where p.tip_doc = 'AVZ_C' and p.nr_doc like 'FGA%' order by p.data_doc, p.nr_doc, p.scv");
}

// cumulated, ours has fewer lines than the floor: only the articles' sums compare
void BM_FacturaDinAvize_Ours(benchmark::State& st) {
    if (!sameInvoice(st, "cumulat", generation("cumulat"), insertFloor, false)) return;
    onInvoice(st, generation("cumulat"));
}
void BM_FacturaDinAvize_Base(benchmark::State& st) {
    if (!sameInvoice(st, "cumulat", generation("cumulat"), insertFloor, false)) return;
    onInvoice(st, insertFloor);
}
void BM_FacturaDinAvizeSeparat_Ours(benchmark::State& st) {
    if (!sameInvoice(st, "separat", generation("separat"), insertFloor, true)) return;
    onInvoice(st, generation("separat"));
}
void BM_FacturaDinAvizeSeparat_Base(benchmark::State& st) {
    if (!sameInvoice(st, "separat", generation("separat"), insertFloor, true)) return;
    onInvoice(st, insertFloor);
}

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

void importOurs(const std::vector<CopyRow>& rows) {
    stage(rows);
    conn().exec("select o_import_doc_poz_from_excel('QIR', '2026-11-30', 'FactCI', 'FGF1')");
}

void importBase(const std::vector<CopyRow>& rows) {
    stage(rows);
    conn().execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                       "select '2026-11-30', 'FactCI', 'FGF1', a.articol, a.um, t.cant::numeric, "
                       "coalesce(replace(t.pret, ',', '.')::numeric, a.pret_vanz_lei), a.proc_tva "
                       "from pg_temp.temp_importdocpozexcel t "
                       // the key first, else the article code: two plain joins the planner can hash
                       "left join articol k on k.articol = t.articol "
                       "left join articol c on k.articol is null and c.cod_art = t.articol "
                       "join articol a on a.articol = coalesce(k.articol, c.articol)");
}

void BM_ImportExcel_Ours(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    if (!sameInvoice(st, "import", [&] { importOurs(rows); }, [&] { importBase(rows); }, true)) return;
    onInvoice(st, [&] { importOurs(rows); });
}

void BM_ImportExcel_Base(benchmark::State& st) {
    const auto rows = sheet(int(st.range(0)));
    if (!sameInvoice(st, "import", [&] { importOurs(rows); }, [&] { importBase(rows); }, true)) return;
    onInvoice(st, [&] { importBase(rows); });
}

BENCHMARK(BM_FacturaDinAvize_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvize_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Ours)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FacturaDinAvizeSeparat_Base)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImportExcel_Ours)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImportExcel_Base)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the notes are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
