// Exporting 10,000 / 100,000 / 1,000,000 grid rows (`_Ours`) against
// writing the same cells directly from a plain table of C++ values
// (`_Base`): xlsx with libxlsxwriter (same options), csv with a plain
// buffered write of the same text.
#include "core/grid/GridExport.h"
#include "core/grid/GridView.h"
#include "allocator.h"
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
// Times the grid's exporter and hand-written writers over the same rows, which `bench::sized`
// builds once per size and keeps, so building them falls outside the timed loops. All four
// benchmarks write under one temporary directory, made on the first call here and removed when the
// program ends. File names are fixed, so each iteration overwrites the previous output. Opening,
// writing and closing the file are all inside the timing.
QTemporaryDir& tmp() {
    static QTemporaryDir d;
    return d;
}
} // namespace

// Position is the column number in both baselines; order and text match the labels given by
// `declareArticleFields`.
static const char* const kLabels[] = {"Articol", "Grupa", "Cant", "Pret", "DataDoc", "Inactiv"};

static void BM_Xlsx_Base(benchmark::State& st) {
    const bench::PlainArticles& t = bench::sized(int(st.range(0))).plain;
    const QByteArray path = QFile::encodeName(tmp().filePath("direct.xlsx"));
    for (auto _ : st) {
        lxw_workbook_options opt{};
        // In this mode libxlsxwriter flushes a row once a later one starts, so cells must be
        // written in row order, as the loop below does.
        opt.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &opt);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format* num = workbook_add_format(wb);
        format_set_num_format(num, "#,##0.00");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd.mm.yyyy");
        for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), kLabels[c], bold);
        for (size_t r = 0; r < t.size(); ++r) {
            // Sheet row 0 holds the titles, so data row 0 lands on row 1. The largest size ends at
            // row index 1,000,000, within the 1,048,576 rows of an xlsx sheet.
            const lxw_row_t row = lxw_row_t(r + 1);
            worksheet_write_string(ws, row, 0, t.articol[r].toUtf8().constData(), nullptr);
            worksheet_write_string(ws, row, 1, t.grupa[r].toUtf8().constData(), nullptr);
            worksheet_write_number(ws, row, 2, t.cant[r].toDouble(), num);
            worksheet_write_number(ws, row, 3, t.pret[r], nullptr);
            const QDate d = t.dataDoc[r];
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(ws, row, 4, &dt, date);
            worksheet_write_boolean(ws, row, 5, t.discontinued[r], nullptr);
        }
        // Writes the file and frees the workbook with its sheet and formats, which is why all of
        // them are made anew in each iteration.
        workbook_close(wb);
    }
}

static void BM_Xlsx_Ours(benchmark::State& st) {
    GridView g;
    g.setDataset(bench::sized(int(st.range(0))).ds);
    // Column 2 is `cant`, the one the baseline writes with its `num` format.
    g.column(2).displayFormat = ",0.00";
    const QString path = tmp().filePath("grid.xlsx");
    for (auto _ : st) {
        GridExporter ex(g, ExportFormat::Xlsx);
        ex.write(path);
    }
}

static void BM_Csv_Base(benchmark::State& st) {
    const bench::PlainArticles& t = bench::sized(int(st.range(0))).plain;
    const QByteArray path = QFile::encodeName(tmp().filePath("direct.csv"));
    for (auto _ : st) {
        std::FILE* f = std::fopen(path.constData(), "wb");
        QByteArray buf;
        buf.reserve(1 << 20);
        // Doubles inner quotes, then wraps the text: a"b becomes "a""b".
        auto quoted = [&](const QString& s) {
            QString q = s;
            q.replace(u'"', QStringLiteral("\"\""));
            return u'"' + q + u'"';
        };
        QString line;
        for (int c = 0; c < 6; ++c) {
            if (c) line += u'\t';
            line += quoted(QString::fromLatin1(kLabels[c]));
        }
        buf += line.toUtf8() + "\r\n";
        for (size_t r = 0; r < t.size(); ++r) {
            line.clear();
            // Prices keep 15 significant digits: 100 / 7 gives 14.2857142857143.
            line += quoted(t.articol[r]) + u'\t' + quoted(t.grupa[r]) + u'\t' +
                    quoted(t.cant[r].normalized().toString()) + u'\t' + quoted(QString::number(t.pret[r], 'g', 15)) +
                    u'\t' + quoted(t.dataDoc[r].toString(u"dd.MM.yyyy")) + u'\t' +
                    quoted(t.discontinued[r] ? QStringLiteral("True") : QStringLiteral("False"));
            line += QStringLiteral("\r\n");
            buf += line.toUtf8();
            // Checked after each append: flushing above 1,044,480 bytes leaves 4,096 spare below 1
            // MiB, far more than one line takes.
            if (buf.size() > (1 << 20) - 4096) {
                std::fwrite(buf.constData(), 1, size_t(buf.size()), f);
                buf.clear();
            }
        }
        // Writes what stayed below the threshold; at 10,000 rows, each under 100 bytes, that is
        // the whole file.
        std::fwrite(buf.constData(), 1, size_t(buf.size()), f);
        std::fclose(f);
    }
}

static void BM_Csv_Ours(benchmark::State& st) {
    GridView g;
    g.setDataset(bench::sized(int(st.range(0))).ds);
    const QString path = tmp().filePath("grid.csv");
    for (auto _ : st) {
        GridExporter ex(g, ExportFormat::Csv);
        ex.write(path);
    }
}

// Each `Arg` is the row count the benchmark reads back as `st.range(0)`.
#define SIZED(b) BENCHMARK(b)->Unit(benchmark::kMillisecond)->Arg(10000)->Arg(100000)->Arg(1000000)->MinTime(0.3)
SIZED(BM_Xlsx_Base);
SIZED(BM_Xlsx_Ours);
SIZED(BM_Csv_Base);
SIZED(BM_Csv_Ours);

int main(int argc, char** argv) {
    qir::bench::equalAllocator();
    benchmark::AddCustomContext("allocator", qir::bench::kAllocatorNote);
    // Must precede the `QApplication`, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
