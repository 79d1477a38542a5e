// The heaviest production and service analyses over a year of 100,000
// documents (2025): 30,000 handover notes of 50 products (recipes of 4
// materials out of 200), 40,000 operated consumption vouchers of 2 lines,
// each line discharged from a receipt lot, 20,000 client invoices of the
// products and 10,000 repair sheets with a material and a labour row.
//   BM_<analysis>_Ours  the analysis window's statement read through our
//                       Dataset (what the window opens), bound dates
//   BM_<analysis>_Base  the same statement through bare libpq
//                       (PQexecParams, every cell read)
// Analyses: Abateri (norms of the notes against the vouchers, the whole
// year), Profitabilitate (notes and invoices of the year), MaterialeManopera
// (the repair rows of the report period, the year). Both sides read the same
// rows (checked once, cell by cell, before timing); the statement runs on the
// server, so each pair is timed on the wall clock with the same number of
// iterations. The goal: ours within 1.5x the bare statement. The index they need: doc (tip_doc, data_doc, nr_doc)
// (db/production/61_analize_service.sql); the rest are the keys.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "SameRows.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Result.h"
#include "production/Analize.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>
#include <string>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_analize"));
        c->execScript(QString::fromLatin1(bench::kAnMasterData));
        c->execScript(R"(
insert into structura (produs, scv, articol_component, cant, um)
select 'BAP' || lpad(p::text, 2, '0'), k, 'BAM' || lpad((((p * 4 + k) % 200) + 1)::text, 3, '0'), 0.5 * k, 'BUC'
  from generate_series(1, 50) p, generate_series(1, 4) k;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2024-12-31', 'NIR', 'BANIR', 'BAS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select '2024-12-31', 'NIR', 'BANIR', g, 'BAM' || lpad(g::text, 3, '0'), 'BUC', 1000000, 2 + g % 7 from generate_series(1, 200) g;
select o_stoc_scad('2024-12-31', 'NIR', 'BANIR');
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int)
select date '2025-01-01' + g % 365, 'NP', 'BANP' || g, 'BAS', 'Lei', 1, 'BCI' || (g % 20 + 1)
  from generate_series(1, 30000) g;
-- the headers analysed before any line names them, as a database of a year
-- is: a session's check of a line's header (its foreign key) keeps the plan
-- made at its first check, and made while doc held a handful of rows that
-- plan read every header for each line
analyze doc;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select date '2025-01-01' + g % 365, 'NP', 'BANP' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1 + g % 5, 10
  from generate_series(1, 30000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int)
select date '2025-01-01' + g % 365, 'BC', 'BABC' || g, 'BAS', 'Lei', 1, 'BCI' || (g % 20 + 1)
  from generate_series(1, 40000) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
select date '2025-01-01' + g % 365, 'BC', 'BABC' || g, k, 'BAM' || lpad(((g * 2 + k) % 200 + 1)::text, 3, '0'), 'BUC', k
  from generate_series(1, 40000) g, generate_series(1, 2) k;
-- the takes of documents written as operated: the stock functions' own door
select set_config('qir.stoc_operare', 'da', true);
insert into doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, nr_doc_i, scv_i, cant)
select date '2025-01-01' + g % 365, 'BC', 'BABC' || g, k, '2024-12-31', 'NIR', 'BANIR', (g * 2 + k) % 200 + 1, k
  from generate_series(1, 40000) g, generate_series(1, 2) k;
-- the notes and vouchers as operated (their lots written above), as the
-- stock operation marks them
set qir.stoc_operare = 'da';
update doc set data_stoc = localtimestamp where tip_doc in ('NP', 'BC') and nr_doc like 'BA%';
reset qir.stoc_operare;
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, com_int)
select date '2025-01-01' + g % 365, 'FactCI', 'BAF' || g, 'Lei', 1, 'BCI' || (g % 20 + 1) from generate_series(1, 20000) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select date '2025-01-01' + g % 365, 'FactCI', 'BAF' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1, 40
  from generate_series(1, 20000) g;
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs)
select date '2025-01-01' + g % 365, 'RepServ', 'BAR' || g, 'Lei', 1 from generate_series(1, 10000) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant)
select date '2025-01-01' + g % 365, 'RepServ', 'BAR' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1
  from generate_series(1, 10000) g;
insert into doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, cant, um)
select date '2025-01-01' + g % 365, 'RepServ', 'BAR' || g, 1, k,
       case k when 1 then 'BAM' || lpad((g % 200 + 1)::text, 3, '0') else 'BAOP' end, 1, 'BUC'
  from generate_series(1, 10000) g, generate_series(1, 2) k;
update data_list set data_incep = '2025-01-01', data_sf = '2025-12-31';
)");
        // the first reads after the bulk load would set the hint bits of
        // every row written above, and autovacuum would come in the middle of
        // the timings: whichever side ran first paid for them
        c->execCommand("vacuum analyze");
        const int docs = c->exec("select count(*) from doc where data_doc between '2025-01-01' and '2025-12-31' "
                                 "and nr_doc like 'BA%'")
                             .value(0, 0)
                             .asInt();
        if (docs != 100000) qFatal("bench year has %d documents", docs);
        return c;
    }();
    return *c;
}

QString sqlOf(const char* className) {
    for (const AnalysisWindow& a : analysisWindows())
        if (a.key.className() == QLatin1String(className)) return a.spec().sql;
    qFatal("no analysis %s", className);
}

const QDate kFrom(2025, 1, 1), kTo(2025, 12, 31);

bool checked(benchmark::State& st, const char* className);

void runOurs(benchmark::State& st, const char* className) {
    if (!checked(st, className)) return;
    Dataset ds(&conn(), sqlOf(className));
    int rows = 0;
    for (auto _ : st) {
        ds.close();
        ds.setParam("pdata_incep", kFrom);
        ds.setParam("pdata_sf", kTo);
        ds.open();
        rows = ds.recordCount();
    }
    st.counters["rows"] = rows;
}

// The statement with $1/$2 for the two dates.
QByteArray bareSql(const char* className) {
    QString sql = sqlOf(className);
    sql.replace(QStringLiteral(":pdata_incep"), QStringLiteral("$1::date"))
        .replace(QStringLiteral(":pdata_sf"), QStringLiteral("$2::date"));
    return sql.toUtf8();
}

PGresult* execBare(const QByteArray& text) {
    const bool dated = text.contains("$1");
    const char* values[2] = {"2025-01-01", "2025-12-31"};
    return PQexecParams(conn().handle(), text.constData(), dated ? 2 : 0, nullptr, dated ? values : nullptr,
                        nullptr, nullptr, 0);
}

// Per analysis: both sides read the same rows (decided in main, untimed).
std::map<std::string, bool>& sameAnswer() {
    static std::map<std::string, bool> m;
    return m;
}

bool checked(benchmark::State& st, const char* className) {
    if (sameAnswer()[className]) return true;
    st.SkipWithError("the dataset and the bare statement read other rows");
    return false;
}

// Through libpq, every cell read.
void runBare(benchmark::State& st, const char* className) {
    if (!checked(st, className)) return;
    const QByteArray text = bareSql(className);
    conn().open();
    int rows = 0;
    for (auto _ : st) {
        PGresult* r = execBare(text);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            st.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = PQntuples(r);
        size_t bytes = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < PQnfields(r); ++j) bytes += size_t(PQgetlength(r, i, j));
        benchmark::DoNotOptimize(bytes);
        PQclear(r);
    }
    st.counters["rows"] = rows;
}

void BM_Abateri_Ours(benchmark::State& st) { runOurs(st, "TfrmAnalizaConsumuriProduse_Abateri"); }
void BM_Abateri_Base(benchmark::State& st) { runBare(st, "TfrmAnalizaConsumuriProduse_Abateri"); }
void BM_Profitabilitate_Ours(benchmark::State& st) { runOurs(st, "TfrmProductie_Analiza_Profitabilitate"); }
void BM_Profitabilitate_Base(benchmark::State& st) { runBare(st, "TfrmProductie_Analiza_Profitabilitate"); }
void BM_MaterialeManopera_Ours(benchmark::State& st) { runOurs(st, "TfrmAnalizaMaterialeManopera"); }
void BM_MaterialeManopera_Base(benchmark::State& st) { runBare(st, "TfrmAnalizaMaterialeManopera"); }

BENCHMARK(BM_Abateri_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Abateri_Base)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Profitabilitate_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Profitabilitate_Base)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MaterialeManopera_Ours)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MaterialeManopera_Base)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the year is written before any timing
    // one untimed read of each analysis by each side, so that neither pays
    // the session's first plans and reads; they must read the same rows
    for (const char* name : {"TfrmAnalizaConsumuriProduse_Abateri", "TfrmProductie_Analiza_Profitabilitate",
                             "TfrmAnalizaMaterialeManopera"}) {
        Dataset ds(&conn(), sqlOf(name));
        ds.setParam("pdata_incep", kFrom);
        ds.setParam("pdata_sf", kTo);
        ds.open();
        PGresult* r = execBare(bareSql(name));
        sameAnswer()[name] = ds.recordCount() > 0 && bench::sameRows(ds, r);
        PQclear(r);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
