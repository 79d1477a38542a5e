// The grid's sort, filter and grouping at 10,000, 100,000 and 1,000,000 rows
// (`_Ours`), each against a baseline (`_Base`): the same job written
// directly over a plain table of C++ values (grid_fixture.h), the way a
// program without our dataset and grid would do it: texts case-folded once
// (QString::toCaseFolded), distinct keys ranked, indices sorted. Before
// timing, each size checks that the baseline finds exactly the grid's rows,
// order and group totals.
//
// "Cold" grid runs start from a grid that keeps no converted column (the
// first click on a column title, the first filter); `FilterAgain` is the
// filter of the next keystroke, with the filtered columns still converted.
// `Widget*` runs do the same through the whole grid widget, painted
// afterwards (what the operator waits for); `Paint` paints the widget of an
// open grid: only the visible rows are read, whatever the size.
#include "core/grid/GridFilter.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "allocator.h"
#include "grid_fixture.h"
#include <QApplication>
#include <QHash>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>

using namespace qir;
using namespace qir::grid;
using bench::PlainArticles;

namespace {

// --- baselines ------------------------------------------------------------------

// Ranks of case-folded texts: equal texts share a rank, ranks follow the
// folded texts' order.
std::vector<int> rankTexts(const std::vector<QString>& col, int& distinctCount) {
    QHash<QString, int> id;
    std::vector<int> idOf(col.size());
    std::vector<QString> distinct;
    for (size_t i = 0; i < col.size(); ++i) {
        const QString k = col[i].toCaseFolded();
        auto it = id.find(k);
        if (it == id.end()) {
            it = id.insert(k, int(distinct.size()));
            distinct.push_back(k);
        }
        idOf[i] = *it;
    }
    std::vector<int> order(distinct.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return distinct[a] < distinct[b]; });
    std::vector<int> rankOfId(distinct.size());
    for (size_t r = 0; r < order.size(); ++r) rankOfId[order[r]] = int(r);
    for (int& x : idOf) x = rankOfId[x];
    distinctCount = int(distinct.size());
    return idOf;
}

// Sort by group (case-insensitive) then quantity.
std::vector<int> baseSort(const PlainArticles& t) {
    int d = 0;
    const std::vector<int> g = rankTexts(t.grupa, d);
    std::vector<int> idx(t.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        if (g[a] != g[b]) return g[a] < g[b];
        return t.cant[a] < t.cant[b];
    });
    return idx;
}

// Active articles starting with "s", in any case.
std::vector<int> baseFilter(const PlainArticles& t) {
    std::vector<int> out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i)
        if (!t.discontinued[i] && t.articol[i].startsWith(u's', Qt::CaseInsensitive)) out.push_back(int(i));
    return out;
}

struct BaseGroups {
    std::vector<int> order;
    std::vector<Decimal> sums; // per group, in order
    Decimal total;
};

// Group by group: rows counted into their group's place (stable), a sum per group.
BaseGroups baseGroup(const PlainArticles& t) {
    int d = 0;
    const std::vector<int> g = rankTexts(t.grupa, d);
    std::vector<int> start(size_t(d) + 1, 0);
    for (int r : g) ++start[size_t(r) + 1];
    for (int i = 0; i < d; ++i) start[i + 1] += start[i];
    BaseGroups out;
    out.order.resize(t.size());
    out.sums.assign(size_t(d), Decimal());
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < t.size(); ++i) {
        out.order[size_t(fill[g[i]]++)] = int(i);
        out.sums[g[i]] += t.cant[i];
    }
    for (const Decimal& s : out.sums) out.total += s;
    return out;
}

// Group by group, then date: a sum at both levels.
BaseGroups baseGroup2(const PlainArticles& t, std::vector<Decimal>& inner) {
    int d = 0;
    const std::vector<int> g = rankTexts(t.grupa, d);
    std::vector<std::pair<std::pair<int, qint64>, int>> keyed(t.size());
    for (size_t i = 0; i < t.size(); ++i) keyed[i] = {{g[i], t.dataDoc[i].toJulianDay()}, int(i)};
    std::sort(keyed.begin(), keyed.end()); // the row number breaks ties: stable
    BaseGroups out;
    out.order.resize(t.size());
    inner.clear();
    for (size_t i = 0; i < keyed.size(); ++i) {
        out.order[i] = keyed[i].second;
        const bool newOuter = i == 0 || keyed[i].first.first != keyed[i - 1].first.first;
        if (newOuter) out.sums.emplace_back();
        if (newOuter || keyed[i].first.second != keyed[i - 1].first.second) inner.emplace_back();
        const Decimal& q = t.cant[size_t(keyed[i].second)];
        out.sums.back() += q;
        inner.back() += q;
    }
    for (const Decimal& s : out.sums) out.total += s;
    return out;
}

std::vector<int> gridOrder(const GridView& g) {
    std::vector<int> out(size_t(g.rowCount()));
    for (int r = 0; r < g.rowCount(); ++r) out[size_t(r)] = g.datasetRow(r);
    return out;
}

bool sameGroups(const GridView& g, const BaseGroups& b, int level) {
    std::vector<Decimal> sums;
    for (const auto& gr : g.groups())
        if (gr.level == level) sums.push_back(gr.summaries.at(0).asDecimal());
    return gridOrder(g) == b.order && g.footerValue(0).asDecimal() == b.total && (level > 0 || sums == b.sums);
}

void addFilter(GridView& g) {
    g.filter().add("discontinued", FilterOp::Equal, Value("False"));
    g.filter().add("articol", FilterOp::Like, Value("s%"));
}

} // namespace

// --- sort by a text column (case-insensitive) then a decimal one ------------------

static void BM_Sort_Base(benchmark::State& st) {
    const PlainArticles& t = bench::sized(int(st.range(0))).plain;
    for (auto _ : st) benchmark::DoNotOptimize(baseSort(t).data());
}
static void BM_Sort_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    g.setSortOrder({{"grupa", SortDir::Asc}, {"cant", SortDir::Asc}});
    if (gridOrder(g) != baseSort(d.plain)) st.SkipWithError("the baseline's order differs from the grid's");
    g.clearSort();
    for (auto _ : st) {
        g.setSortOrder({{"grupa", SortDir::Asc}, {"cant", SortDir::Asc}});
        benchmark::DoNotOptimize(g.datasetRow(0));
        st.PauseTiming();
        g.clearSort(); // also releases the converted columns
        st.ResumeTiming();
    }
}

// --- sort by a text column of distinct values (the article), descending ----------------

// Texts (nearly all distinct) folded once and sorted as they are: ranking
// them through a hash first would only add work.
static std::vector<int> baseSortText(const PlainArticles& t) {
    std::vector<QString> folded(t.size());
    for (size_t i = 0; i < t.size(); ++i) folded[i] = t.articol[i].toCaseFolded();
    std::vector<int> idx(t.size());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int x, int y) { return folded[size_t(y)] < folded[size_t(x)]; });
    return idx;
}
static void BM_SortText_Base(benchmark::State& st) {
    const PlainArticles& t = bench::sized(int(st.range(0))).plain;
    for (auto _ : st) benchmark::DoNotOptimize(baseSortText(t).data());
}
static void BM_SortText_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    g.setSort("articol", SortDir::Desc);
    if (gridOrder(g) != baseSortText(d.plain)) st.SkipWithError("the baseline's order differs from the grid's");
    g.clearSort();
    for (auto _ : st) {
        g.setSort("articol", SortDir::Desc);
        benchmark::DoNotOptimize(g.datasetRow(0));
        st.PauseTiming();
        g.clearSort();
        st.ResumeTiming();
    }
}

// --- filter: active rows whose article starts with "s" (case-insensitive) ------------

static void BM_Filter_Base(benchmark::State& st) {
    const PlainArticles& t = bench::sized(int(st.range(0))).plain;
    for (auto _ : st) benchmark::DoNotOptimize(baseFilter(t).size());
}
static void BM_Filter_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    addFilter(g);
    g.applyFilter();
    if (gridOrder(g) != baseFilter(d.plain)) st.SkipWithError("the baseline's rows differ from the grid's");
    g.filter().clear();
    g.applyFilter();
    for (auto _ : st) {
        addFilter(g);
        g.applyFilter();
        benchmark::DoNotOptimize(g.rowCount());
        st.PauseTiming();
        g.filter().clear();
        g.applyFilter();
        st.ResumeTiming();
    }
}
static void BM_FilterAgain_Base(benchmark::State& st) { BM_Filter_Base(st); }
static void BM_FilterAgain_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    addFilter(g);
    g.applyFilter();
    for (auto _ : st) {
        g.filter().clear(); // the next keystroke replaces the conditions
        addFilter(g);
        g.applyFilter();
        benchmark::DoNotOptimize(g.rowCount());
    }
}

// --- group by a column with a sum per group and a footer sum ---------------------------

static void BM_Group_Base(benchmark::State& st) {
    const PlainArticles& t = bench::sized(int(st.range(0))).plain;
    for (auto _ : st) benchmark::DoNotOptimize(baseGroup(t).total);
}
static void BM_Group_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.addFooterSummary("cant", SummaryKind::Sum);
    g.groupBy({"grupa"});
    if (!sameGroups(g, baseGroup(d.plain), 0)) st.SkipWithError("the baseline's groups differ from the grid's");
    g.groupBy({});
    for (auto _ : st) {
        g.groupBy({"grupa"});
        benchmark::DoNotOptimize(g.groups().size());
        st.PauseTiming();
        g.groupBy({});
        st.ResumeTiming();
    }
}

// --- group by two columns (group, then date), a sum at both levels and a footer sum ----

static void BM_Group2_Base(benchmark::State& st) {
    const PlainArticles& t = bench::sized(int(st.range(0))).plain;
    std::vector<Decimal> inner;
    for (auto _ : st) benchmark::DoNotOptimize(baseGroup2(t, inner).total);
}
static void BM_Group2_Ours(benchmark::State& st) {
    auto& d = bench::sized(int(st.range(0)));
    GridView g;
    g.setDataset(d.ds);
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.addFooterSummary("cant", SummaryKind::Sum);
    g.groupBy({"grupa", "data_doc"});
    std::vector<Decimal> inner;
    const BaseGroups b = baseGroup2(d.plain, inner);
    std::vector<Decimal> gridInner;
    for (const auto& gr : g.groups())
        if (gr.level == 1) gridInner.push_back(gr.summaries.at(0).asDecimal());
    if (!sameGroups(g, b, 0) || gridInner != inner) st.SkipWithError("the baseline's groups differ from the grid's");
    g.groupBy({});
    for (auto _ : st) {
        g.groupBy({"grupa", "data_doc"});
        benchmark::DoNotOptimize(g.groups().size());
        st.PauseTiming();
        g.groupBy({});
        st.ResumeTiming();
    }
}

// --- the widget: a click on a column title, a filter typed in the filter row and a
// grouping, each until the widget is painted again; painting an open grid ----------------

namespace {
struct ShownWidget {
    GridWidget w;
    explicit ShownWidget(Dataset* ds) {
        w.resize(1000, 700);
        w.setDataset(ds);
        w.show();
        QApplication::processEvents();
    }
    void paint() {
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.grab());
    }
};
} // namespace

static void BM_WidgetSort_Ours(benchmark::State& st) {
    ShownWidget s(bench::sized(int(st.range(0))).ds);
    for (auto _ : st) {
        s.w.grid().setSort("articol", SortDir::Asc);
        s.paint();
        st.PauseTiming();
        s.w.grid().clearSort();
        st.ResumeTiming();
    }
}
static void BM_WidgetFilter_Ours(benchmark::State& st) {
    ShownWidget s(bench::sized(int(st.range(0))).ds);
    for (auto _ : st) {
        s.w.grid().setFilterRowText("articol", "su");
        s.paint();
        st.PauseTiming();
        s.w.grid().setFilterRowText("articol", "");
        st.ResumeTiming();
    }
}
static void BM_WidgetGroup_Ours(benchmark::State& st) {
    ShownWidget s(bench::sized(int(st.range(0))).ds);
    s.w.grid().addGroupSummary("cant", SummaryKind::Sum);
    for (auto _ : st) {
        s.w.grid().groupBy({"grupa"});
        s.paint();
        st.PauseTiming();
        s.w.grid().groupBy({});
        st.ResumeTiming();
    }
}
static void BM_WidgetReset_Ours(benchmark::State& st) {
    ShownWidget s(bench::sized(int(st.range(0))).ds);
    for (auto _ : st) {
        s.w.grid().rebuild();
        s.paint();
    }
}
static void BM_Paint_Ours(benchmark::State& st) {
    ShownWidget s(bench::sized(int(st.range(0))).ds);
    QTreeView* v = s.w.view();
    int k = 0;
    for (auto _ : st) {
        // somewhere else in the rows each time
        s.w.grid().setFocusedRow(int((int64_t(++k) * 7919) % st.range(0)));
        v->scrollTo(s.w.model().indexOfDataRow(s.w.grid().focusedRow()));
        s.paint();
    }
}

#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(0.3)
SIZED(BM_Sort_Base);
SIZED(BM_Sort_Ours);
SIZED(BM_SortText_Base);
SIZED(BM_SortText_Ours);
SIZED(BM_Filter_Base);
SIZED(BM_Filter_Ours);
SIZED(BM_FilterAgain_Base);
SIZED(BM_FilterAgain_Ours);
SIZED(BM_Group_Base);
SIZED(BM_Group_Ours);
SIZED(BM_Group2_Base);
SIZED(BM_Group2_Ours);
SIZED(BM_WidgetSort_Ours);
SIZED(BM_WidgetFilter_Ours);
SIZED(BM_WidgetGroup_Ours);
SIZED(BM_WidgetReset_Ours);
SIZED(BM_Paint_Ours);

int main(int argc, char** argv) {
    qir::bench::equalAllocator();
    benchmark::AddCustomContext("allocator", qir::bench::kAllocatorNote);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
