// The work plans at size.
//   BM_UpZile_Ours/1000    o_productie_up_zile on a plan of 1,000 operations
//                          (chains of 10 with lags, every tenth operation
//                          after the end of the previous chain, 30 holidays
//                          in the way): the proposed dates recomputed and
//                          written; goal under 100 ms
//   BM_UpZile_Base/1000    what one would write without our code: the same
//                          schedule row by row in scv order (the plan is
//                          numbered so that predecessors come first), each
//                          working day found by stepping one day at a time,
//                          each operation's end kept in an array by its
//                          number, one update per operation
// Both on the wall clock (the work is the server's), the same iterations,
// the proposed dates of both compared before timing.
//   BM_GanttPaint/1000     the Gantt chart of 1,000 bars drawn on a
//                          1600 x 1000 image (a printed page's scale); goal
//                          under 100 ms
//   BM_GanttPaintScreen/1000 the chart at its natural row height, the
//                          visible 1000 pixels of it drawn (the screen)
// Each database iteration runs in a transaction that is rolled back.
// Run through scripts/bench.sh.
#include "BenchDb.h"
#include "core/Connection.h"
#include "core/Result.h"
#include "production/plan/GanttChart.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = []() {
        auto* c = new Connection("bench");
        c->configure(bench::freshDatabase("qir_bench_up"));
        c->execScript(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, moneda, curs)
values ('2026-01-05', 'Contr_C', 'B1', 'QIR', 'QIR', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, data_incep)
values ('2026-01-05', 'Contr_C', 'B1', 1, (select min(articol) from articol), 1, '2026-01-05');
insert into up_activitate (activitate) values ('A');
insert into up_operatie (operatie) select 'Op' || g from generate_series(1, 1000) g;
insert into up_zile_nelucratoare (zi) select date '2026-01-05' + g * 37 from generate_series(1, 30) g;
insert into up_plan (data_doc, tip_doc, nr_doc, scv, activitate, operatie, scv_operatie, durata_zile_operatie,
                     scv_operatie_precedenta, zile_decalaj_operatie_precedenta)
select '2026-01-05', 'Contr_C', 'B1', 1, 'A', 'Op' || g, g, 1 + g % 4,
       case when g % 10 = 1 and g > 1 then g - 10 when g % 10 <> 1 then g - 1 end, g % 3
  from generate_series(1, 1000) g;
create or replace function pg_temp.base_up_zile() returns void language plpgsql as $$
declare
  r record;
  d date;
  k integer;
  ends date[] := '{}';
  incep date;
begin
  for r in select * from up_plan where nr_doc = 'B1' order by scv_operatie loop
    if r.scv_operatie_precedenta is null then
      d := date '2026-01-05';
      while extract(isodow from d) > 5 or exists (select from up_zile_nelucratoare where zi = d) loop
        d := d + 1;
      end loop;
    else
      d := ends[r.scv_operatie_precedenta::integer];
      k := 0;
      while k < 1 + r.zile_decalaj_operatie_precedenta loop
        d := d + 1;
        if extract(isodow from d) < 6 and not exists (select from up_zile_nelucratoare where zi = d) then
          k := k + 1;
        end if;
      end loop;
    end if;
    incep := d;
    k := 1;
    while k < greatest(r.durata_zile_operatie, 1) loop
      d := d + 1;
      if extract(isodow from d) < 6 and not exists (select from up_zile_nelucratoare where zi = d) then
        k := k + 1;
      end if;
    end loop;
    update up_plan set data_incep_propus = incep, data_sf_propus = d
     where nr_doc = 'B1' and scv_operatie = r.scv_operatie;
    -- each operation's end kept by its number (an array changed in place)
    ends[r.scv_operatie::integer] := d;
  end loop;
end $$;
)");
        return c;
    }();
    return *c;
}

const char* kOurs = "select o_productie_up_zile('2026-01-05', 'Contr_C', 'B1', 1)";
const char* kBase = "select pg_temp.base_up_zile()";

// The proposed dates one side writes (read inside its rolled-back transaction).
QString proposed(const char* call) {
    Transaction t(conn());
    conn().exec(call);
    return conn()
        .scalar("select string_agg(scv_operatie || ':' || data_incep_propus || '-' || data_sf_propus, ',' "
                "order by scv_operatie) from up_plan where nr_doc = 'B1'")
        .asString();
}

// Checked once, before timing: both sides propose the same dates.
bool sameDates(benchmark::State& st) {
    static int verdict = -1;
    if (verdict < 0) {
        const QString o = proposed(kOurs), b = proposed(kBase);
        verdict = !o.isEmpty() && o == b;
    }
    if (!verdict) st.SkipWithError("the plan and its baseline propose other dates");
    return verdict;
}

// One plan recomputed per iteration, rolled back; the dead rows of the last
// one vacuumed away untimed.
void upZile(benchmark::State& st, const char* call) {
    if (!sameDates(st)) return;
    for (auto _ : st) {
        st.PauseTiming();
        bench::vacuumTouched(conn(), "up_plan");
        st.ResumeTiming();
        Transaction t(conn());
        conn().exec(call);
    }
    st.counters["rows"] = 1000;
}

void BM_UpZile_Ours(benchmark::State& st) { upZile(st, kOurs); }
void BM_UpZile_Base(benchmark::State& st) { upZile(st, kBase); }

GanttChart& chart1000() {
    static GanttChart c = [] {
        GanttChart g;
        g.setTitle("Plan");
        g.setLinks(true);
        QList<GanttBar> bars;
        const QDate d0(2026, 1, 5);
        for (int i = 0; i < 1000; ++i)
            bars << GanttBar{QStringLiteral("Operatia %1").arg(i + 1), d0.addDays(i / 2), d0.addDays(i / 2 + 1 + i % 5),
                             i + 1, i % 10 == 0 ? -1 : i};
        g.setBars(bars);
        return g;
    }();
    return c;
}

void BM_GanttPaint(benchmark::State& st) {
    const GanttChart& c = chart1000();
    QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        QPainter p(&img);
        c.paint(p, img.size());
    }
    st.counters["bars"] = c.bars().size();
}

void BM_GanttPaintScreen(benchmark::State& st) {
    const GanttChart& c = chart1000();
    const QSize full = c.naturalSize(1600);
    QImage img(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : st) {
        QPainter p(&img);
        c.paint(p, full, QRect(0, 0, 1600, 1000));
    }
    st.counters["bars"] = c.bars().size();
}

BENCHMARK(BM_UpZile_Ours)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UpZile_Base)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_GanttPaint)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GanttPaintScreen)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    conn();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
