// What the database's document rules cost.
//
// 1. 10,000 documents with 10 lines each inserted through the triggers (the
//    database numbers the documents and the lines and keeps the header totals)
//    against the same rows inserted into the same tables with the triggers off
//    (numbers, line numbers and totals computed by the client beforehand).
//    Two shapes: one header and one 10-line statement per document (how the
//    editors and generation functions write), and two bulk statements. The
//    per-statement shape is also measured paired: the 10,000 documents of
//    each side in ten alternating blocks of 1,000, so that both sides meet
//    the same load of a shared machine; the ratio is a counter.
// 2. Numbering throughput: 8 sessions inserting documents of one series with
//    empty numbers against the same 8 sessions inserting the same rows with
//    numbers given and the triggers off.
//
// Run through scripts/bench.sh (it starts a throwaway database cluster). The
// benchmark works in its own database, cloned from the template.
#include "BenchDb.h"
#include "core/Connection.h"
#include <benchmark/benchmark.h>
#include <QDate>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace qir;

namespace {

constexpr int kDocs = 10000, kLines = 10;
const char* kBenchDb = "bench_documents";

ConnectionSettings settings(const QString& db) {
    ConnectionSettings s = bench::benchSettings(db);
    s.sessionSettings = {{"qir.emitent", "QIR"}};
    return s;
}

std::unique_ptr<Connection> newConnection() {
    static const bool created = [] {
        Connection admin("bench-admin");
        ConnectionSettings s = settings("postgres");
        s.sessionSettings << qMakePair(QStringLiteral("client_min_messages"), QStringLiteral("warning"));
        admin.configure(s);
        admin.execScript(QStringLiteral("drop database if exists %1 with (force)").arg(quoteIdent(kBenchDb)));
        admin.execScript(
            QStringLiteral("create database %1 template %2")
                .arg(quoteIdent(kBenchDb), quoteIdent(qEnvironmentVariable("QIR_BENCH_DB", "qir_template"))));
        return true;
    }();
    (void)created;
    auto c = std::make_unique<Connection>("bench");
    c->configure(settings(kBenchDb));
    return c;
}

// The benchmark's database starts with 20,000 other documents of 5 lines each
// (analyzed), so the planner sees tables of a working company, not empty ones;
// the lines' articles are master rows like any document's.
Connection& conn() {
    static std::unique_ptr<Connection> c = [] {
        auto c = newConnection();
        c->execCommand("insert into articol (articol, um) select 'Articol ' || i, 'BUC' from generate_series(0, 10) i "
                       "on conflict do nothing");
        c->execCommand(
            "insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
            "select date '2030-01-01' + g % 365, 'NP', '', 'QIR', 'Lei', 1 from generate_series(1, 20000) g");
        c->execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) "
                       "select data_doc, tip_doc, nr_doc, i, 'Articol ' || i, 'BUC', i, 1.5, 21 "
                       "from doc, generate_series(1, 5) i where tip_doc = 'NP'");
        c->execScript("vacuum analyze doc");
        c->execScript("vacuum analyze doc_poz");
        return c;
    }();
    return *c;
}

void setTriggers(Connection& c, bool on) {
    const char* verb = on ? "enable" : "disable";
    c.execScript(QStringLiteral("alter table doc %1 trigger user; alter table doc_poz %1 trigger user").arg(verb));
}

void clear(Connection& c) {
    c.execScript("delete from doc_poz where tip_doc = 'BT'; delete from doc where tip_doc in ('BT', 'ComLiv')");
    bench::vacuumTouched(c, "doc, doc_poz");
}

// Line i of document d: quantity and price with no rounding half.
QString qty(int d, int i) { return QString::number(1 + (d + i) % 9); }
QString price(int d, int i) {
    return QStringLiteral("%1.%2").arg(10 + (d * 7 + i) % 90).arg((d + i * 13) % 100, 2, 10, QChar('0'));
}

// Client-side totals for the triggers-off runs (what the client must compute without the database).
struct Totals {
    QString marfa, tva, total;
};
Totals totals(int d) {
    long long marfa = 0; // in 1/10000
    long long tva = 0;
    for (int i = 0; i < kLines; ++i) {
        const long long cents = qty(d, i).toLongLong() * QString(price(d, i)).remove('.').toLongLong(); // 1/100
        marfa += cents * 100;
        tva += cents * 21; // cents * 0.21 * 100, exact in 1/10000
    }
    auto txt = [](long long v) { return QStringLiteral("%1.%2").arg(v / 10000).arg(v % 10000, 4, 10, QChar('0')); };
    return {txt(marfa), txt(tva), txt(marfa + tva)};
}

QString lineValues(int d, const QString& nr, bool withScv) {
    QStringList rows;
    for (int i = 0; i < kLines; ++i)
        rows << QStringLiteral("('2031-02-01', 'BT', '%1', %2, 'Articol %3', 'BUC', %4, %5, 21)")
                    .arg(nr, withScv ? QString::number(i + 1) : QStringLiteral("null"))
                    .arg(i)
                    .arg(qty(d, i), price(d, i));
    return rows.join(',');
}

// Document d of the per-statement shape, with the triggers (number and totals
// from the database) or without them (number `plainNr`, totals from the client).
void insertDocument(Connection& c, int d, bool triggers, const QString& plainNr) {
    QString nr;
    if (triggers) {
        nr = c.exec("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) "
                    "values ('2031-02-01', 'BT', '', 'QIR', 'MP', 'Lei', 1) returning nr_doc")
                 .value(0, 0)
                 .asString();
    } else {
        nr = plainNr;
        const Totals t = totals(d);
        c.execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs, "
                      "val_mon, val_mon_marfa, val_mon_tva, ultima_modif_emitent, ultima_modif_data) "
                      "values ('2031-02-01', 'BT', :nr, 'QIR', 'MP', 'Lei', 1, :v::numeric, :m::numeric, :t::numeric, "
                      "'QIR', localtimestamp(0))",
                      {{"nr", Value(nr)}, {"v", Value(t.total)}, {"m", Value(t.marfa)}, {"t", Value(t.tva)}});
    }
    c.execCommand("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva) values " +
                  lineValues(d, nr, !triggers));
}

// One header statement and one 10-line statement per document.
void BM_DocumentsPerStatement(benchmark::State& st) {
    const bool triggers = st.range(0) != 0;
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        clear(c);
        setTriggers(c, triggers);
        st.ResumeTiming();
        for (int d = 0; d < kDocs; ++d) insertDocument(c, d, triggers, QString::number(d + 1));
    }
    setTriggers(c, true);
    st.SetItemsProcessed(st.iterations() * kDocs);
    st.counters["lines"] = kDocs * kLines;
}

// The per-statement shape, both sides in alternating blocks of 1,000
// documents (the plain side's numbers, "P1" ..., are of another series).
void BM_DocumentsPerStatementPaired(benchmark::State& st) {
    Connection& c = conn();
    constexpr int kBlock = 1000;
    double withTriggers = 0, plain = 0;
    for (auto _ : st) {
        clear(c);
        for (int from = 0; from < kDocs; from += kBlock)
            for (const bool triggers : {true, false}) {
                setTriggers(c, triggers);
                const auto t0 = std::chrono::steady_clock::now();
                for (int d = from; d < from + kBlock; ++d)
                    insertDocument(c, d, triggers, QStringLiteral("P%1").arg(d + 1));
                const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                (triggers ? withTriggers : plain) += s;
            }
        setTriggers(c, true);
        st.SetIterationTime(withTriggers + plain);
    }
    st.counters["triggers_s"] = withTriggers / st.iterations();
    st.counters["plain_s"] = plain / st.iterations();
    st.counters["ratio"] = withTriggers / plain;
}

// Two statements: all headers, then all lines (one transaction).
void BM_DocumentsBulk(benchmark::State& st) {
    const bool triggers = st.range(0) != 0;
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        clear(c);
        setTriggers(c, triggers);
        st.ResumeTiming();
        Transaction tx(c);
        if (triggers) {
            c.execCommand(
                QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs) "
                               "select '2031-02-01', 'BT', '', 'QIR', 'MP', 'Lei', 1 from generate_series(1, %1)")
                    .arg(kDocs));
            c.execCommand(
                QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva) "
                               "select '2031-02-01', 'BT', d::text, 'Articol ' || i, 'BUC', 1 + (d + i) % 9, "
                               "  (10 + (d * 7 + i) % 90) + ((d + i * 13) % 100) / 100.0, 21 "
                               "from generate_series(1, %1) d, generate_series(0, %2) i order by d, i")
                    .arg(kDocs)
                    .arg(kLines - 1));
        } else {
            c.execCommand(
                QStringLiteral(
                    "insert into doc (data_doc, tip_doc, nr_doc, emitent, magazie_sursa, moneda, curs, val_mon, "
                    "val_mon_marfa, "
                    "  val_mon_tva, ultima_modif_emitent, ultima_modif_data) "
                    "select '2031-02-01', 'BT', d::text, 'QIR', 'MP', 'Lei', 1, s.m + s.t, s.m, s.t, 'QIR', "
                    "localtimestamp(0) "
                    "from generate_series(1, %1) d, lateral (select sum(q * p) m, sum(round(q * p * 0.21, 4)) t from "
                    "  (select 1 + (d + i) % 9 q, (10 + (d * 7 + i) % 90) + ((d + i * 13) % 100) / 100.0 p "
                    "   from generate_series(0, %2) i) x) s")
                    .arg(kDocs)
                    .arg(kLines - 1));
            c.execCommand(
                QStringLiteral("insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, "
                               "proc_tva, ultima_modif_emitent, "
                               "  ultima_modif_data) "
                               "select '2031-02-01', 'BT', d::text, i + 1, 'Articol ' || i, 'BUC', 1 + (d + i) % 9, "
                               "  (10 + (d * 7 + i) % 90) + ((d + i * 13) % 100) / 100.0, 21, 'QIR', localtimestamp(0) "
                               "from generate_series(1, %1) d, generate_series(0, %2) i")
                    .arg(kDocs)
                    .arg(kLines - 1));
        }
        tx.commit();
    }
    setTriggers(c, true);
    st.SetItemsProcessed(st.iterations() * kDocs);
}

// 8 sessions, each inserting kEach documents of one series, each its own transaction.
void BM_Numbering8Sessions(benchmark::State& st) {
    const bool numbered = st.range(0) != 0;
    constexpr int kSessions = 8, kEach = 500;
    static std::vector<std::unique_ptr<Connection>> conns;
    if (conns.empty())
        for (int i = 0; i < kSessions; ++i) conns.push_back(newConnection());
    Connection& c = conn();
    for (auto _ : st) {
        st.PauseTiming();
        clear(c);
        setTriggers(c, numbered);
        st.ResumeTiming();
        std::atomic<int> errors{0};
        std::vector<std::thread> threads;
        for (int s = 0; s < kSessions; ++s)
            threads.emplace_back([&, s] {
                try {
                    for (int k = 0; k < kEach; ++k) {
                        // the baseline's numbers: session s takes s+1, s+1+8, ... (distinct, known in advance)
                        const QString nr = numbered ? QString() : QString::number(s + 1 + k * kSessions);
                        conns[s]->execCommand("insert into doc (data_doc, tip_doc, nr_doc, emitent, moneda, curs) "
                                              "values ('2031-03-01', 'ComLiv', coalesce(:nr, ''), 'QIR', 'Lei', 1)",
                                              {{"nr", nr.isNull() ? Value() : Value(nr)}});
                    }
                } catch (const std::exception&) {
                    ++errors;
                }
            });
        for (auto& t : threads) t.join();
        if (errors.load() != 0) st.SkipWithError("an insert failed");
    }
    setTriggers(c, true);
    st.SetItemsProcessed(st.iterations() * kSessions * kEach);
}

} // namespace

BENCHMARK(BM_DocumentsPerStatement)
    ->ArgName("triggers")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_DocumentsPerStatementPaired)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_DocumentsBulk)
    ->ArgName("triggers")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_Numbering8Sessions)
    ->ArgName("numbered")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

BENCHMARK_MAIN();
