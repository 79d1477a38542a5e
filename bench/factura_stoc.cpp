// The client invoice at size: 1,000 articles with two lots each, one
// invoice of 1,000 lines, and 1,000,000 invoices over about three years.
//   BM_InvoiceDischarge_Ours/_Base  "Scad Stoc" of the invoice editor on the
//                                   1,000-line invoice (its company-list steps,
//                                   the discharge, the header re-read, the
//                                   price check) against o_stoc_scad alone;
//                                   each undone by o_stoc_scad_anul, untimed
//   BM_InvoiceSearch_Ours/_Base     the invoice search for one month (its
//                                   statement, the dataset, the grid) against
//                                   the month's invoices with their rest to
//                                   collect read through bare libpq
// Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "WindowBench.h"
#include "core/Connection.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Window.h"
#include "invoices/FacturaWindows.h"
#include "invoices/FrmClientFacturiInterne.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

using namespace qir;

namespace {

const QDate kInvoice(2026, 11, 30);
const QDate kMonthFrom(2025, 6, 1), kMonthTo(2025, 6, 30);

Session& session() {
    static Session* s = [] {
        auto* s = new Session;
        s->configureAll(bench::freshDatabase("qir_bench_fact"));
        s->editProfile().gEmitent = "QIR";
        s->editProfile().gDaNuSchimbarePL = true;
        s->conQIR.execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into magazie (magazie, den_magazie) values ('BMS', 'Bench');
insert into partener (partener) values ('BClient');
insert into articol (articol, um, proc_tva, da_nu_stocabil)
select 'BART' || lpad(g::text, 4, '0'), 'BUC', 19, true from generate_series(1, 1000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
select date '2024-12-01' + g, 'NIR', 'BNIR' || g, 'BMS', 'Lei', 1 from generate_series(1, 2) g;
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret)
select date '2024-12-01' + d, 'NIR', 'BNIR' || d, l, 'BART' || lpad(l::text, 4, '0'), 3, 10 + d
  from generate_series(1, 2) d, generate_series(1, 1000) l;
select o_stoc_scad(data_doc, tip_doc, nr_doc) from doc where tip_doc = 'NIR' and nr_doc like 'BNIR%';
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, magazie_sursa, tip_doc_fel)
values (date '2026-11-30', 'FactCI', 'FBIG', 'QIR', 'QIR', 'BClient', 'Lei', 1, 'BMS', 'Intern');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select date '2026-11-30', 'FactCI', 'FBIG', g, 'BART' || lpad(g::text, 4, '0'), 'BUC', 4, 50, 19
  from generate_series(1, 1000) g;
-- a million invoices, about 900 a day from 2023 on (typed numbers)
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel, val_mon, val_mon_marfa)
select date '2023-01-01' + (g / 900), 'FactCI', 'FS' || lpad(g::text, 7, '0'), 'QIR', 'BClient', 'Lei', 1,
       'Intern', 119, 100
  from generate_series(1, 1000000) g;
)");
        s->conQIR.execCommand("vacuum analyze");
        Form::setSessionForNewWindows(s);
        return s;
    }();
    return *s;
}

void undo(Connection& c) { c.exec("select o_stoc_scad_anul('QIR'::text, date '2026-11-30', 'FactCI', 'FBIG')"); }

void BM_InvoiceDischarge_Base(benchmark::State& st) {
    Connection& c = session().conQIR;
    for (auto _ : st) {
        c.exec("select o_stoc_scad(date '2026-11-30', 'FactCI', 'FBIG')");
        st.PauseTiming();
        undo(c);
        st.ResumeTiming();
    }
}

void BM_InvoiceDischarge_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.SyncDataDoc = kInvoice;
    w.SyncNrDoc = QStringLiteral("FBIG");
    w.Sync();
    if (w.lines().recordCount() != 1000) st.SkipWithError("not opened");
    for (auto _ : st) {
        w.runCommand(QStringLiteral("Scad Stoc"));
        st.PauseTiming();
        if (w.header().isNull(QStringLiteral("data_stoc"))) st.SkipWithError("not discharged");
        undo(session().conQIR);
        st.ResumeTiming();
    }
}

// The month's invoices with what is left to collect, as a competent engineer
// would read them without the program: one parameterised statement over the
// columns the search list shows.
const char* kMonth = R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.gr_doc, d.partener, p.cod_cci, p.cod_partener, d.eu_punct_lucru,
       d.data_anulare, d.val_mon, d.val_mon_marfa, d.val_mon_inc, d.val_mon_pl, d.val_mon_inc_previz,
       d.val_mon_pl_previz, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, d.moneda, d.conts_doc, d.conta_doc,
       d.data_scadenta, d.magazie_sursa, d.data_listare, d.partener_punct_lucru, p.gr_partener, d.data_stoc,
       d.delegat_nume, d.comisionar, d.data_export, d.data_import, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       d.nr_aprobare_scutire, d.tip_doc_fel, d.titular_contract, d.emitent, d.operator, d.nr_doc_scanat,
       d.da_nu_validat_contabil, d.data_emitere,
       round(case when d.tip_doc_fel = 'Taxare Inversa' then d.val_mon_marfa else d.val_mon end
             - d.val_mon_inc + d.val_mon_pl - d.val_mon_inc_previz + d.val_mon_pl_previz
             - d.val_mon_dimin_negru + d.val_mon_dimin_rosu, 2) as rest_de_incasat
  from doc d left join partener p on p.partener = d.partener
 where d.tip_doc = 'FactCI' and d.data_doc between $1 and $2
 order by d.data_doc, d.nr_doc)";

void BM_InvoiceSearch_Base(benchmark::State& st) {
    PGconn* pg = session().pgConn.handle();
    const char* v[2] = {"2025-06-01", "2025-06-30"};
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, kMonth, 2, nullptr, v, nullptr, nullptr, 0);
        if (PQntuples(r) < 20000) st.SkipWithError("not read");
        st.PauseTiming();
        PQclear(r);
        st.ResumeTiming();
    }
}

void BM_InvoiceSearch_Ours(benchmark::State& st) {
    session();
    auto& w = form<TfrmClientFacturiInterne_Cauta>();
    for (auto _ : st) {
        w.setRange(kMonthFrom, kMonthTo);
        w.cauta();
        if (w.ds().recordCount() < 20000) st.SkipWithError("not read");
        st.PauseTiming();
        w.ds().close();
        st.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_InvoiceDischarge_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceDischarge_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceSearch_Base)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceSearch_Ours)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return qir::bench::runWindowBenchmarks(argc, argv, [] { session(); });
}
