// Opening a client invoice of 1,000 lines in its editors.
//   BM_OpenInvoice_Ours     TfrmClientFacturiInterne_pg: Sync on the invoice
//                           (header with its totals, lines with the article
//                           codes, lock state, the totals check's scratch row,
//                           role columns, template lists)
//   BM_OpenOlderInvoice_Ours TfrmClientFacturiInterne: the same invoice opened
//                           by its key (header, lines, lock state, the totals
//                           check over the lines)
//   BM_OpenInvoice_Base, BM_OpenOlderInvoice_Base
//                           the editor's header, lines and lock statements
//                           through bare libpq on the editor's connection
//                           (the older editor's lines without the article
//                           codes, as it reads them), their results kept
//                           until the next opening
// Each editor and its baseline read the same header and lines (checked once,
// cell by cell, before timing); the statements run on the server, so each
// pair is timed on the wall clock with the same number of openings. The
// goal: an opening under 300 ms. Run through scripts/bench.sh (it starts
// a database).
#include "BenchDb.h"
#include "SameRows.h"
#include "WindowBench.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Window.h"
#include "invoices/FrmClientFacturiInterne.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <map>
#include <vector>

using namespace qir;

namespace {

const QDate kData(2026, 11, 30);

Session& session() {
    static Session* s = [] {
        {
            Connection admin("bench_admin");
            admin.configure(bench::benchSettings("postgres"));
            admin.execCommand("drop database if exists qir_bench_fd");
            admin.execCommand("create database qir_bench_fd template " +
                              qEnvironmentVariable("QIR_BENCH_DB", "qir_template"));
        }
        auto* s = new Session;
        ConnectionSettings cs = bench::benchSettings("qir_bench_fd");
        cs.sessionSettings = {{"qir.emitent", "QIR"}};
        s->configureAll(cs);
        s->editProfile().gEmitent = "QIR";
        s->editProfile().gDaNuSchimbarePL = true;
        s->conQIR.execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into articol (articol, um, proc_tva, pret_vanz_lei, cod_art)
select 'FDART' || lpad(g::text, 4, '0'), 'BUC', case when g % 3 = 0 then 9 else 19 end, 10 + g % 97, 'C' || g
  from generate_series(1, 1000) g;
insert into partener (partener) values ('FDPART');
-- other invoices of the month around the one opened
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
select date '2026-11-01' + (g % 29), 'FactCI', 'FD' || lpad(g::text, 6, '0'), 'QIR', 'FDPART', 'Lei', 1, 'Intern'
  from generate_series(1, 2000) g;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel)
values (date '2026-11-30', 'FactCI', 'FDBIG', 'QIR', 'FDPART', 'Lei', 1, 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva, da_nu_avans, da_nu_nevoi_firma)
select date '2026-11-30', 'FactCI', 'FDBIG', g, 'FDART' || lpad(g::text, 4, '0'), 'BUC', 1 + g % 5, 10 + g % 97,
       case when g % 3 = 0 then 9 else 19 end, false, false
  from generate_series(1, 1000) g;
)");
        s->conQIR.execCommand("vacuum analyze");
        Form::setSessionForNewWindows(s);
        return s;
    }();
    return *s;
}

const char* kHeader =
    "select doc.*, partener.politica_pret as politica_pret_1 from doc left join partener "
    "on doc.partener = partener.partener where doc.data_doc = $1 and doc.tip_doc = $2 and doc.nr_doc = $3";
const char* kLines = "select doc_poz.*, articol.cod_art, articol.cod_ean from doc_poz left join articol "
                     "on doc_poz.articol = articol.articol where doc_poz.data_doc = $1 and doc_poz.tip_doc = $2 "
                     "and doc_poz.nr_doc = $3 order by doc_poz.scv";
// the older editor reads the lines alone (no article codes)
const char* kOlderLines = "select * from doc_poz where data_doc = $1 and tip_doc = $2 and nr_doc = $3 order by scv";
const char* kLock = "select ce, cine, cand, ce_cine from view_actiuni_doc_blocare "
                    "where data_doc = $1 and tip_doc = $2 and nr_doc = $3";

PGresult* exec(PGconn* pg, const char* sql, std::initializer_list<const char*> values) {
    std::vector<const char*> v(values);
    PGresult* r = PQexecParams(pg, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
    return r;
}

void openBase(benchmark::State& st, PGconn* pg, const char* lines) {
    for (auto _ : st) {
        PGresult* h = exec(pg, kHeader, {"2026-11-30", "FactCI", "FDBIG"});
        PGresult* l = exec(pg, lines, {"2026-11-30", "FactCI", "FDBIG"});
        PGresult* k = exec(pg, kLock, {"2026-11-30", "FactCI", "FDBIG"});
        if (PQntuples(h) != 1 || PQntuples(l) != 1000) st.SkipWithError("not read");
        st.PauseTiming();
        PQclear(h);
        PQclear(l);
        PQclear(k);
        st.ResumeTiming();
    }
}

// The header's current row against the baseline's one row, column by column.
bool sameHeaderRow(const Dataset& ds, const PGresult* h) {
    if (PQntuples(h) != 1) return false;
    for (int c = 0; c < PQnfields(h); ++c) {
        const QString name = QString::fromUtf8(PQfname(h, c));
        if (!ds.hasField(name)) {
            std::fprintf(stderr, "the header has no column %s\n", qPrintable(name));
            return false;
        }
        const Value b = PQgetisnull(h, 0, c)
                            ? Value()
                            : valueFromPgText(PQgetvalue(h, 0, c), PQgetlength(h, 0, c), fieldTypeFromOid(PQftype(h, c)));
        if (ds.value(name) != b) {
            std::fprintf(stderr, "header column %s: ours %s, baseline %s\n", qPrintable(name),
                         qPrintable(ds.value(name).asString()), qPrintable(b.asString()));
            return false;
        }
    }
    return true;
}

// Checked once per editor, before timing: its header and lines are the rows
// the baseline's statements read.
bool sameOpening(benchmark::State& st, TDocEditorWindow& w, PGconn* pg, const char* lines) {
    static std::map<TDocEditorWindow*, bool> verdicts;
    auto it = verdicts.find(&w);
    if (it == verdicts.end()) {
        PGresult* h = exec(pg, kHeader, {"2026-11-30", "FactCI", "FDBIG"});
        PGresult* l = exec(pg, lines, {"2026-11-30", "FactCI", "FDBIG"});
        const bool same = w.header().recordCount() > 0 && w.header().asString("nr_doc") == QLatin1String("FDBIG") &&
                          bench::sameRows(w.lines(), l) && sameHeaderRow(w.header(), h);
        PQclear(h);
        PQclear(l);
        it = verdicts.emplace(&w, same).first;
    }
    if (!it->second) st.SkipWithError("the editor and its baseline read other rows");
    return it->second;
}

// The editor closed between two openings (its datasets read everything again).
void closeAll(TDocEditorWindow& w) {
    w.header().close();
    w.lines().close();
    w.lockStateDs().close();
}

void BM_OpenInvoice_Base(benchmark::State& st) { openBase(st, session().pgConn.handle(), kLines); }
void BM_OpenOlderInvoice_Base(benchmark::State& st) { openBase(st, session().conQIR.handle(), kOlderLines); }

void BM_OpenInvoice_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.openOnKey({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
    if (!sameOpening(st, w, session().pgConn.handle(), kLines)) return;
    closeAll(w);
    for (auto _ : st) {
        w.openOnKey({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
        if (w.header().asString("nr_doc") != QLatin1String("FDBIG") || w.lines().recordCount() != 1000)
            st.SkipWithError("not opened");
        st.PauseTiming();
        closeAll(w);
        st.ResumeTiming();
    }
}

void BM_OpenOlderInvoice_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne>();
    w.openDocument({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")});
    if (!sameOpening(st, w, session().conQIR.handle(), kOlderLines)) return;
    closeAll(w);
    for (auto _ : st) {
        if (!w.openDocument({kData, QStringLiteral("FactCI"), QStringLiteral("FDBIG")}) ||
            w.lines().recordCount() != 1000)
            st.SkipWithError("not opened");
        st.PauseTiming();
        closeAll(w);
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_OpenInvoice_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenInvoice_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenOlderInvoice_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_OpenOlderInvoice_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv) {
    return qir::bench::runWindowBenchmarks(argc, argv, [] { session(); });
}
