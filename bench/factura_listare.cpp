// Printing invoices with the local layout (Rv_FactCI.rpt "FacturaCI"): 100
// invoices of 20 lines each written to PDF, each invoice's rows read on the
// interface thread and its pages written off it (invoices::writeInvoicePdf
// with a parent window, the busy bar over it). The goal: 100 invoices
// without blocking the window.
//   BM_FacturaListare_Ours/100   counters: invoices per second, and the
//                                longest time the window's thread went
//                                without handling its 2 ms timer
//                                (stall_ms: what the operator would feel)
// Run through scripts/bench.sh (database benchmark).
#include "BenchDb.h"
#include "invoices/FacturaListare.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

using namespace qir;

namespace {

Connection& conn() {
    static Connection* c = [] {
        auto* x = new Connection(QStringLiteral("bench_factura_listare"));
        x->configure(bench::freshDatabase(QStringLiteral("bench_factura_listare")));
        // 100 invoices of the demo's client, 20 lines of two articles and two VAT rates
        x->execScript(QStringLiteral(R"(
insert into doc (data_doc, tip_doc, nr_doc, emitent, operator, partener, moneda, curs, tip_doc_fel, da_nu_emis_calculator)
select '2026-12-10', 'FactCI', 'BL' || lpad(i::text, 4, '0'), 'QIR', 'QIR',
       (select partener from doc where tip_doc = 'FactCI' and nr_doc = 'EF000001'), 'Lei', 1, 'Intern', true
  from generate_series(1, 100) i;
insert into doc_poz (data_doc, tip_doc, nr_doc, articol, um, cant, pret, proc_tva)
select '2026-12-10', 'FactCI', 'BL' || lpad(i::text, 4, '0'),
       case when j % 2 = 0 then 'Suport metalic SM-40' else 'Manopera montaj' end, 'BUC',
       (j % 7 + 1) * 1.5, 10 + j * 3.25, case when j % 3 = 0 then 9 else 19 end
  from generate_series(1, 100) i cross join generate_series(1, 20) j;
)"));
        return x;
    }();
    return *c;
}

void BM_FacturaListare_Ours(benchmark::State& state) {
    const int n = int(state.range(0));
    Connection& c = conn();
    const report::Report layout = *invoices::localReport(QStringLiteral("FacturaCI"));
    QWidget window;
    window.resize(800, 600);
    window.show();
    QTemporaryDir dir;
    double stall = 0;
    for (auto _ : state) {
        QElapsedTimer last;
        last.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, last.restart()); });
        tick.start();
        for (int i = 1; i <= n; ++i) {
            const DocumentKey k{QDate(2026, 12, 10), QStringLiteral("FactCI"),
                                QStringLiteral("BL%1").arg(i, 4, 10, QLatin1Char('0'))};
            invoices::writeInvoicePdf(c, k, layout, dir.filePath(k.nrDoc + QStringLiteral(".pdf")), &window);
            QCoreApplication::processEvents();
        }
        tick.stop();
        longest = std::max(longest, last.elapsed());
        stall = std::max(stall, double(longest));
    }
    state.counters["invoices_per_s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stall_ms"] = stall;
}
BENCHMARK(BM_FacturaListare_Ours)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
