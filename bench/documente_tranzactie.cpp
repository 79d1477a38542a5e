// A year of documents written and committed in one transaction, as a
// migration or a bulk import writes them: n documents of 2025 (3/10 handover
// notes of one product line, 4/10 operated consumption vouchers of 2 lines,
// each line with its take from a receipt lot, 2/10 client invoices of one
// line, 1/10 repair sheets with a line and its material and labour rows),
// into a database that holds the year before (10,000 documents of the same
// shape, 2024, analysed).
//   BM_DocumenteTranzactie_Ours/{10000,100000}  the headers, lines, takes and
//                        rows in one statement per kind and table, the notes
//                        and vouchers marked operated, and the commit: every
//                        trigger of doc, doc_poz, doc_poz_stoc and
//                        doc_poz_component and every check at commit
//   BM_DocumenteTranzactie_Base/{10000,100000}  the same rows in the same
//                        statements into copies of those four tables (their
//                        columns, defaults, checks and indexes; no trigger,
//                        no foreign key), the notes and vouchers written
//                        operated, and the commit
// Each iteration starts from a copy of the same database (made untimed, a
// new session each time: no side inherits the other's plans or dead rows).
// Before timing both sides write 1,000 documents, each in a transaction of
// its own, and must leave the same headers, lines, takes and rows. A check
// that reads the transaction's whole queue, or every document touched so
// far, for each document shows in the growth from 10,000 to 100,000
// documents (goal: at most 11x), even where the baseline's own growth is
// near 10x.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace qir;

namespace {

const char* const kSource = "qir_bench_doc_tranz_an";
const char* const kCopy = "qir_bench_doc_tranz";

// Beside the year's master data: the receipt whose lots the vouchers take from, and the
// copies of the document tables the baseline writes into (their columns,
// defaults, identity, checks and indexes: `like ... including all` copies
// neither triggers nor foreign keys).
const char* const kMasterData = R"(
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs) values ('2023-12-31', 'NIR', 'BANIR', 'BAS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select '2023-12-31', 'NIR', 'BANIR', g, 'BAM' || lpad(g::text, 3, '0'), 'BUC', 10000000, 2 + g % 7 from generate_series(1, 200) g;
select o_stoc_scad('2023-12-31', 'NIR', 'BANIR');
create table b_doc (like doc including all);
create table b_doc_poz (like doc_poz including all);
create table b_doc_poz_stoc (like doc_poz_stoc including all);
create table b_doc_poz_component (like doc_poz_component including all);
)";

// The statements of one side: the tables (`doc` or `b_doc`...), the year,
// the numbers' prefix; :n the documents. Our side marks the notes and
// vouchers operated the way the stock operation does (its own door, after
// their takes); the baseline writes them operated.
QStringList statements(bool ours, int year, const QString& prefix) {
    const QString t = ours ? QString() : QStringLiteral("b_");
    const QString y = QStringLiteral("date '%1-01-01' + (g % 365)::int").arg(year);
    const QString stoc = ours ? QStringLiteral("null") : QStringLiteral("localtimestamp");
    QStringList s;
    s << QStringLiteral("insert into %1doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int, data_stoc) "
                        "select %2, 'NP', '%3NP' || g, 'BAS', 'Lei', 1, 'BCI' || (g % 20 + 1), %4 "
                        "from generate_series(1, cast(:n as bigint) * 3 / 10) g")
             .arg(t, y, prefix, stoc)
      << QStringLiteral("insert into %1doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                        "select %2, 'NP', '%3NP' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1 + g % 5, 10 "
                        "from generate_series(1, cast(:n as bigint) * 3 / 10) g")
             .arg(t, y, prefix)
      << QStringLiteral("insert into %1doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs, com_int, data_stoc) "
                        "select %2, 'BC', '%3BC' || g, 'BAS', 'Lei', 1, 'BCI' || (g % 20 + 1), %4 "
                        "from generate_series(1, cast(:n as bigint) * 4 / 10) g")
             .arg(t, y, prefix, stoc)
      << QStringLiteral("insert into %1doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
                        "select %2, 'BC', '%3BC' || g, k, 'BAM' || lpad(((g * 2 + k) % 200 + 1)::text, 3, '0'), 'BUC', k "
                        "from generate_series(1, cast(:n as bigint) * 4 / 10) g, generate_series(1, 2) k")
             .arg(t, y, prefix);
    if (ours) s << QStringLiteral("select set_config('qir.stoc_operare', 'da', true)");
    s << QStringLiteral("insert into %1doc_poz_stoc (data_doc_e, tip_doc_e, nr_doc_e, scv_e, data_doc_i, tip_doc_i, "
                        "nr_doc_i, scv_i, cant) "
                        "select %2, 'BC', '%3BC' || g, k, '2023-12-31', 'NIR', 'BANIR', (g * 2 + k) % 200 + 1, k "
                        "from generate_series(1, cast(:n as bigint) * 4 / 10) g, generate_series(1, 2) k")
             .arg(t, y, prefix);
    if (ours)
        s << QStringLiteral("update doc set data_stoc = localtimestamp where tip_doc in ('NP', 'BC') "
                            "and data_doc between '%1-01-01' and '%1-12-31' and nr_doc like '%2%'")
                 .arg(year)
                 .arg(prefix)
          << QStringLiteral("select set_config('qir.stoc_operare', '', true)");
    s << QStringLiteral("insert into %1doc (data_doc, tip_doc, nr_doc, moneda, curs, com_int) "
                        "select %2, 'FactCI', '%3F' || g, 'Lei', 1, 'BCI' || (g % 20 + 1) "
                        "from generate_series(1, cast(:n as bigint) * 2 / 10) g")
             .arg(t, y, prefix)
      << QStringLiteral("insert into %1doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret) "
                        "select %2, 'FactCI', '%3F' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1, 40 "
                        "from generate_series(1, cast(:n as bigint) * 2 / 10) g")
             .arg(t, y, prefix)
      << QStringLiteral("insert into %1doc (data_doc, tip_doc, nr_doc, moneda, curs) "
                        "select %2, 'RepServ', '%3R' || g, 'Lei', 1 from generate_series(1, cast(:n as bigint) / 10) g")
             .arg(t, y, prefix)
      << QStringLiteral("insert into %1doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant) "
                        "select %2, 'RepServ', '%3R' || g, 1, 'BAP' || lpad((g % 50 + 1)::text, 2, '0'), 'BUC', 1 "
                        "from generate_series(1, cast(:n as bigint) / 10) g")
             .arg(t, y, prefix)
      << QStringLiteral("insert into %1doc_poz_component (data_doc, tip_doc, nr_doc, scv, scv_component, articol, "
                        "cant, um) "
                        "select %2, 'RepServ', '%3R' || g, 1, k, "
                        "case k when 1 then 'BAM' || lpad((g % 200 + 1)::text, 3, '0') else 'BAOP' end, 1, 'BUC' "
                        "from generate_series(1, cast(:n as bigint) / 10) g, generate_series(1, 2) k")
             .arg(t, y, prefix);
    return s;
}

void write(Connection& c, bool ours, int year, const QString& prefix, long long n) {
    const Params p{{"n", Value(qint64(n))}};
    for (const QString& sql : statements(ours, year, prefix)) c.exec(sql, p);
}

// The source database, made once: the master data, the year before written
// through our triggers (its headers first, then analysed, as a database of
// that size is; then its lines), vacuumed and analysed.
void makeSource() {
    static const bool made = [] {
        Connection c("bench_source");
        c.configure(bench::freshDatabase(QString::fromLatin1(kSource)));
        c.execScript(QString::fromLatin1(bench::kAnMasterData));
        c.execScript(QString::fromLatin1(kMasterData));
        const QStringList s = statements(true, 2024, QStringLiteral("TP"));
        const Params p{{"n", Value(qint64(10000))}};
        c.begin();
        for (int i = 0; i < s.size(); ++i) {
            c.exec(s[i], p);
            if (i == 0) c.execCommand("analyze doc");
        }
        c.commit();
        c.execCommand("vacuum analyze doc, doc_poz, doc_poz_stoc, doc_poz_component");
        c.execCommand("analyze");
        c.close();
        return true;
    }();
    (void)made;
}

// A new copy of the source and a new session on it.
std::unique_ptr<Connection> freshCopy() {
    makeSource();
    {
        Connection admin("bench_admin");
        admin.configure(bench::benchSettings(QStringLiteral("postgres")));
        admin.execCommand(QStringLiteral("drop database if exists ") + QLatin1String(kCopy));
        admin.execCommand(QStringLiteral("create database %1 template %2")
                              .arg(QLatin1String(kCopy), QLatin1String(kSource)));
    }
    auto c = std::make_unique<Connection>("bench");
    ConnectionSettings s = bench::benchSettings(QString::fromLatin1(kCopy));
    s.sessionSettings = {{"qir.emitent", "QIR"}};
    c->configure(s);
    c->open();
    return c;
}

// What a side wrote of 2025, in key order: headers (operated or not), lines,
// takes and repair rows.
QString written(Connection& c, bool ours) {
    const QString t = ours ? QString() : QStringLiteral("b_");
    return c
        .scalar(QStringLiteral(
                    "select concat_ws(' | ', "
                    "(select jsonb_agg(jsonb_build_array(d.data_doc, d.tip_doc, d.nr_doc, d.magazie_sursa, d.com_int, "
                    "  d.data_stoc is not null) order by d.data_doc, d.tip_doc, d.nr_doc)::text from %1doc d "
                    "  where d.data_doc between '2025-01-01' and '2025-12-31'), "
                    "(select jsonb_agg(jsonb_build_array(p.data_doc, p.tip_doc, p.nr_doc, p.scv, p.articol, p.cant, "
                    "  p.pret) order by p.data_doc, p.tip_doc, p.nr_doc, p.scv)::text from %1doc_poz p "
                    "  where p.data_doc between '2025-01-01' and '2025-12-31'), "
                    "(select jsonb_agg(jsonb_build_array(s.data_doc_e, s.nr_doc_e, s.scv_e, s.nr_doc_i, s.scv_i, "
                    "  s.cant) order by s.data_doc_e, s.nr_doc_e, s.scv_e, s.scv_i)::text from %1doc_poz_stoc s "
                    "  where s.data_doc_e between '2025-01-01' and '2025-12-31'), "
                    "(select jsonb_agg(jsonb_build_array(m.data_doc, m.nr_doc, m.scv, m.scv_component, m.articol, "
                    "  m.cant) order by m.data_doc, m.nr_doc, m.scv, m.scv_component)::text "
                    "  from %1doc_poz_component m where m.data_doc between '2025-01-01' and '2025-12-31'))")
                    .arg(t))
        .asString();
}

// Checked once, before timing: 1,000 documents of each side, each side in a
// transaction of its own, committed.
bool sameDocuments(benchmark::State& st) {
    static const bool same = [] {
        auto c = freshCopy();
        for (bool ours : {true, false}) {
            c->begin();
            write(*c, ours, 2025, QStringLiteral("TA"), 1000);
            c->commit();
        }
        const QString a = written(*c, true), b = written(*c, false);
        c->close();
        if (a != b || a.count(QStringLiteral("\"TANP")) == 0) {
            std::fprintf(stderr, "ours:     %s\nbaseline: %s\n", qPrintable(a.left(600)), qPrintable(b.left(600)));
            return false;
        }
        return true;
    }();
    if (!same) st.SkipWithError("the two sides write other documents");
    return same;
}

void run(benchmark::State& st, bool ours) {
    if (!sameDocuments(st)) return;
    const long long n = st.range(0);
    double commitMs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        auto c = freshCopy();
        st.ResumeTiming();
        c->begin();
        write(*c, ours, 2025, QStringLiteral("TA"), n);
        const auto t0 = std::chrono::steady_clock::now();
        c->commit();
        commitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        st.PauseTiming();
        c->close();
        st.ResumeTiming();
    }
    st.counters["documents"] = double(n);
    st.counters["commit_ms"] = commitMs;
}

void BM_DocumenteTranzactie_Ours(benchmark::State& st) { run(st, true); }
void BM_DocumenteTranzactie_Base(benchmark::State& st) { run(st, false); }

// One iteration a repetition (each writes a year into a fresh copy); three
// repetitions, whatever bench.sh asks, so that the 100,000-document run
// stays within minutes on two cores.
BENCHMARK(BM_DocumenteTranzactie_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(3);
BENCHMARK(BM_DocumenteTranzactie_Base)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->Repetitions(3);

} // namespace

BENCHMARK_MAIN();
