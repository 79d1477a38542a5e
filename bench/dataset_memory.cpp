// Memory of 10,000 / 100,000 / 1,000,000 rows of 10 columns, each measured
// in a process of its own (forked, with its own connection): resident
// memory after the work, less before it, and the peak during it.
//   Libpq        the libpq result alone (the reference: `_Base` of every row)
//   DbDataset    a database-backed dataset open on the query
//   DbRead       ... after reading every cell once (what stays: should be nothing)
//   MemDataset   the in-memory dataset of the query's rows (loadFromQuery)
//   MemRead      ... after reading every cell once
//   MemRows      an in-memory dataset given its rows as values, one at a time
//                as the server sends them (beginRows / append / finish)
//   DbGrid       a grid over the database-backed dataset, filtered (article
//                LIKE 'articol 1%' and stockable), sorted by quantity
//                descending and grouped by unit with a sum of the
//                quantities per group and in the footer: the working memory
//                of a grid the operator has arranged
// Counters: `bytes` what stays as the program holds it (no malloc_trim:
// freed memory the heap keeps counts), `trimmed` what stays after
// malloc_trim gave freed memory back, `peak` the highest resident memory
// above the start. Each process opens one small dataset before measuring,
// so that what a process sets up once is not counted as memory of the
// rows. Run through scripts/bench.sh (it starts a database).
#include "core/Dataset.h"
#include "core/grid/GridView.h"
#include "db_fixture.h"
#include <benchmark/benchmark.h>
#include <fstream>
#include <libpq-fe.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace qir;

namespace {

long long statusKb(const char* key) {
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::stoll(line.substr(k.size()));
    return 0;
}

void resetPeak() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5"; // resets VmHWM to the current resident size
}

enum class What { Libpq, DbDataset, DbRead, MemDataset, MemRead, MemRows, DbGrid };

void readAll(const Dataset& ds) {
    long long n = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) n += ds.valueAt(r, c).isNull() ? 0 : 1;
    benchmark::DoNotOptimize(n);
}

struct Measured {
    long long bytes = 0, trimmed = 0, peak = 0;
};

// In the child: the work, then what stays (before and after malloc_trim)
// and the peak, above the start.
Measured measure(What what, int n) {
    Connection* conn = bench::newBenchConnection("memory");
    conn->exec(QStringLiteral("select 1"));
    {
        // what the first dataset of a process sets up once (parameter parsing,
        // Qt's caches) is not memory of the rows
        Dataset warm(conn, QStringLiteral("select 1 as a, 'x'::text as b, 1.5::numeric as c"));
        warm.open();
        readAll(warm);
        warm.close();
    }
    const QString q = bench::benchQuery(n);
    std::vector<Dataset*> keep;
    std::vector<grid::GridView*> grids;
    PGresult* raw = nullptr;
    malloc_trim(0);
    resetPeak();
    const long long before = statusKb("VmRSS");
    switch (what) {
        case What::Libpq:
            raw = PQexecParams(conn->handle(), q.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            break;
        case What::DbDataset:
        case What::DbRead: {
            auto* ds = new Dataset(conn, q);
            ds->open();
            if (what == What::DbRead) readAll(*ds);
            keep.push_back(ds);
            break;
        }
        case What::MemDataset:
        case What::MemRead: {
            auto* ds = new Dataset;
            ds->loadFromQuery(conn, q);
            if (what == What::MemRead) readAll(*ds);
            keep.push_back(ds);
            break;
        }
        case What::DbGrid: {
            auto* ds = new Dataset(conn, q);
            ds->open();
            auto* g = new grid::GridView;
            g->setDataset(ds);
            g->filter().add("articol", grid::FilterOp::Like, Value("articol 1%"));
            g->filter().add("da_nu_stocabil", grid::FilterOp::Equal, Value("True"));
            g->applyFilter();
            g->setSortOrder({{"cant", grid::SortDir::Desc}});
            g->addGroupSummary("cant", grid::SummaryKind::Sum);
            g->addFooterSummary("cant", grid::SummaryKind::Sum);
            g->groupBy({"um"});
            benchmark::DoNotOptimize(g->groups().size());
            keep.push_back(ds);
            grids.push_back(g);
            break;
        }
        case What::MemRows: {
            // the rows as values, one at a time as the server sends them
            // (single-row mode), each handed to the dataset as it comes
            auto* ds = new Dataset;
            std::optional<Dataset::RowLoader> load;
            std::vector<Value> row;
            conn->execRows(q, {}, [&](const Result& r) {
                if (!load && r.columnCount() > 0) {
                    for (int c = 0; c < r.columnCount(); ++c) ds->addField(r.columnName(c), r.columnType(c));
                    load.emplace(ds->beginRows());
                    row.resize(size_t(r.columnCount()));
                }
                if (r.rowCount() == 0) return;
                for (int c = 0; c < r.columnCount(); ++c) row[size_t(c)] = r.value(0, c);
                load->append(row);
            });
            if (load) load->finish();
            keep.push_back(ds);
            break;
        }
    }
    const long long kept = statusKb("VmRSS");
    malloc_trim(0);
    const long long trimmed = statusKb("VmRSS"), peak = statusKb("VmHWM");
    benchmark::DoNotOptimize(raw);
    return {(kept - before) * 1024, (trimmed - before) * 1024, (peak - before) * 1024};
}

void run(benchmark::State& st, What what) {
    const int n = int(st.range(0));
    Measured m;
    for (auto _ : st) {
        int fd[2];
        if (pipe(fd) != 0) {
            st.SkipWithError("pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            const Measured out = measure(what, n);
            (void)!write(fd[1], &out, sizeof out);
            _exit(0);
        }
        close(fd[1]);
        const bool ok = read(fd[0], &m, sizeof m) == sizeof m;
        close(fd[0]);
        waitpid(pid, nullptr, 0);
        if (!ok) {
            st.SkipWithError("the measuring process failed");
            return;
        }
    }
    st.counters["bytes"] = double(m.bytes);
    st.counters["trimmed"] = double(m.trimmed);
    st.counters["peak"] = double(m.peak);
}

} // namespace

static void BM_MemLibpq(benchmark::State& st) { run(st, What::Libpq); }
static void BM_MemDbDataset(benchmark::State& st) { run(st, What::DbDataset); }
static void BM_MemDbRead(benchmark::State& st) { run(st, What::DbRead); }
static void BM_MemMemDataset(benchmark::State& st) { run(st, What::MemDataset); }
static void BM_MemMemRead(benchmark::State& st) { run(st, What::MemRead); }
static void BM_MemMemRows(benchmark::State& st) { run(st, What::MemRows); }
static void BM_MemDbGrid(benchmark::State& st) { run(st, What::DbGrid); }

#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)
SIZED(BM_MemLibpq);
SIZED(BM_MemDbDataset);
SIZED(BM_MemDbRead);
SIZED(BM_MemMemDataset);
SIZED(BM_MemMemRead);
SIZED(BM_MemMemRows);
SIZED(BM_MemDbGrid);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::benchConnection(); // the table exists before the children read it
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
