// A grid over a database-backed dataset (`_Ours`) against the same grid
// over the in-memory dataset of the same rows (`_Base`, rows loaded with
// loadRows): filtering (the first time, and again with the filtered columns
// kept converted) and sorting, at 10,000 / 100,000 / 1,000,000 rows.
// Run through scripts/bench.sh (it starts a database).
#include "core/grid/GridView.h"
#include "db_fixture.h"
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <map>

using namespace qir;
using namespace qir::grid;

namespace {

struct Pair {
    Dataset* db = nullptr;
    Dataset* mem = nullptr;
};

Pair& pairOf(int n) {
    static std::map<int, Pair> cache;
    Pair& p = cache[n];
    if (p.db) return p;
    p.db = new Dataset(&bench::benchConnection(), bench::benchQuery(n));
    p.db->open();
    p.mem = new Dataset;
    for (int c = 0; c < p.db->fieldCount(); ++c) p.mem->addField(p.db->fieldDef(c).name, p.db->fieldDef(c).type);
    std::vector<std::vector<Value>> rows(size_t(p.db->recordCount()));
    for (int r = 0; r < p.db->recordCount(); ++r)
        for (int c = 0; c < p.db->fieldCount(); ++c) rows[size_t(r)].push_back(p.db->valueAt(r, c));
    p.mem->loadRows(std::move(rows));
    return p;
}

void addFilter(GridView& g) {
    g.filter().add("articol", FilterOp::Like, Value("articol 1%"));
    g.filter().add("da_nu_stocabil", FilterOp::Equal, Value("True"));
}

void filterCold(benchmark::State& st, Dataset* ds) {
    GridView g;
    g.setDataset(ds);
    for (auto _ : st) {
        addFilter(g);
        g.applyFilter();
        benchmark::DoNotOptimize(g.rowCount());
        st.PauseTiming();
        g.filter().clear();
        g.applyFilter(); // releases the converted columns
        st.ResumeTiming();
    }
}

void filterAgain(benchmark::State& st, Dataset* ds) {
    GridView g;
    g.setDataset(ds);
    addFilter(g);
    g.applyFilter();
    for (auto _ : st) {
        g.filter().clear();
        addFilter(g);
        g.applyFilter();
        benchmark::DoNotOptimize(g.rowCount());
    }
}

void sortCold(benchmark::State& st, Dataset* ds) {
    GridView g;
    g.setDataset(ds);
    for (auto _ : st) {
        g.setSortOrder({{"um", SortDir::Asc}, {"cant", SortDir::Desc}});
        benchmark::DoNotOptimize(g.datasetRow(0));
        st.PauseTiming();
        g.clearSort();
        st.ResumeTiming();
    }
}

} // namespace

static void BM_DbFilter_Base(benchmark::State& st) { filterCold(st, pairOf(int(st.range(0))).mem); }
static void BM_DbFilter_Ours(benchmark::State& st) { filterCold(st, pairOf(int(st.range(0))).db); }
static void BM_DbFilterAgain_Base(benchmark::State& st) { filterAgain(st, pairOf(int(st.range(0))).mem); }
static void BM_DbFilterAgain_Ours(benchmark::State& st) { filterAgain(st, pairOf(int(st.range(0))).db); }
static void BM_DbSort_Base(benchmark::State& st) { sortCold(st, pairOf(int(st.range(0))).mem); }
static void BM_DbSort_Ours(benchmark::State& st) { sortCold(st, pairOf(int(st.range(0))).db); }

#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(0.3)
SIZED(BM_DbFilter_Base);
SIZED(BM_DbFilter_Ours);
SIZED(BM_DbFilterAgain_Base);
SIZED(BM_DbFilterAgain_Ours);
SIZED(BM_DbSort_Base);
SIZED(BM_DbSort_Ours);

int main(int argc, char** argv) {
    bench::equalAllocator();
    benchmark::AddCustomContext("allocator", bench::kAllocatorNote);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::benchConnection();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
