// A long report to PDF (`_Ours`): 50 detail lines a page (page header with
// the column titles, "Pagina n din m" at the foot), against printing the
// same rows with Qt's own text document (`_Base`: one paragraph a row with
// tab stops, QTextDocument::print to a QPdfWriter; its pages are counted
// after the timed work). Counters: pages, pages per second,
// and how much the resident memory grew while the pages were written.
#include "core/Dataset.h"
#include "core/report/ReportEngine.h"
#include "core/report/ReportLayout.h"
#include <QApplication>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace qir;
using namespace qir::report;

namespace {

// Both benchmarks multiply their page argument by this to size the data, so it has to agree with
// the detail band: 264 mm / 5.28 mm = 50.
constexpr int kLinesPerPage = 50;

// Each set is built once per row count and kept until the process ends. Both benchmarks call this
// before their timed loops, so equal arguments read the same rows and building them is not timed.
Dataset& rows(int count) {
    static std::map<int, Dataset*> sets;
    // A new count inserts a null pointer; because d refers to the map's slot, the assignment below
    // also stores the set.
    Dataset*& d = sets[count];
    if (!d) {
        d = new Dataset;
        d->addField("nr", FieldType::Int);
        d->addField("data_doc", FieldType::Date);
        d->addField("articol", FieldType::Text);
        d->addField("cant", FieldType::Decimal);
        d->addField("pret", FieldType::Decimal);
        std::vector<std::vector<Value>> r;
        r.reserve(size_t(count));
        // The values follow from i alone, so each run gets the same rows. For i = 305: nr 306,
        // quantity 305 % 50 + 1 = 6, price "5.05"; the padding to two digits keeps it from
        // becoming 5.5.
        for (int i = 0; i < count; ++i)
            r.push_back({i + 1, QDate(2026, 1, 1).addDays(i % 365),
                         QStringLiteral("Articol de test numarul %1").arg(i % 997), Decimal(i % 50 + 1),
                         Decimal::parse(QStringLiteral("%1.%2").arg(i % 300).arg(i % 100, 2, 10, QChar('0')))});
        d->loadRows(std::move(r));
    }
    return *d;
}

const Report& layout() {
    // A4, 10 mm margins: 277 mm; header 7 + footer 6 leave 264 mm = 50 lines of 5.28 mm
    static const Report r =
        parseProject(
            QStringLiteral(
                "report Lista\n page size=A4 margins=10 fontsize=9\n data d\n"
                " band pageheader height=7\n"
                "  text x=0 y=1 w=15 h=5 bold \"Nr\"\n  text x=15 y=1 w=25 h=5 bold \"Data\"\n"
                "  text x=40 y=1 w=80 h=5 bold \"Articol\"\n  text x=120 y=1 w=20 h=5 bold align=right \"Cant\"\n"
                "  text x=140 y=1 w=25 h=5 bold align=right \"Pret\"\n  text x=165 y=1 w=25 h=5 bold align=right "
                "\"Valoare\"\n"
                "  line x1=0 y1=6.5 x2=190 y2=6.5\n"
                " band detail height=5.28\n"
                "  field x=0 y=0 w=15 h=5 value=\"nr\"\n  field x=15 y=0 w=25 h=5 format=\"dd.mm.yyyy\" "
                "value=\"data_doc\"\n"
                "  field x=40 y=0 w=80 h=5 value=\"articol\"\n  field x=120 y=0 w=20 h=5 align=right value=\"cant\"\n"
                "  field x=140 y=0 w=25 h=5 align=right format=\",0.00\" value=\"pret\"\n"
                "  field x=165 y=0 w=25 h=5 align=right format=\",0.00\" value=\"cant * pret\"\n"
                " band pagefooter height=6\n  text x=0 y=1 w=190 h=5 align=center \"Pagina {page()} din {pages()}\"\n"
                "end\n"),
            QStringLiteral("bench.rpt"))
            .reports[0];
    return r;
}

// Takes the second number of statm, the resident pages, and turns it into KB: 2560 pages of 4096
// bytes give 10240. An unreadable file gives 0.
long rssKb() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (f) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Passes pages on to the PDF sink and watches the resident memory.
struct Watch : PageSink {
    // Held by reference, so the wrapped sink must outlive this object.
    PageSink& inner;
    // The baseline is read at construction, so memory already held by the rows and the sink is not
    // counted. The peak starts at 0 and therefore never goes negative.
    long start = rssKb(), peak = 0;
    explicit Watch(PageSink& s) : inner(s) {}
    void beginDocument(const QSizeF& s, const QString& t) override { inner.beginDocument(s, t); }
    void page(int n, const Page& items) override {
        inner.page(n, items);
        // Sampled after the inner sink has taken the page, and only at every 25th number, to keep
        // the reads of /proc out of most pages.
        if (n % 25 == 0) peak = std::max(peak, rssKb() - start);
    }
    void endDocument() override { inner.endDocument(); }
};

// Created on first use and removed with its files when the static is destroyed at exit.
QTemporaryDir& tmp() {
    static QTemporaryDir d;
    return d;
}

} // namespace

static void BM_ReportPdf_Ours(benchmark::State& st) {
    const int pages = int(st.range(0));
    const Dataset& ds = rows(pages * kLinesPerPage);
    ReportData data;
    // The name must match "data d" in the layout, which is how the bands find their rows.
    data.bind("d", &ds);
    int n = 0;
    long growth = 0;
    for (auto _ : st) {
        // Declared before the sink that writes to it, so it is destroyed after it. Opening for
        // writing truncates the previous iteration's report.
        QFile f(tmp().filePath("report.pdf"));
        f.open(QIODevice::WriteOnly);
        auto pdf = makeFileSink(OutputFormat::Pdf, f);
        Watch w(*pdf);
        n = renderReport(layout(), data, w);
        growth = std::max(growth, w.peak);
    }
    st.counters["pages"] = n;
    // kIsRate divides the total by the measured time: 1000 pages in one iteration of 2 s give 500.
    st.counters["pages_per_s"] = benchmark::Counter(double(n) * double(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["rss_growth_MB"] = double(growth) / 1024.0;
}

namespace {

// The rows as Qt's text document: a paragraph a row, tab stops at the columns.
void fillDocument(QTextDocument& doc, const Dataset& ds) {
    doc.setDefaultFont(QFont("DejaVu Sans", 9));
    QTextCursor c(&doc);
    QTextBlockFormat bf;
    QList<QTextOption::Tab> tabs;
    const double mmToPt = 72.0 / 25.4;
    // The left edges of columns two to six in the report layout; the first starts at 0, so six
    // fields need five tabs. 15 mm becomes about 42.5 pt.
    for (double at : {15.0, 40.0, 120.0, 140.0, 165.0}) tabs << QTextOption::Tab(at * mmToPt, QTextOption::LeftTab);
    bf.setTabPositions(tabs);
    // An empty document already has one block, which takes the titles; each row then opens its
    // own, leaving no empty paragraph at the end.
    c.setBlockFormat(bf);
    c.insertText("Nr\tData\tArticol\tCant\tPret\tValoare");
    for (int r = 0; r < ds.recordCount(); ++r) {
        c.insertBlock(bf);
        // Columns 3 and 4 are cant and pret, in the order rows() adds the fields.
        const Decimal cant = ds.valueAt(r, 3).asDecimal(), pret = ds.valueAt(r, 4).asDecimal();
        // Each arg() fills the lowest marker left, so an article text containing something like %4
        // would be altered by the later calls; the generated names have no percent sign.
        c.insertText(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                         .arg(ds.valueAt(r, 0).asInt())
                         .arg(ds.valueAt(r, 1).asDate().toString("dd.MM.yyyy"))
                         .arg(ds.valueAt(r, 2).asString())
                         .arg(cant.toString())
                         .arg(pret.toString())
                         .arg((cant * pret).rounded(2).toString()));
    }
}

// Shared by the timed print and the page count, so both use the same paper and margins.
void setUpWriter(QPdfWriter& w) {
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

} // namespace

static void BM_ReportPdf_Base(benchmark::State& st) {
    const int pages = int(st.range(0));
    const Dataset& ds = rows(pages * kLinesPerPage);
    for (auto _ : st) {
        QTextDocument doc;
        fillDocument(doc, ds);
        QPdfWriter w(tmp().filePath("qtextdocument.pdf"));
        setUpWriter(w);
        doc.print(&w);
    }
    // the pages print() made, counted outside the timed work: the same
    // document laid out on the writer's page
    QTextDocument doc;
    fillDocument(doc, ds);
    QPdfWriter w(tmp().filePath("qtextdocument-pages.pdf"));
    setUpWriter(w);
    // The layout must measure text at the writer's resolution, because the page size below is in
    // the writer's pixels; with screen metrics the count would be wrong.
    doc.documentLayout()->setPaintDevice(&w);
    doc.setPageSize(w.pageLayout().paintRectPixels(w.resolution()).size());
    const int n = doc.pageCount();
    st.counters["pages"] = n;
    st.counters["pages_per_s"] = benchmark::Counter(double(n) * double(st.iterations()), benchmark::Counter::kIsRate);
}

// The arguments are pages: 100 and 1000 mean 5,000 and 50,000 rows.
BENCHMARK(BM_ReportPdf_Ours)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReportPdf_Base)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; offscreen needs
    // no display. The application in turn must exist before the benchmarks use fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
