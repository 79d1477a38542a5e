// Numbering as the table grows.
//
// 20,000 headers numbered by the database (an empty number, one statement and
// one transaction each, as an editor saves them) into a doc table that already
// holds 200,000 headers of the same series. The planner's statistics are those
// of an empty table (stats:0: doc was analyzed only while it was empty, as in
// a new database that has grown since) or those of the full table (stats:1).
// The numbering session starts after the statistics are set, so the plans it
// keeps are made from them.
//
// Every header is timed. The counters: the mean time of a header over the
// first thousand and over the last thousand (ms), and their ratio `growth`.
// The goal is a flat cost: growth at most 2 in both rows.
//
// Run through scripts/bench.sh. Each run makes its own database from the
// template; the statistics are cleared as the cluster's superuser.
#include "BenchDb.h"
#include "core/Connection.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

using namespace qir;

namespace {

constexpr int kExisting = 200000, kBatch = 20000, kBlock = 1000;
const char* kBenchDb = "bench_numbering";

// A database of its own with the 200,000 headers and the statistics asked;
// the settings to reach it as the operator.
ConnectionSettings prepare(bool analyzedFull) {
    const ConnectionSettings app = bench::freshDatabase(kBenchDb);
    Connection admin("bench_admin");
    admin.configure(bench::adminSettings(kBenchDb));
    admin.execScript("set client_min_messages = warning; truncate doc cascade; analyze doc");
    // an analysis of an empty table leaves no statistics of its own; those of
    // the template's rows are cleared too
    admin.execCommand("delete from pg_statistic where starelid = 'doc'::regclass");
    // autovacuum would analyze the table at a moment of its own during the run
    admin.execScript("alter table doc set (autovacuum_enabled = false)");

    Connection c("bench_fill");
    c.configure(app);
    c.execScript("alter table doc disable trigger user");
    c.execCommand(QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
                                 "select date '2030-01-01' + g % 300, 'NP', g::text, 'QIR', 'Lei', 1 "
                                 "from generate_series(1, %1) g")
                      .arg(kExisting));
    c.execScript("alter table doc enable trigger user");
    if (analyzedFull) c.execScript("analyze doc");
    return app;
}

void BM_NumberingBatch(benchmark::State& st) {
    const bool analyzedFull = st.range(0) != 0;
    std::vector<double> perHeader(kBatch);
    for (auto _ : st) {
        // (timed by hand: only the headers' inserts count)
        const ConnectionSettings app = prepare(analyzedFull);
        Connection c("bench_numbering");
        c.configure(app);
        for (int i = 0; i < kBatch; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
                          "values ('2030-11-02', 'NP', '', 'QIR', 'Lei', 1)");
            perHeader[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        st.SetIterationTime(std::accumulate(perHeader.begin(), perHeader.end(), 0.0));
        const Result r = c.exec("select max(nr_doc::bigint) from doc where tip_doc = 'NP'");
        if (r.value(0, 0).asInt64() != kExisting + kBatch) st.SkipWithError("the batch was not numbered in sequence");
    }
    const double first = std::accumulate(perHeader.begin(), perHeader.begin() + kBlock, 0.0) / kBlock;
    const double last = std::accumulate(perHeader.end() - kBlock, perHeader.end(), 0.0) / kBlock;
    st.counters["first1000_ms"] = first * 1e3;
    st.counters["last1000_ms"] = last * 1e3;
    st.counters["growth"] = last / first;
    st.SetItemsProcessed(st.iterations() * kBatch);
}

} // namespace

BENCHMARK(BM_NumberingBatch)
    ->ArgName("stats")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

BENCHMARK_MAIN();
