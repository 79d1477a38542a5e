// The article list's server search over 200,000 articles, against the bare
// ilike query a developer would run through libpq for the same rows.
//   BM_ListSearch/col/mode    TfrmArticol's search for an operator without a
//                             language (no translations' join, the superior
//                             groups joined) opened into a Dataset as the
//                             window opens it (statement kept prepared)
//   BM_ListSearchLang/col/mode the same for an operator with a language (the
//                             translated name joined as well)
//   BM_BareIlike/col/mode     PQexecParams("select * from articol where <col>
//                             ilike $1 order by articol"), every cell read
//   BM_BareIlikePrepared      the same bare query prepared once (PQprepare,
//                             PQexecPrepared)
//   BM_ListMemory             the whole list (all 200,000 articles) opened as
//                             the window opens it: `bytes` the resident memory
//                             the open dataset keeps
//   BM_ListMemoryAllColumns   the same rows read with every column of
//                             `articol` (select articol.*), the reference
// col: 0 articol, 1 cod_art, 2 cod_bare; mode: 0 start, 1 middle, 2 end.
// Run through scripts/bench.sh articol_search.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Result.h"
#include "masterdata/articles/FrmArticol.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <fstream>
#include <libpq-fe.h>
#include <malloc.h>
#include <string>

using namespace qir;

namespace {

ConnectionSettings settings(const QString& db) { return bench::benchSettings(db); }

const char* const kDb = "qir_bench_articol";

Connection& conn() {
    static Connection* c = []() {
        {
            Connection admin("bench_admin");
            admin.configure(settings("postgres"));
            admin.execCommand(QStringLiteral("drop database if exists %1").arg(kDb));
            admin.execCommand(QStringLiteral("create database %1 template %2")
                                  .arg(kDb, qEnvironmentVariable("QIR_BENCH_DB", "qir_template")));
        }
        auto* c = new Connection("bench");
        c->configure(settings(kDb));
        c->execScript(R"(
set qir.emitent = 'QIR';
insert into articol (articol, cod_art, cod_bare, isbn_carte, grupa_articol, um, proc_tva, pret_vanz_lei, discontinued)
select format('%s %s model %s', (array['Surub','Piulita','Cablu','Vopsea','Filtru','Rulment','Garnitura','Bec'])[g % 8 + 1],
              (array['zincat','inox','alama','cupru','negru','alb'])[g % 6 + 1], g),
       format('C%s', lpad(g::text, 7, '0')), o_ean13(700000000000 + g), null,
       (array['Feronerie','Electrice','Vopsele','Piese'])[g % 4 + 1], 'BUC', 21, g % 1000, g % 50 = 0
  from generate_series(1, 200000) g;
)");
        // as the table would be after the bulk load settles: the trigram
        // indexes' pending entries merged, statistics read (otherwise both
        // sides depend on when autovacuum happens to run)
        c->execCommand("vacuum analyze articol");
        return c;
    }();
    return *c;
}

const char* const kColumns[] = {"articol", "cod_art", "cod_bare"};
// texts matching a few dozen rows at each position
const char* const kText[3][3] = {
    {"Rulment inox model 1234", "model 9876", "model 19999"},
    {"C00123", "01234", "45678"},
    {"70000001234", "0000123", "12345"},
};

QString pattern(int col, int mode) {
    return ServerSearch::pattern(QString::fromLatin1(kText[col][mode]), ServerSearch::potrivireAt(mode));
}

void listSearch(benchmark::State& state, bool translated) {
    Connection& c = conn();
    const int col = int(state.range(0)), mode = int(state.range(1));
    Dataset ds(&c);
    TfrmArticol::setSearch(ds, QString::fromLatin1(kColumns[col]), TfrmArticol::Stare::Toate,
                           translated ? QStringLiteral("engleza") : QString(), QString::fromLatin1(kText[col][mode]),
                           TfrmArticol::Potrivire(mode));
    int rows = 0;
    for (auto _ : state) {
        ds.close();
        ds.open();
        rows = ds.recordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void BM_ListSearch(benchmark::State& state) { listSearch(state, false); }
void BM_ListSearchLang(benchmark::State& state) { listSearch(state, true); }

// Reads every cell of a bare result, as a caller copying the rows would.
int readEveryCell(const PGresult* r) {
    const int rows = PQntuples(r), cols = PQnfields(r);
    size_t bytes = 0;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) bytes += size_t(PQgetlength(r, i, j)) + (PQgetvalue(r, i, j)[0] != 0);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void BM_BareIlike(benchmark::State& state) {
    Connection& c = conn();
    c.open();
    PGconn* pg = c.handle();
    const int col = int(state.range(0)), mode = int(state.range(1));
    const QByteArray sql = QStringLiteral("select * from articol where %1 ilike $1 order by articol")
                               .arg(QString::fromLatin1(kColumns[col]))
                               .toUtf8();
    const QByteArray pat = pattern(col, mode).toUtf8();
    const char* values[1] = {pat.constData()};
    int rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexecParams(pg, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = readEveryCell(r);
        PQclear(r);
    }
    state.counters["rows"] = rows;
}

// The bare query prepared once on the session, as a developer would keep a
// search statement that runs again and again.
void BM_BareIlikePrepared(benchmark::State& state) {
    Connection& c = conn();
    c.open();
    PGconn* pg = c.handle();
    const int col = int(state.range(0)), mode = int(state.range(1));
    const QByteArray sql = QStringLiteral("select * from articol where %1 ilike $1 order by articol")
                               .arg(QString::fromLatin1(kColumns[col]))
                               .toUtf8();
    const QByteArray name = "bare_" + QByteArray::number(col) + "_" + QByteArray::number(mode);
    PGresult* prep = PQprepare(pg, name.constData(), sql.constData(), 1, nullptr);
    const bool ok = PQresultStatus(prep) == PGRES_COMMAND_OK;
    if (!ok) state.SkipWithError(PQresultErrorMessage(prep));
    PQclear(prep);
    if (!ok) return;
    const QByteArray pat = pattern(col, mode).toUtf8();
    const char* values[1] = {pat.constData()};
    int rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(pg, name.constData(), 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            break;
        }
        rows = readEveryCell(r);
        PQclear(r);
    }
    PQclear(PQexec(pg, ("deallocate " + name).constData()));
    state.counters["rows"] = rows;
}

long long rssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

// Opens `sql` over every article and reports the memory the open dataset keeps.
void listMemory(benchmark::State& state, const QString& sql) {
    Connection& c = conn();
    c.open();
    long long bytes = 0;
    int rows = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long long before = rssKb();
        Dataset ds(&c, sql);
        ds.setParam(QStringLiteral("pattern"), Value(QStringLiteral("%")));
        ds.open();
        rows = ds.recordCount();
        malloc_trim(0);
        bytes = (rssKb() - before) * 1024;
        ds.close();
    }
    state.counters["rows"] = rows;
    state.counters["bytes"] = double(bytes);
}

void BM_ListMemory(benchmark::State& state) {
    listMemory(state, TfrmArticol::searchSql(QStringLiteral("articol"), TfrmArticol::Stare::Toate, false));
}

void BM_ListMemoryAllColumns(benchmark::State& state) {
    listMemory(state,
               QStringLiteral("select articol.*, null::varchar(80) as articol_lang, "
                              "grupa_articol_nivel.grupa_articol_sup, grupa_articol_nivel.grupa_articol_sup_sup, "
                              "grupa_articol_nivel.grupa_articol_sup_sup_sup from articol "
                              "left outer join grupa_articol_nivel on grupa_articol_nivel.grupa_articol = "
                              "articol.grupa_articol where articol.articol ilike :pattern "
                              "order by articol.articol"));
}

void args(benchmark::internal::Benchmark* b) {
    for (int col = 0; col < 3; ++col)
        for (int mode = 0; mode < 3; ++mode) b->Args({col, mode});
}

BENCHMARK(BM_ListSearch)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSearchLang)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIlike)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareIlikePrepared)->Apply(args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListMemoryAllColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv); // the list's statement lives in a window class
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
