// Exporting 100,000 grid rows, against writing the same cells directly:
// xlsx with libxlsxwriter (same options), csv with a plain buffered write of
// the same text.
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "grid_fixture.h"
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <xlsxwriter.h>

using namespace qir;
using namespace qir::grid;

namespace {
Dataset& sharedDs() {
    static Dataset* ds = [] {
        auto* d = new Dataset;
        bench::declareArticleFields(*d);
        d->loadRows(bench::articleRows());
        return d;
    }();
    return *ds;
}
QTemporaryDir& tmp() {
    static QTemporaryDir d;
    return d;
}
} // namespace

static void BM_Xlsx_Direct(benchmark::State& st) {
    Dataset& ds = sharedDs();
    const QByteArray path = QFile::encodeName(tmp().filePath("direct.xlsx"));
    for (auto _ : st) {
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &opt);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* num = workbook_add_format(wb);
        format_set_num_format(num, "#,##0.00");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd.mm.yyyy");
        for (int c = 0; c < ds.fieldCount(); ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), ds.fieldDef(c).label.toUtf8().constData(), bold);
        for (int r = 0; r < ds.recordCount(); ++r) {
            const lxw_row_t row = lxw_row_t(r + 1);
            worksheet_write_string(ws, row, 0, ds.valueAt(r, 0).asString().toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 1, ds.valueAt(r, 1).asString().toUtf8().constData(), nullptr);
            worksheet_write_number(ws, row, 2, ds.valueAt(r, 2).asDecimal().toDouble(), num);
            worksheet_write_number(ws, row, 3, ds.valueAt(r, 3).asDouble(), nullptr);
            const QDate d = ds.valueAt(r, 4).asDate();
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws, row, 4, &dt, date);
            worksheet_write_boolean(ws, row, 5, ds.valueAt(r, 5).asBool(), nullptr);
        }
        workbook_close(wb);
    }
}

static void BM_Xlsx_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    g.column(2).displayFormat = ",0.00";
    const QString path = tmp().filePath("grid.xlsx");
    for (auto _ : st) {
        GridExporter ex(g, ExportFormat::Xlsx);
        ex.write(path);
    }
}

static void BM_Csv_Direct(benchmark::State& st) {
    Dataset& ds = sharedDs();
    const QByteArray path = QFile::encodeName(tmp().filePath("direct.csv"));
    for (auto _ : st) {
        std::FILE* f = std::fopen(path.constData(), "wb");
        QByteArray buf;
        buf.reserve(1 << 20);
        auto quoted = [&](const QString& s) {
            QString q = s;
            q.replace(u'"', QStringLiteral("\"\""));
            return u'"' + q + u'"';
        };
        QString line;
        for (int c = 0; c < ds.fieldCount(); ++c) {
            if (c) line += u'\t';
            line += quoted(ds.fieldDef(c).label);
        }
        buf += line.toUtf8() + "\r\n";
        for (int r = 0; r < ds.recordCount(); ++r) {
            line.clear();
            for (int c = 0; c < ds.fieldCount(); ++c) {
                if (c) line += u'\t';
                const Value v = ds.valueAt(r, c);
                line += quoted(c == 4 ? v.asDate().toString(u"dd.MM.yyyy") : c == 5 ? (v.asBool() ? QStringLiteral("True") : QStringLiteral("False")) : v.asString());
            }
            line += QStringLiteral("\r\n");
            buf += line.toUtf8();
            if (buf.size() > (1 << 20) - 4096) { std::fwrite(buf.constData(), 1, size_t(buf.size()), f); buf.clear(); }
        }
        std::fwrite(buf.constData(), 1, size_t(buf.size()), f);
        std::fclose(f);
    }
}

static void BM_Csv_Grid(benchmark::State& st) {
    Dataset& ds = sharedDs();
    GridView g;
    g.setDataset(&ds);
    const QString path = tmp().filePath("grid.csv");
    for (auto _ : st) {
        GridExporter ex(g, ExportFormat::Csv);
        ex.write(path);
    }
}

BENCHMARK(BM_Xlsx_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xlsx_Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv_Grid)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
