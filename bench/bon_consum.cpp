// The consumption voucher editor at size: a list of 10,000 vouchers, one
// voucher of 1,000 lines, 1,000 articles with two lots each.
//   BM_OpenVoucher_Ours/_Base   the editor's list from a date and the voucher
//                               with its lines and lock state, against the
//                               same three statements through bare libpq,
//                               their results kept until the next opening;
//                               the list and the lines checked equal, cell by
//                               cell, before timing
//   BM_SaveLine_Ours/_Base      one line changed and saved (read back), against
//                               the same update ... returning * through libpq,
//                               the returned row checked; both checked once
//                               to leave the row the editor then shows
//   BM_Discharge_Ours/_Base     "Operare Stoc" on the 1,000-line voucher
//                               (discharge, header re-read, listing stamp)
//                               against o_stoc_scad alone; each in a
//                               transaction rolled back, the touched
//                               tables vacuumed (untimed) before each, the
//                               same number of discharges on both sides,
//                               timed on the wall clock (the work is the
//                               server's)
// Every pair is timed on the wall clock with the same number of iterations:
// the statements run on the server while the client waits.
// Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "SameRows.h"
#include "WindowBench.h"
#include "core/Connection.h"
#include "core/Decimal.h"
#include "core/Result.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Window.h"
#include "stock/FrmBonConsum.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <vector>

using namespace qir;

namespace {

const QDate kFrom(2025, 1, 1);
const QDate kBig(2026, 11, 30);

Session& session() {
    static Session* s = [] {
        {
            Connection admin("bench_admin");
            admin.configure(bench::benchSettings("postgres"));
            admin.execCommand("drop database if exists qir_bench_bc");
            admin.execCommand("create database qir_bench_bc template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* s = new Session;
        ConnectionSettings cs = bench::benchSettings("qir_bench_bc");
        cs.sessionSettings = {{"qir.emitent", "QIR"}};
        s->configureAll(cs);
        s->editProfile().gEmitent = "QIR";
        s->editProfile().gNrZileCautare = 0;
        s->conQIR.execScript(R"(
-- the receipts are dated 2024: no period is closed in the bench company
update aplicatie set data_blocare = null, data_co = null;
insert into magazie (magazie, den_magazie) values ('BMS', 'Bench');
insert into articol (articol, um) select 'BART' || lpad(g::text, 4, '0'), 'BUC' from generate_series(1, 1000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa)
select date '2024-12-01' + g, 'NIR', 'BNIR' || g, 'BMS' from generate_series(1, 2) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2024-12-01' + d, 'NIR', 'BNIR' || d, l, 'BART' || lpad(l::text, 4, '0'), 3, 10 + d
  from generate_series(1, 2) d, generate_series(1, 1000) l;
-- the receipts operated in stock as the program does (lines of an operated
-- document are refused)
select o_stoc_scad(data_doc, tip_doc, nr_doc) from doc where tip_doc = 'NIR' and nr_doc like 'BNIR%';
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
select date '2025-01-01' + (g % 540), 'BC', 'BB' || lpad(g::text, 6, '0'), 'BMS', 'Lei', 1
  from generate_series(1, 10000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
values (date '2026-11-30', 'BC', 'BBIG', 'BMS', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret)
select date '2026-11-30', 'BC', 'BBIG', g, 'BART' || lpad(g::text, 4, '0'), 'BUC', 4, 0
  from generate_series(1, 1000) g;
)");
        // hint bits and statistics set before any side is timed
        s->conQIR.execCommand("vacuum analyze");
        Form::setSessionForNewWindows(s);
        return s;
    }();
    return *s;
}

const char* kList = "select * from doc where data_doc >= $1 and tip_doc='BC'  order by data_doc, tip_doc, nr_doc";
const char* kLines = "select * from doc_poz\n where data_doc = $1 and tip_doc = $2 and nr_doc = $3\n order by scv";
const char* kLock = "select ce, cine, cand, ce_cine from view_actiuni_doc_blocare "
                    "where data_doc = $1 and tip_doc = $2 and nr_doc = $3";

// One statement through bare libpq: its rows kept as libpq holds them (the
// result is the program's copy of the rows, freed when they are dropped).
PGresult* exec(PGconn* pg, const char* sql, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    PGresult* r = PQexecParams(pg, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    return r;
}

TfrmBonConsum& editor();

// Checked once, before timing: the editor's list and lines are the rows the
// bare statements read.
bool sameOpening(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        TfrmBonConsum& w = editor();
        w.openFrom(kFrom);
        w.openDocument({kBig, "BC", "BBIG"});
        PGconn* pg = session().conQIR.handle();
        PGresult* list = exec(pg, kList, {"2025-01-01"});
        PGresult* lines = exec(pg, kLines, {"2026-11-30", "BC", "BBIG"});
        verdict = w.lines().recordCount() == 1000 && bench::sameRows(w.lines(), lines) &&
                  bench::sameRows(w.header(), list);
        PQclear(list);
        PQclear(lines);
        w.header().close();
        w.lines().close();
        w.lockStateDs().close();
    }
    if (!verdict) st.SkipWithError("the editor and the bare statements read other rows");
    return verdict;
}

void BM_OpenVoucher_Base(benchmark::State& st) {
    if (!sameOpening(st)) return;
    PGconn* pg = session().conQIR.handle();
    for (auto _ : st) {
        PGresult* list = exec(pg, kList, {"2025-01-01"});
        PGresult* lines = exec(pg, kLines, {"2026-11-30", "BC", "BBIG"});
        PGresult* lock = exec(pg, kLock, {"2026-11-30", "BC", "BBIG"});
        if (PQntuples(list) < 10000 || PQntuples(lines) != 1000) st.SkipWithError("not read");
        st.PauseTiming();
        PQclear(list); // as the editor's datasets, closed between two openings
        PQclear(lines);
        PQclear(lock);
        st.ResumeTiming();
    }
}

TfrmBonConsum& editor() {
    session();
    return form<TfrmBonConsum>();
}

void BM_OpenVoucher_Ours(benchmark::State& st) {
    if (!sameOpening(st)) return;
    TfrmBonConsum& w = editor();
    for (auto _ : st) {
        w.openFrom(kFrom);
        if (!w.openDocument({kBig, "BC", "BBIG"}) || w.lines().recordCount() != 1000 ||
            w.header().recordCount() < 10000)
            st.SkipWithError("not opened");
        st.PauseTiming();
        w.header().close(); // the next opening reads everything again
        w.lines().close();
        w.lockStateDs().close();
        st.ResumeTiming();
    }
}

const char* kUpdate = "update doc_poz set cant = $1 where data_doc = $2 and tip_doc = $3 and nr_doc = $4 "
                      "and scv = $5 returning *";

// The saved line as the database holds it.
PGresult* savedLine(PGconn* pg) {
    return exec(pg, "select * from doc_poz where data_doc = '2026-11-30' and tip_doc = 'BC' and nr_doc = 'BBIG' "
                    "and scv = 500",
                {});
}

// Checked once, before timing: the editor's row after its save and the row
// the bare update returns are each the row the database then holds.
bool sameSave(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        TfrmBonConsum& w = editor();
        w.openFrom(kFrom);
        w.openDocument({kBig, "BC", "BBIG"});
        Dataset& lines = w.lines();
        lines.locate("scv", 500);
        lines.edit();
        lines.setValue("cant", Decimal::parse("5"));
        w.saveLine();
        PGconn* pg = session().conQIR.handle();
        PGresult* db = savedLine(pg);
        const QStringList names = lines.fieldNames();
        const bool ours = bench::sameRows(
            1, [&](const QString& n) { return lines.fieldIndex(n); },
            [&](int, int c) { return lines.value(names.at(c)); }, db);
        PQclear(db);
        PGresult* returned = exec(pg, kUpdate, {"4", "2026-11-30", "BC", "BBIG", "500"});
        db = savedLine(pg);
        Result back(returned); // owns the returned row
        const bool base = back.value(0, QStringLiteral("cant")).asDecimal() == Decimal::parse("4") &&
                          bench::sameRows(back, db);
        PQclear(db);
        verdict = ours && base;
    }
    if (!verdict) st.SkipWithError("a saved line is not the row the database holds");
    return verdict;
}

void BM_SaveLine_Base(benchmark::State& st) {
    if (!sameSave(st)) return;
    PGconn* pg = session().conQIR.handle();
    int i = 0;
    for (auto _ : st) {
        PGresult* row = exec(pg, kUpdate, {(++i % 2) ? "5" : "4", "2026-11-30", "BC", "BBIG", "500"});
        if (PQntuples(row) != 1) st.SkipWithError("not saved");
        PQclear(row);
    }
}

void BM_SaveLine_Ours(benchmark::State& st) {
    if (!sameSave(st)) return;
    TfrmBonConsum& w = editor();
    w.openFrom(kFrom);
    w.openDocument({kBig, "BC", "BBIG"});
    w.lines().locate("scv", 500);
    int i = 0;
    for (auto _ : st) {
        w.lines().edit();
        w.lines().setValue("cant", Decimal::parse((++i % 2) ? "5" : "4"));
        w.saveLine();
    }
}

// The takes a discharge of the big voucher made (read before it is rolled back).
QString takes(Connection& c) {
    return c
        .scalar("select string_agg(scv_e || ':' || nr_doc_i || ':' || cant, ',' order by scv_e, nr_doc_i) "
                "from doc_poz_stoc where data_doc_e = '2026-11-30' and tip_doc_e = 'BC' and nr_doc_e = 'BBIG'")
        .asString();
}

// Checked once, before timing: the editor's discharge and the bare function
// take the same lots in the same quantities.
bool sameDischarge(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        TfrmBonConsum& w = editor();
        Connection& c = session().conQIR;
        c.begin();
        c.exec("select o_stoc_scad('2026-11-30', 'BC', 'BBIG')");
        const QString base = takes(c);
        c.rollback();
        w.openFrom(kBig);
        w.openDocument({kBig, "BC", "BBIG"});
        c.begin();
        w.dischargeDirect();
        const QString ours = takes(c);
        c.rollback();
        verdict = !base.isEmpty() && base == ours;
    }
    if (!verdict) st.SkipWithError("the discharge and its baseline take other lots");
    return verdict;
}

void BM_Discharge_Base(benchmark::State& st) {
    if (!sameDischarge(st)) return;
    Connection& c = session().conQIR;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c);
        c.begin();
        st.ResumeTiming();
        c.exec("select o_stoc_scad('2026-11-30', 'BC', 'BBIG')");
        st.PauseTiming();
        if (c.scalar("select data_stoc from doc where tip_doc = 'BC' and nr_doc = 'BBIG'").isNull())
            st.SkipWithError("not discharged");
        c.rollback();
        st.ResumeTiming();
    }
}

void BM_Discharge_Ours(benchmark::State& st) {
    if (!sameDischarge(st)) return;
    TfrmBonConsum& w = editor();
    Connection& c = session().conQIR;
    for (auto _ : st) {
        st.PauseTiming();
        w.openFrom(kBig); // the voucher's day: the list re-read after the discharge is the voucher's
        w.openDocument({kBig, "BC", "BBIG"});
        bench::vacuumTouched(c);
        c.begin();
        st.ResumeTiming();
        w.dischargeDirect();
        st.PauseTiming();
        if (w.header().isNull("data_stoc")) st.SkipWithError("not discharged");
        c.rollback();
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenVoucher_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenVoucher_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_SaveLine_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_SaveLine_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
// equal discharges on both sides, on the wall clock (the client waits on the server)
BENCHMARK(BM_Discharge_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Discharge_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    return qir::bench::runWindowBenchmarks(argc, argv, [] { session(); });
}
