// The structure check at size: products of N component lines over 8 levels
// (the root and 7 levels of components, each level twice as wide as the one
// above it, every article a distinct one), N = 1,250 .. 20,000.
//   BM_WalkStructure_Ours/N  the project's walk: one recursive query for the
//                        component lists, the walk in memory
//   BM_WalkIntoTree_Ours/N   the same, then the window's tree view filled
//                        (no baseline: the operator's wait until the tree
//                        is shown)
//   BM_WalkStructure_Base/N
//                        what one would write without our code: one
//                        recursive query that returns the whole tree in walk
//                        order, with the path as an array for the loop check
// All on the wall clock, 5 iterations each; the two walks compared before
// timing. Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "production/FrmStructuri.h"
#include "production/StructureWalk.h"
#include <QApplication>
#include <QHash>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

ConnectionSettings settings(const QString& db) { return bench::benchSettings(db); }

const int kSizes[] = {1250, 2500, 5000, 10000, 20000};

QString rootOf(int n) { return QStringLiteral("S%1_L0_0").arg(n); }

Connection& conn() {
    static Connection* c = []() {
        {
            Connection admin("bench_admin");
            admin.configure(settings("postgres"));
            admin.execCommand("drop database if exists qir_bench_structuri");
            admin.execCommand("create database qir_bench_structuri template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* c = new Connection("bench");
        c->configure(settings("qir_bench_structuri"));
        c->execCommand("set qir.emitent = 'QIR'");
        for (int n : kSizes) {
            // level k (1..7) holds round(n * 2^(k-1) / 127) articles; article i
            // of level k is a component of article i mod (size of level k-1)
            Params p;
            p.set("n", Value(n));
            c->exec(R"(
with lv as (
  select k, greatest(1, round(:n * power(2, k - 1) / 127.0))::int as cnt from generate_series(1, 7) k
  union all select 0, 1),
art as (select k, i, 'S' || :n || '_L' || k || '_' || i as cod from lv, generate_series(0, cnt - 1) i),
ins_art as (insert into articol (articol, um) select cod, 'BUC' from art),
ins_prod as (insert into produs (produs, um) select cod, 'BUC' from art where k < 7)
insert into structura (produs, scv, articol_component, cant, um)
select p.cod, row_number() over (partition by p.cod order by a.i), a.cod, 1, 'BUC'
  from art a join lv on lv.k = a.k - 1
  join art p on p.k = a.k - 1 and p.i = a.i % lv.cnt)",
                    p);
        }
        c->execCommand("analyze articol, produs, structura");
        return c;
    }();
    return *c;
}

bool sameWalk(benchmark::State& st);

void BM_WalkStructure_Ours(benchmark::State& st) {
    if (!sameWalk(st)) return;
    const QString root = rootOf(int(st.range(0)));
    qsizetype nodes = 0;
    for (auto _ : st) {
        const production::WalkResult r = production::walkStructure(root, production::loadStructure(conn(), root));
        if (!r.isClean()) st.SkipWithError("the bench structure is not clean");
        nodes = r.nodes.size();
    }
    st.counters["nodes"] = double(nodes);
}

void BM_WalkIntoTree_Ours(benchmark::State& st) {
    const QString root = rootOf(int(st.range(0)));
    QTreeWidget tree;
    for (auto _ : st) {
        const production::WalkResult r = production::walkStructure(root, production::loadStructure(conn(), root));
        TfrmStructuri::fillTree(&tree, r);
    }
    st.counters["items"] = double(tree.topLevelItemCount());
}

const char* kBase = R"(
with recursive t(art, depth, path, sort, loop) as (
  select cast(:p as varchar), 0, array[cast(:p as varchar)], array[0::bigint], false
  union all
  select s.articol_component, t.depth + 1, t.path || s.articol_component,
         t.sort || row_number() over (partition by t.sort order by s.scv, s.articol_component),
         s.articol_component = any(t.path)
    from t join structura s on s.produs = t.art
   where not t.loop and t.depth < 99)
select art, depth, loop from t order by sort)";

Result baseWalk(const QString& root) {
    Params p;
    p.set("p", Value(root));
    return conn().exec(kBase, p);
}

// Checked once per size, before timing: both walks give the same articles
// at the same depths in the same order.
bool sameWalk(benchmark::State& st) {
    static QHash<int, bool> verdicts;
    const int n = int(st.range(0));
    if (!verdicts.contains(n)) {
        const QString root = rootOf(n);
        const production::WalkResult o = production::walkStructure(root, production::loadStructure(conn(), root));
        const Result b = baseWalk(root);
        bool same = o.isClean() && o.nodes.size() == b.rowCount();
        for (int i = 0; same && i < b.rowCount(); ++i)
            same = o.nodes[i].article == b.value(i, 0).asString() && o.nodes[i].depth == b.value(i, 1).asInt();
        verdicts[n] = same;
    }
    if (!verdicts[n]) st.SkipWithError("the walk and its baseline differ");
    return verdicts[n];
}

void BM_WalkStructure_Base(benchmark::State& st) {
    if (!sameWalk(st)) return;
    const QString root = rootOf(int(st.range(0)));
    int rows = 0;
    for (auto _ : st) {
        const Result r = baseWalk(root);
        rows = r.rowCount();
    }
    st.counters["nodes"] = rows;
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    // on the wall clock: most of the work is the server's, which the
    // client's CPU time does not see
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}

BENCHMARK(BM_WalkStructure_Ours)->Apply(sizes);
BENCHMARK(BM_WalkIntoTree_Ours)->Apply(sizes);
BENCHMARK(BM_WalkStructure_Base)->Apply(sizes);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the structures are built before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
