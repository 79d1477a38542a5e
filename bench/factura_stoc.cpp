// The client invoice at size: 1,000 articles with two lots each, one
// invoice of 1,000 lines, and 1,000,000 invoices over about three years.
//   BM_InvoiceDischarge_Ours/_Base  "Scad Stoc" of the invoice editor on the
//                                   1,000-line invoice (its company-list steps,
//                                   the discharge, the header re-read, the
//                                   price check) against o_stoc_scad alone;
//                                   each undone by o_stoc_scad_anul and the
//                                   touched tables vacuumed, untimed; the
//                                   same number of discharges on both sides,
//                                   on the wall clock
//   BM_InvoiceSearch_Ours/_Base     the invoice search for one month (its
//                                   statement, the dataset, the grid) against
//                                   the month's invoices (two lines each,
//                                   rests with ties of half a cent) with
//                                   their rest to collect read through bare
//                                   libpq; both answers compared first
// The set-up loads the million invoice headers with the document triggers
// disabled (the same rows they would leave: numbers typed, nil totals, the
// stamp, the series of each year; only the searched month gets lines, which
// go through the triggers and keep their totals) and analyses the table
// before the lines are written. Written through the triggers in the one
// transaction of the set-up script, the month's 54,000 lines planned their
// reads of a table the statistics still saw empty, and the set-up outlasted
// half an hour; it now takes a minute or two. What is measured is unchanged.
// Run through scripts/bench.sh (it starts a database).
#include "BenchDb.h"
#include "WindowBench.h"
#include "core/Connection.h"
#include "core/Decimal.h"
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
-- a million invoices, about 900 a day from 2023 on (typed numbers), loaded
-- past the header triggers and given what they would have written: the
-- modification stamp, nil totals (no lines), the series' rows of each year
alter table doc disable trigger user;
insert into doc (data_doc, tip_doc, nr_doc, emitent, partener, moneda, curs, tip_doc_fel,
                 ultima_modif_emitent, ultima_modif_data)
select date '2023-01-01' + (g / 900), 'FactCI', 'FS' || lpad(g::text, 7, '0'), 'QIR', 'BClient', 'Lei', 1,
       'Intern', qir_emitent(), localtimestamp(0)
  from generate_series(1, 1000000) g;
alter table doc enable trigger user;
select o_doc_serie_blocheaza('FactCI', y, 'FS') from generate_series(2023, 2026) y;
-- the statistics of the loaded table before the lines' triggers plan their
-- reads of it (the whole set-up is one transaction: autovacuum cannot)
analyze doc;
-- the searched month's invoices get lines (their totals kept from them):
-- prices of half a cent, so that rounding decides the rests
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, um, cant, pret, proc_tva)
select d.data_doc, 'FactCI', d.nr_doc, l, 'BART' || lpad((l * 7 % 1000 + 1)::text, 4, '0'), 'BUC',
       1 + (d.doc_id + l) % 3, 10.005 + (d.doc_id % 11) * 0.01, case when l = 2 then 9 else 19 end
  from doc d cross join generate_series(1, 2) l
 where d.tip_doc = 'FactCI' and d.nr_doc like 'FS%' and d.data_doc between date '2025-06-01' and date '2025-06-30';
-- planned collections of half a cent on some: ties of half a cent in the
-- rest (set past the kept totals' triggers, which keep cents)
alter table doc disable trigger user;
update doc set val_mon_inc_previz = (doc_id % 4) * 0.005
 where tip_doc = 'FactCI' and nr_doc like 'FS%' and data_doc between date '2025-06-01' and date '2025-06-30';
alter table doc enable trigger user;
)");
        s->conQIR.execCommand("vacuum analyze");
        Form::setSessionForNewWindows(s);
        return s;
    }();
    return *s;
}

void undo(Connection& c) { c.exec("select o_stoc_scad_anul('QIR'::text, date '2026-11-30', 'FactCI', 'FBIG')"); }

// The takes the discharge of the big invoice made.
QString takes(Connection& c) {
    return c
        .scalar("select string_agg(scv_e || ':' || nr_doc_i || ':' || cant, ',' order by scv_e, nr_doc_i) "
                "from doc_poz_stoc where data_doc_e = '2026-11-30' and tip_doc_e = 'FactCI' and nr_doc_e = 'FBIG'")
        .asString();
}

TfrmClientFacturiInterne_pg& invoiceEditor() {
    session();
    auto& w = form<TfrmClientFacturiInterne_pg>();
    w.openOnKey({kInvoice, QStringLiteral("FactCI"), QStringLiteral("FBIG")});
    return w;
}

// Checked once, before timing: the editor's "Scad Stoc" and the bare
// function take the same lots in the same quantities.
bool sameDischarge(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        Connection& c = session().conQIR;
        c.exec("select o_stoc_scad(date '2026-11-30', 'FactCI', 'FBIG')");
        const QString base = takes(c);
        undo(c);
        auto& w = invoiceEditor();
        w.runCommand(QStringLiteral("Scad Stoc"));
        const QString ours = takes(c);
        undo(c);
        verdict = !base.isEmpty() && base == ours;
    }
    if (!verdict) st.SkipWithError("the discharge and its baseline take other lots");
    return verdict;
}

void BM_InvoiceDischarge_Base(benchmark::State& st) {
    if (!sameDischarge(st)) return;
    Connection& c = session().conQIR;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(c);
        st.ResumeTiming();
        c.exec("select o_stoc_scad(date '2026-11-30', 'FactCI', 'FBIG')");
        st.PauseTiming();
        if (c.scalar("select data_stoc from doc where tip_doc = 'FactCI' and nr_doc = 'FBIG'").isNull())
            st.SkipWithError("not discharged");
        undo(c);
        st.ResumeTiming();
    }
}

void BM_InvoiceDischarge_Ours(benchmark::State& st) {
    if (!sameDischarge(st)) return;
    auto& w = invoiceEditor();
    if (w.lines().recordCount() != 1000) st.SkipWithError("not opened");
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(session().conQIR);
        st.ResumeTiming();
        w.runCommand(QStringLiteral("Scad Stoc"));
        st.PauseTiming();
        if (w.header().isNull(QStringLiteral("data_stoc"))) st.SkipWithError("not discharged");
        undo(session().conQIR);
        st.ResumeTiming();
    }
}

// The month's invoices with what is left to collect, as a competent engineer
// would read them without the program: one parameterised statement over the
// columns the search list shows, the rest computed once per row and rounded
// to the cent half to even (as the invoices' values are).
const char* kMonth = R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.gr_doc, d.partener, p.cod_cci, p.cod_partener, d.eu_punct_lucru,
       d.data_anulare, d.val_mon, d.val_mon_marfa, d.val_mon_inc, d.val_mon_pl, d.val_mon_inc_previz,
       d.val_mon_pl_previz, d.val_mon_dimin_negru, d.val_mon_dimin_rosu, d.moneda, d.conts_doc, d.conta_doc,
       d.data_scadenta, d.magazie_sursa, d.data_listare, d.partener_punct_lucru, p.gr_partener, d.data_stoc,
       d.delegat_nume, d.comisionar, d.data_export, d.data_import, d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza,
       d.nr_aprobare_scutire, d.tip_doc_fel, d.titular_contract, d.emitent, d.operator, d.nr_doc_scanat,
       d.da_nu_validat_contabil, d.data_emitere,
       case when abs(x.r - trunc(x.r, 2)) = 0.005 and mod(trunc(x.r, 2) * 100, 2) = 0 then trunc(x.r, 2)
            else round(x.r, 2) end as rest_de_incasat
  from doc d left join partener p on p.partener = d.partener
 cross join lateral (
   select case when d.tip_doc_fel = 'Taxare Inversa' then coalesce(d.val_mon_marfa, 0) else coalesce(d.val_mon, 0) end
          - coalesce(d.val_mon_inc - d.val_mon_pl + d.val_mon_inc_previz - d.val_mon_pl_previz, 0)
          - coalesce(d.val_mon_dimin_negru - d.val_mon_dimin_rosu, 0) as r
   offset 0) x
 where d.tip_doc = 'FactCI' and d.data_doc between $1 and $2
 order by d.data_doc, d.nr_doc)";

// Checked once, before timing: both sides give the same invoices with the
// same rests, and the month has rests that are not nil and ties (x.xx5).
bool sameSearch(benchmark::State& st) {
    static int verdict = -1;
    if (verdict >= 0) {
        if (!verdict) st.SkipWithError("the search and its baseline differ");
        return verdict;
    }
    PGconn* pg = session().pgConn.handle();
    const char* v[2] = {"2025-06-01", "2025-06-30"};
    PGresult* r = PQexecParams(pg, kMonth, 2, nullptr, v, nullptr, nullptr, 0);
    auto& w = form<TfrmClientFacturiInterne_Cauta>();
    w.setRange(kMonthFrom, kMonthTo);
    w.cauta();
    const int col = PQfnumber(r, "rest_de_incasat"), nr = PQfnumber(r, "nr_doc");
    const int ours = w.ds().fieldIndex(QStringLiteral("rest_de_incasat"));
    const int oursNr = w.ds().fieldIndex(QStringLiteral("nr_doc"));
    bool same = PQntuples(r) == w.ds().recordCount() && PQntuples(r) > 20000;
    int nonzero = 0, ties = 0;
    for (int i = 0; same && i < PQntuples(r); ++i) {
        const Decimal base = Decimal::parse(QString::fromLatin1(PQgetvalue(r, i, col)));
        same = base == w.ds().valueAt(i, ours).asDecimal() &&
               QString::fromUtf8(PQgetvalue(r, i, nr)) == w.ds().valueAt(i, oursNr).asString();
        if (!(base == Decimal())) ++nonzero;
    }
    PGresult* t = PQexec(pg, "select count(*) from doc where tip_doc = 'FactCI' and data_doc between "
                             "'2025-06-01' and '2025-06-30' and (val_mon - val_mon_inc_previz) * 1000 % 10 = 5");
    ties = std::atoi(PQgetvalue(t, 0, 0));
    PQclear(t);
    PQclear(r);
    w.ds().close();
    verdict = same && nonzero > 0 && ties > 0;
    if (!verdict)
        st.SkipWithError(same ? "the month has no rest or no tie to round" : "the search and its baseline differ");
    return verdict;
}

void BM_InvoiceSearch_Base(benchmark::State& st) {
    if (!sameSearch(st)) return;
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
    if (!sameSearch(st)) return;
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

BENCHMARK(BM_InvoiceDischarge_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_InvoiceDischarge_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_InvoiceSearch_Base)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_InvoiceSearch_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char** argv) {
    return qir::bench::runWindowBenchmarks(argc, argv, [] { session(); });
}
