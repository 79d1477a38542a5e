// A grid over a database-backed dataset (`_Ours`) against the same job
// written directly over libpq's result of the same query (`_Base`): the
// cells read with PQgetvalue. Filtering (the first time, and again; the
// baseline keeps nothing, so both of its rows are the same loop) tests the
// prefix on libpq's bytes, ASCII letters folded (strncasecmp), as a program
// that knows its data would; sorting by a text (case-insensitive, through
// QString the way a Qt program without our dataset would) then a number
// descending, at 10,000 / 100,000 / 1,000,000 rows. Before timing, each
// size checks that the baseline finds the grid's rows and order.
// `Mem` rows run the grid over the in-memory dataset of the same rows.
// Run through scripts/bench.sh (it starts a database).
#include "core/grid/GridView.h"
#include "db_fixture.h"
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <libpq-fe.h>
#include <map>
#include <numeric>
#include <strings.h>

using namespace qir;
using namespace qir::grid;

namespace {

struct Pair {
    Dataset* db = nullptr;
    Dataset* mem = nullptr;
    PGresult* raw = nullptr; // the baseline's rows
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
    p.raw = PQexec(bench::benchConnection().handle(), bench::benchQuery(n).toUtf8().constData());
    return p;
}

int column(const PGresult* r, const char* name) { return PQfnumber(r, name); }

// Stockable articles whose name starts with "articol 1", in any case: the
// prefix compared on libpq's bytes.
std::vector<int> baseFilter(const PGresult* r) {
    const int art = column(r, "articol"), flag = column(r, "da_nu_stocabil");
    static const char prefix[] = "articol 1";
    constexpr int m = sizeof prefix - 1;
    std::vector<int> out;
    const int n = PQntuples(r);
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        if (PQgetisnull(r, i, flag) || *PQgetvalue(r, i, flag) != 't') continue;
        if (PQgetlength(r, i, art) >= m && strncasecmp(PQgetvalue(r, i, art), prefix, m) == 0) out.push_back(i);
    }
    return out;
}

// By unit (case-insensitive), then quantity descending; equal keys keep the row order.
std::vector<int> baseSort(const PGresult* r) {
    const int um = column(r, "um"), cant = column(r, "cant");
    const int n = PQntuples(r);
    std::vector<QString> unit(static_cast<size_t>(n));
    std::vector<double> qty(static_cast<size_t>(n)); // numeric(18,3) of whole numbers here: exact as double
    for (int i = 0; i < n; ++i) {
        unit[size_t(i)] = QString::fromUtf8(PQgetvalue(r, i, um), PQgetlength(r, i, um)).toCaseFolded();
        qty[size_t(i)] = std::strtod(PQgetvalue(r, i, cant), nullptr);
    }
    std::vector<int> idx(static_cast<size_t>(n));
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        if (const int c = unit[size_t(a)].compare(unit[size_t(b)])) return c < 0;
        return qty[size_t(a)] > qty[size_t(b)];
    });
    return idx;
}

std::vector<int> gridRows(const GridView& g) {
    std::vector<int> out(size_t(g.rowCount()));
    for (int i = 0; i < g.rowCount(); ++i) out[size_t(i)] = g.datasetRow(i);
    return out;
}

void addFilter(GridView& g) {
    g.filter().add("articol", FilterOp::Like, Value("articol 1%"));
    g.filter().add("da_nu_stocabil", FilterOp::Equal, Value("True"));
}

void filterCold(benchmark::State& st, Dataset* ds, const PGresult* raw) {
    GridView g;
    g.setDataset(ds);
    addFilter(g);
    g.applyFilter();
    if (gridRows(g) != baseFilter(raw)) st.SkipWithError("the baseline's rows differ from the grid's");
    g.filter().clear();
    g.applyFilter();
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

void sortCold(benchmark::State& st, Dataset* ds, const PGresult* raw) {
    GridView g;
    g.setDataset(ds);
    g.setSortOrder({{"um", SortDir::Asc}, {"cant", SortDir::Desc}});
    if (gridRows(g) != baseSort(raw)) st.SkipWithError("the baseline's order differs from the grid's");
    g.clearSort();
    for (auto _ : st) {
        g.setSortOrder({{"um", SortDir::Asc}, {"cant", SortDir::Desc}});
        benchmark::DoNotOptimize(g.datasetRow(0));
        st.PauseTiming();
        g.clearSort();
        st.ResumeTiming();
    }
}

} // namespace

static void BM_DbFilter_Base(benchmark::State& st) {
    const PGresult* raw = pairOf(int(st.range(0))).raw;
    for (auto _ : st) benchmark::DoNotOptimize(baseFilter(raw).size());
}
static void BM_DbFilter_Ours(benchmark::State& st) {
    Pair& p = pairOf(int(st.range(0)));
    filterCold(st, p.db, p.raw);
}
static void BM_DbFilter_Mem(benchmark::State& st) {
    Pair& p = pairOf(int(st.range(0)));
    filterCold(st, p.mem, p.raw);
}
static void BM_DbFilterAgain_Base(benchmark::State& st) { BM_DbFilter_Base(st); }
static void BM_DbFilterAgain_Ours(benchmark::State& st) { filterAgain(st, pairOf(int(st.range(0))).db); }
static void BM_DbSort_Base(benchmark::State& st) {
    const PGresult* raw = pairOf(int(st.range(0))).raw;
    for (auto _ : st) benchmark::DoNotOptimize(baseSort(raw).data());
}
static void BM_DbSort_Ours(benchmark::State& st) {
    Pair& p = pairOf(int(st.range(0)));
    sortCold(st, p.db, p.raw);
}

#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(0.3)
SIZED(BM_DbFilter_Base);
SIZED(BM_DbFilter_Ours);
SIZED(BM_DbFilter_Mem);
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
