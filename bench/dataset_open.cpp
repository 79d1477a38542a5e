// Opening a 10-column result of 10,000 / 100,000 / 1,000,000 rows: the
// dataset (`_Ours`) against bare libpq (`_Base`) making the same call.
// `OpenRead` also reads every cell: the baseline converts each cell to the
// same C++ type the dataset gives (int, text, exact decimal, date, bool,
// bigint) with its own parsing; the dataset reads each one as a value.
// Both sides run in one process with the same allocator settings (see
// db_fixture.h). Run through scripts/bench.sh (it starts a database).
#include "core/Dataset.h"
#include "db_fixture.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <cstdlib>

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

void BM_Open_Base(benchmark::State& st) {
    PGconn* pg = bench::benchConnection().handle();
    const QByteArray q = bench::benchQuery(st.range(0)).toUtf8();
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, q.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQntuples(r));
        PQclear(r);
    }
}

void BM_Open_Ours(benchmark::State& st) {
    Dataset ds(&bench::benchConnection(), bench::benchQuery(st.range(0)));
    for (auto _ : st) {
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
        ds.close();
    }
}

void BM_OpenRead_Base(benchmark::State& st) {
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

#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(0.5)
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
