// Grid over 100,000 rows: open, sort, filter and group, each against the
// same operation done directly on the dataset's rows.
#include "core/grid/GridFilter.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "grid_fixture.h"
#include <QApplication>
#include <algorithm>
#include <limits>
#include <benchmark/benchmark.h>
#include <map>
#include <numeric>

using namespace qir;
using namespace qir::grid;

namespace {
const std::vector<std::vector<Value>>& rows() {
    static const auto r = bench::articleRows();
    return r;
}
Dataset& sharedDs() {
    static Dataset* ds = [] {
        auto* d = new Dataset;
        bench::declareArticleFields(*d);
        d->loadRows(rows());
        return d;
    }();
    return *ds;
}
} // namespace

// --- open: the dataset receives its rows; with a grid, the grid and its
// model follow and the first screen of cells is read.
static void BM_Open_Bare(benchmark::State& st) {
    Dataset ds;
    bench::declareArticleFields(ds);
    for (auto _ : st) {
        st.PauseTiming();
        auto copy = rows();
        st.ResumeTiming();
        ds.loadRows(std::move(copy));
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < ds.fieldCount(); ++c) benchmark::DoNotOptimize(ds.valueAt(r, c).asString());
    }
}
static void BM_Open_Grid(benchmark::State& st) {
    Dataset ds;
    bench::declareArticleFields(ds);
    GridView g;
    g.setDataset(&ds);
    GridModel m(&g);
    for (auto _ : st) {
        st.PauseTiming();
        auto copy = rows();
        st.ResumeTiming();
        ds.loadRows(std::move(copy));
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < m.columnCount(); ++c) benchmark::DoNotOptimize(m.index(r, c).data(Qt::DisplayRole));
    }
}

// The same with the whole widget (tree view, footer, filter row, navigator)
// shown on the offscreen platform and painted once.
static void BM_Open_Widget(benchmark::State& st) {
    Dataset ds;
    bench::declareArticleFields(ds);
    GridWidget w;
    w.resize(900, 600);
    w.setDataset(&ds);
    w.show();
    for (auto _ : st) {
        st.PauseTiming();
        auto copy = rows();
        st.ResumeTiming();
        ds.loadRows(std::move(copy));
        benchmark::DoNotOptimize(w.grab());
    }
}

// --- sort by a text column (case-insensitive) then a decimal one
static void BM_Sort_Bare(benchmark::State& st) {
    Dataset& ds = sharedDs();
    for (auto _ : st) {
        const int n = ds.recordCount();
        std::vector<QString> a(n);
        std::vector<Decimal> b(n);
        for (int i = 0; i < n; ++i) {
            a[i] = ds.valueAt(i, 1).asString();
            b[i] = ds.valueAt(i, 2).asDecimal();
        }
        std::vector<int> idx(n);
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) {
            int c = a[x].compare(a[y], Qt::CaseInsensitive);
            if (c) return c < 0;
            return b[x] < b[y];
        });
        benchmark::DoNotOptimize(idx.data());
    }
}
static void BM_Sort_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    for (auto _ : st) {
        g.setSortOrder({{"grupa", SortDir::Asc}, {"cant", SortDir::Asc}});
        benchmark::DoNotOptimize(g.datasetRow(0));
        st.PauseTiming();
        g.clearSort();
        st.ResumeTiming();
    }
}

// --- filter: active rows whose article starts with "s" (case-insensitive)
static void BM_Filter_Bare(benchmark::State& st) {
    Dataset ds;
    bench::declareArticleFields(ds);
    ds.loadRows(rows());
    for (auto _ : st) {
        ds.setFilter([](const Dataset& d, int r) {
            const Value inact = d.sourceValue(r, 5);
            if (inact.isNull() || inact.asBool()) return false;
            return d.sourceValue(r, 0).asString().startsWith(QLatin1String("s"), Qt::CaseInsensitive);
        });
        benchmark::DoNotOptimize(ds.recordCount());
        st.PauseTiming();
        ds.clearFilter();
        st.ResumeTiming();
    }
}
static void BM_Filter_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    for (auto _ : st) {
        g.filter().add("discontinued", FilterOp::Equal, Value("False"));
        g.filter().add("articol", FilterOp::Like, Value("s%"));
        g.applyFilter();
        benchmark::DoNotOptimize(g.rowCount());
        st.PauseTiming();
        g.filter().clear();
        g.applyFilter();
        st.ResumeTiming();
    }
}

// --- group by a column with a sum per group and a footer sum
static void BM_Group_Bare(benchmark::State& st) {
    Dataset& ds = sharedDs();
    for (auto _ : st) {
        const int n = ds.recordCount();
        std::vector<QString> key(n);
        for (int i = 0; i < n; ++i) key[i] = ds.valueAt(i, 1).asString();
        std::vector<int> idx(n);
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return key[x].compare(key[y], Qt::CaseInsensitive) < 0; });
        std::vector<Decimal> sums;
        Decimal total;
        for (int i = 0; i < n; ++i) {
            if (i == 0 || key[idx[i]].compare(key[idx[i - 1]], Qt::CaseInsensitive) != 0) sums.emplace_back();
            const Value v = ds.valueAt(idx[i], 2);
            if (!v.isNull()) { sums.back() += v.asDecimal(); total += v.asDecimal(); }
        }
        benchmark::DoNotOptimize(sums.data());
        benchmark::DoNotOptimize(total);
    }
}
static void BM_Group_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.addFooterSummary("cant", SummaryKind::Sum);
    for (auto _ : st) {
        g.groupBy({"grupa"});
        benchmark::DoNotOptimize(g.groups().size());
        st.PauseTiming();
        g.groupBy({});
        st.ResumeTiming();
    }
}

// --- group by two columns (article group, then date) with a sum per group
// at both levels and a footer sum
static void BM_Group2_Bare(benchmark::State& st) {
    Dataset& ds = sharedDs();
    for (auto _ : st) {
        const int n = ds.recordCount();
        std::vector<QString> key(n);
        std::vector<qint64> day(n);
        for (int i = 0; i < n; ++i) {
            key[i] = ds.valueAt(i, 1).asString();
            const Value d = ds.valueAt(i, 4);
            day[i] = d.isNull() ? std::numeric_limits<qint64>::min() : d.asDate().toJulianDay();
        }
        std::vector<int> idx(n);
        std::iota(idx.begin(), idx.end(), 0);
        std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) {
            const int c = key[x].compare(key[y], Qt::CaseInsensitive);
            if (c) return c < 0;
            return day[x] < day[y];
        });
        std::vector<Decimal> outer, inner;
        Decimal total;
        for (int i = 0; i < n; ++i) {
            const bool newOuter = i == 0 || key[idx[i]].compare(key[idx[i - 1]], Qt::CaseInsensitive) != 0;
            if (newOuter) outer.emplace_back();
            if (newOuter || day[idx[i]] != day[idx[i - 1]]) inner.emplace_back();
            const Value v = ds.valueAt(idx[i], 2);
            if (!v.isNull()) {
                const Decimal d = v.asDecimal();
                inner.back() += d;
                outer.back() += d;
                total += d;
            }
        }
        benchmark::DoNotOptimize(outer.data());
        benchmark::DoNotOptimize(inner.data());
        benchmark::DoNotOptimize(total);
    }
}
static void BM_Group2_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.addFooterSummary("cant", SummaryKind::Sum);
    for (auto _ : st) {
        g.groupBy({"grupa", "data_doc"});
        benchmark::DoNotOptimize(g.groups().size());
        st.PauseTiming();
        g.groupBy({});
        st.ResumeTiming();
    }
}

BENCHMARK(BM_Open_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open_Widget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sort_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group2_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Group2_Grid)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
