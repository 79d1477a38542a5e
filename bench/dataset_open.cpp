// Opening a 10-column result of 10,000 / 100,000 / 1,000,000 rows: the
// dataset (`_Ours`) against bare libpq (`_Base`) making the same call.
// `OpenRead` also reads every cell: the baseline converts each cell to the
// same C++ type the dataset gives (int, text, exact decimal, date, bool,
// bigint) with its own parsing; the dataset reads each one as a value.
// Both sides run in one process with the same allocator settings (see
// db_fixture.h), read the same rows (checked once per size, cell by cell,
// before timing) and are timed on the wall clock with the same number of
// iterations: the server reads and sends the rows while the client waits,
// and that wait is the operator's. Run through scripts/bench.sh (it starts a database).
#include "core/Dataset.h"
#include "db_fixture.h"
#include "SameRows.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdlib>
#include <set>

using namespace qir;

namespace {

QDate isoDate(const char* s) {
    auto num = [s](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    return QDate(num(0, 4), num(5, 2), num(8, 2));
}

// Checked once per size, untimed: the dataset and libpq read the same rows.
bool sameRows(benchmark::State& st) {
    static std::set<long long> good, bad;
    const long long n = st.range(0);
    if (!good.count(n) && !bad.count(n)) {
        Dataset ds(&bench::benchConnection(), bench::benchQuery(n));
        ds.open();
        const QByteArray q = bench::benchQuery(n).toUtf8();
        PGresult* r = PQexecParams(bench::benchConnection().handle(), q.constData(), 0, nullptr, nullptr, nullptr,
                                   nullptr, 0);
        (ds.recordCount() == n && bench::sameRows(ds, r) ? good : bad).insert(n);
        PQclear(r);
    }
    if (bad.count(n)) st.SkipWithError("the dataset and libpq read other rows");
    return good.count(n);
}

void BM_Open_Base(benchmark::State& st) {
    if (!sameRows(st)) return;
    PGconn* pg = bench::benchConnection().handle();
    const QByteArray q = bench::benchQuery(st.range(0)).toUtf8();
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, q.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    }
}

void BM_Open_Ours(benchmark::State& st) {
    if (!sameRows(st)) return;
    Dataset ds(&bench::benchConnection(), bench::benchQuery(st.range(0)));
    for (auto _ : st) {
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
        ds.close();
    }
}

void BM_OpenRead_Base(benchmark::State& st) {
    if (!sameRows(st)) return;
    PGconn* pg = bench::benchConnection().handle();
    const QByteArray q = bench::benchQuery(st.range(0)).toUtf8();
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, q.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        const int rows = PQntuples(r);
        long long n = 0;
        for (int i = 0; i < rows; ++i) {
            auto cell = [&](int c) { return PQgetisnull(r, i, c) ? nullptr : PQgetvalue(r, i, c); };
            auto len = [&](int c) { return PQgetlength(r, i, c); };
            int id = std::atoi(cell(0));
            QString articol = QString::fromUtf8(cell(1), len(1));
            Decimal pret = Decimal::parse(cell(2), len(2));
            Decimal cant = Decimal::parse(cell(3), len(3));
            QDate d = isoDate(cell(4));
            bool flag = cell(5)[0] == 't';
            QString magazie = QString::fromUtf8(cell(6), len(6));
            QString um = QString::fromUtf8(cell(7), len(7));
            long long cod = std::atoll(cell(8));
            QString obs = QString::fromUtf8(cell(9), len(9));
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(articol);
            benchmark::DoNotOptimize(pret);
            benchmark::DoNotOptimize(cant);
            benchmark::DoNotOptimize(d);
            benchmark::DoNotOptimize(flag);
            benchmark::DoNotOptimize(magazie);
            benchmark::DoNotOptimize(um);
            benchmark::DoNotOptimize(cod);
            benchmark::DoNotOptimize(obs);
            n += 10;
        }
        benchmark::DoNotOptimize(n);
        PQclear(r);
    }
}

void BM_OpenRead_Ours(benchmark::State& st) {
    if (!sameRows(st)) return;
    Dataset ds(&bench::benchConnection(), bench::benchQuery(st.range(0)));
    for (auto _ : st) {
        ds.open();
        long long n = 0;
        for (int r = 0; r < ds.recordCount(); ++r)
            for (int c = 0; c < ds.fieldCount(); ++c) {
                const Value v = ds.valueAt(r, c);
                benchmark::DoNotOptimize(v);
                n += 1;
            }
        benchmark::DoNotOptimize(n);
        ds.close();
    }
}

} // namespace

// the same iterations on both sides of a pair, fewer as the rows grow
#define SIZED(b)                                                                                                       \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(10000)->Iterations(50);                            \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(100000)->Iterations(10);                           \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(1000000)->Iterations(3)
SIZED(BM_Open_Base);
SIZED(BM_Open_Ours);
SIZED(BM_OpenRead_Base);
SIZED(BM_OpenRead_Ours);

int main(int argc, char** argv) {
    bench::equalAllocator();
    benchmark::AddCustomContext("allocator", bench::kAllocatorNote);
    benchmark::Initialize(&argc, argv);
    bench::benchConnection().exec(bench::benchQuery(1000000)); // table made, caches warm
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
