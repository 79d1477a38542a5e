// The repair-sheet search over 100,000 sheets of a year (2025), among
// 100,000 other documents, a third of the sheets with e-mails sent (some of
// them refused by the server):
//   BM_RepServCauta_Ours  the search window's statement read through our
//                         Dataset (what the window opens), bound dates
//   BM_RepServCauta_Base  the search written by hand against libpq: the
//                         sheets of the period with the time of the last
//                         e-mail sent, PQexecParams, every cell copied out
// Periods: a month (Arg 31) and the whole year (Arg 365). Both sides read
// the same rows (the year checked cell by cell before timing); the search
// runs on the server, so the pair is timed on the wall clock with the same
// number of iterations. The goal: ours
// within 1.5x the bare query. The indexes it needs: doc_repserv_data
// (db/production/30_service.sql) for the period and doc_email_doc
// (db/integrations/30_doc_email.sql) for the last e-mail of a sheet.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "SameRows.h"
#include "core/Connection.h"
#include "core/Dataset.h"
#include "core/Result.h"
#include "production/service/FrmProdReparatiiInService.h"
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <string>
#include <vector>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_repserv"));
        c->execScript(R"(
update aplicatie set data_blocare = null, data_co = null;
insert into doc (data_doc, tip_doc, nr_doc, partener, partener_punct_lucru, titular_contract, transport_nr,
                 obs_txt, emitent, operator, cine_preda, gr_doc, magazie_sursa, magazie_dest, data_livrare,
                 data_scadenta, moneda, curs)
select date '2025-01-01' + g % 365, 'RepServ', 'BRS' || lpad(g::text, 6, '0'),
       (select partener from partener order by partener limit 1), 'Sediu', 'Client ' || g % 997,
       'AWB' || g, 'Nu porneste, zgomot la compresor ' || g % 13, 'QIR', 'QIR', 'QIR', 'Direct',
       'MP', 'SRV', date '2025-01-01' + g % 365, date '2025-01-08' + g % 365, 'Lei', 1
  from generate_series(1, 100000) g;
insert into doc (data_doc, tip_doc, nr_doc, magazie_sursa, moneda, curs)
select date '2025-01-01' + g % 365, 'BC', 'BRB' || g, 'MP', 'Lei', 1 from generate_series(1, 100000) g;
insert into doc_email (data_doc, tip_doc, nr_doc, email_adr, data_timp_crt, eroare_transmitere)
select date '2025-01-01' + g % 365, 'RepServ', 'BRS' || lpad(g::text, 6, '0'), 'client@example.com',
       (date '2025-01-01' + g % 365) + make_interval(hours => 8 + k),
       case when k = 2 and g % 6 = 0 then '550 mailbox unavailable' end
  from generate_series(1, 100000) g, generate_series(1, 2) k
 where g % 3 = 0;
)");
        // the first reads after the bulk load set the hint bits of every row:
        // neither side pays for them
        c->execCommand("vacuum analyze");
        const int sheets =
            c->exec("select count(*) from doc where tip_doc = 'RepServ' and nr_doc like 'BRS%'").value(0, 0).asInt();
        if (sheets != 100000) qFatal("bench has %d sheets", sheets);
        return c;
    }();
    return *c;
}

const QDate kFrom(2025, 1, 1);

QDate until(const benchmark::State& st) { return kFrom.addDays(int(st.range(0)) - 1); }

void BM_RepServCauta_Ours(benchmark::State& st) {
    Dataset ds(&conn(), TfrmProdRepServCauta::searchSql());
    int rows = 0;
    for (auto _ : st) {
        ds.close();
        ds.setParam("pDataIncep", kFrom);
        ds.setParam("pDataSf", until(st));
        ds.open();
        rows = ds.recordCount();
    }
    st.counters["rows"] = rows;
}

// The same search as one would write it with libpq alone.
const char* const kBare = R"(
select d.data_doc, d.tip_doc, d.nr_doc, d.titular_contract, d.delegat_nume, d.partener_punct_lucru, d.transport_nr,
       d.partener, d.obs_txt, d.eu_punct_lucru, d.emitent, d.operator, d.cine_primeste, d.cine_preda,
       d.data_doc_baza, d.tip_doc_baza, d.nr_doc_baza, d.magazie_sursa, d.magazie_dest, d.data_livrare,
       d.data_scadenta, d.gr_doc, d.loc_destinatie, d.data_anulare, m.data_timp_crt
  from doc d
  left join (select data_doc, tip_doc, nr_doc, max(data_timp_crt) as data_timp_crt
               from doc_email where eroare_transmitere is null
              group by data_doc, tip_doc, nr_doc) m
         on m.data_doc = d.data_doc and m.tip_doc = d.tip_doc and m.nr_doc = d.nr_doc
 where d.tip_doc = 'RepServ' and d.data_doc between $1::date and $2::date
 order by d.nr_doc)";

void BM_RepServCauta_Base(benchmark::State& st) {
    conn().open();
    PGconn* pg = conn().handle();
    const std::string from = kFrom.toString(Qt::ISODate).toStdString();
    const std::string to = until(st).toString(Qt::ISODate).toStdString();
    const char* values[2] = {from.c_str(), to.c_str()};
    int rows = 0;
    for (auto _ : st) {
        PGresult* r = PQexecParams(pg, kBare, 2, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            st.SkipWithError(PQresultErrorMessage(r));
            PQclear(r);
            return;
        }
        rows = PQntuples(r);
        const int cols = PQnfields(r);
        // the rows kept, as a caller would keep them (null as an absent value)
        std::vector<std::vector<std::string>> kept(static_cast<size_t>(rows),
                                                   std::vector<std::string>(static_cast<size_t>(cols)));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                if (!PQgetisnull(r, i, j))
                    kept[size_t(i)][size_t(j)].assign(PQgetvalue(r, i, j), size_t(PQgetlength(r, i, j)));
        benchmark::DoNotOptimize(kept.data());
        PQclear(r);
    }
    st.counters["rows"] = rows;
}

BENCHMARK(BM_RepServCauta_Ours)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_RepServCauta_Base)->Arg(31)->Arg(365)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn(); // the year is written before any timing
    // one untimed read of the year by each side, so that neither pays the
    // session's first plans and reads; both find the same sheets, cell by cell
    Dataset ds(&conn(), TfrmProdRepServCauta::searchSql());
    ds.setParam("pDataIncep", kFrom);
    ds.setParam("pDataSf", QDate(2025, 12, 31));
    ds.open();
    const char* values[2] = {"2025-01-01", "2025-12-31"};
    PGresult* r = PQexecParams(conn().handle(), kBare, 2, nullptr, values, nullptr, nullptr, 0);
    const int bare = PQntuples(r);
    const bool same = bench::sameRows(ds, r);
    PQclear(r);
    if (!same || bare != 100000) qFatal("ours %d sheets, bare %d: the search and the bare query differ", ds.recordCount(), bare);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
