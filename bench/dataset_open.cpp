// Opening a 100,000-row, 10-column result: bare libpq against the dataset.
// Run through scripts/bench.sh (it starts a throwaway database cluster).
#include "core/Connection.h"
#include "core/Dataset.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdlib>

using namespace qir;

namespace {

const char* kQuery = "select * from bench_rows order by id";

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        ConnectionSettings s;
        s.host = qEnvironmentVariable("QIR_BENCH_HOST", "127.0.0.1");
        s.port = qEnvironmentVariableIntValue("QIR_BENCH_PORT");
        s.user = qEnvironmentVariable("QIR_BENCH_USER", "qir");
        s.password = qEnvironmentVariable("QIR_BENCH_PASSWORD", "pexdal");
        s.database = qEnvironmentVariable("QIR_BENCH_DB", "qir_template");
        s.sslMode = "disable";
        c->configure(s);
        c->execScript(
            "create temp table bench_rows as select g as id, 'Articol ' || g as articol, "
            "(g % 1000)::numeric(18,6) / 7 as pret, (g * 3)::numeric(18,3) as cant, "
            "date '2026-01-01' + (g % 365) as data_doc, g % 2 = 0 as da_nu_stocabil, "
            "'MP' as magazie, 'buc' as um, g::bigint * 1000 as cod_bare, 'Observatie ' || (g % 97) as obs "
            "from generate_series(1, 100000) g; analyze bench_rows");
        c->exec(kQuery); // warm the caches
        return c;
    }();
    return *c;
}

void BM_BareFetch(benchmark::State& st) {
    PGconn* pg = conn().handle();
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, kQuery, 0, nullptr, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    }
    st.SetItemsProcessed(st.iterations() * 100000);
}

// Fetching and visiting every cell's text.
void BM_BareFetchReadAll(benchmark::State& st) {
    PGconn* pg = conn().handle();
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, kQuery, 0, nullptr, nullptr, nullptr, nullptr, 0);
        long long total = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        for (int i = 0; i < rows; ++i)
            for (int c = 0; c < cols; ++c) total += PQgetisnull(r, i, c) ? 0 : PQgetvalue(r, i, c)[0];
        benchmark::DoNotOptimize(total);
        PQclear(r);
    }
    st.SetItemsProcessed(st.iterations() * 100000);
}

void BM_DatasetOpen(benchmark::State& st) {
    Dataset ds(&conn(), kQuery);
    for (auto _ : st) {
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
        ds.close();
    }
    st.SetItemsProcessed(st.iterations() * 100000);
}

// Opening and reading every cell as a typed value (what a full grid scan costs).
void BM_DatasetOpenReadAll(benchmark::State& st) {
    Dataset ds(&conn(), kQuery);
    for (auto _ : st) {
        ds.open();
        long long n = 0;
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c) n += ds.valueAt(r, c).isNull() ? 0 : 1;
        benchmark::DoNotOptimize(n);
        ds.close();
    }
    st.SetItemsProcessed(st.iterations() * 100000);
}

} // namespace

BENCHMARK(BM_BareFetch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareFetchReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DatasetOpenReadAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
