// The e-invoice of a large invoice: the XML of an invoice of N lines (two
// VAT rates, two units, fractional quantities), N = 100 .. 1,000; the goal is
// the 1,000-line invoice under 200 ms.
//   BM_EFacturaXml_Ours/N   the builder (invoices/EFactura): totals, VAT
//                           breakdown and the document
// Run through scripts/bench.sh.
#include "invoices/EFactura.h"
#include <benchmark/benchmark.h>

using namespace qir;
namespace ef = qir::efactura;

namespace {

ef::Factura invoice(int n) {
    ef::Factura f;
    f.numar = QStringLiteral("RVZ 000123");
    f.dataEmitere = QDate(2026, 12, 1);
    f.dataScadenta = QDate(2026, 12, 31);
    f.vanzator.denumire = QStringLiteral("RIVIZUVOZ SERVICE SRL");
    f.vanzator.codTva = QStringLiteral("RO25436871");
    f.vanzator.adresa = {QStringLiteral("Str. Zizinului nr. 112"), QStringLiteral("Brasov"), QString(),
                         QStringLiteral("RO-BV"), QStringLiteral("RO")};
    f.cumparator = f.vanzator;
    f.cumparator.denumire = QStringLiteral("ALFA CONSTRUCT SRL");
    f.iban = QStringLiteral("RO89BTRL01301202A12345XX");
    for (int i = 0; i < n; ++i) {
        ef::Linie l;
        l.articol = QStringLiteral("Articol %1").arg(i);
        l.codArticol = QStringLiteral("A%1").arg(i);
        l.codUm = i % 2 ? QStringLiteral("KGM") : QStringLiteral("H87");
        l.cant = Decimal::parse(i % 3 ? QStringLiteral("1.5") : QStringLiteral("2"));
        l.pret = Decimal::parse(i % 5 ? QStringLiteral("12.35") : QStringLiteral("7.01"));
        l.procTva = Decimal(i % 4 ? 21 : 11);
        f.linii << l;
    }
    return f;
}

void BM_EFacturaXml_Ours(benchmark::State& state) {
    const ef::Factura f = invoice(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ef::xml(f));
}
BENCHMARK(BM_EFacturaXml_Ours)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
