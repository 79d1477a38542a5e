// A report over a database query, produced on a worker thread.
#include "core/report/ReportEngine.h"
#include "report_fixture.h"
#include "support/TestDb.h"

using namespace qir;
using namespace qir::report;

namespace {

// Prints 130 generated rows in three groups through the background report writer, reads the PDF's
// text back and compares each group total with one that a second query lets the database add up,
// so the report's own sums are checked against separate arithmetic.
class ReportDb : public test::DbTest {};

TEST_F(ReportDb, QueryRowsPrintWithGroupTotalsFromTheDatabase) {
    // Integer division forms the groups: g from 1 to 50 gives G0, 51 to 100 gives G1 and 101 to
    // 130 gives G2. The order by g keeps the rows of a group next to each other.
    Dataset ds(&db(), "select g as nr, 'G' || ((g - 1) / 50) as grupa, (g * 1.25)::numeric(12,2) as val "
                      "from generate_series(1, :n) g order by g");
    ds.setParam("n", 130);
    ds.open();
    const Report r = test::parseReport(
        "report L\n page size=A5 margins=10\n data dsLista\n"
        " band groupheader by=grupa height=6\n  text x=0 y=0 w=100 h=5 \"Grupa {grupa}\"\n"
        " band detail height=5\n  field x=0 y=0 w=20 h=5 value=\"nr\"\n"
        "  field x=80 y=0 w=40 h=5 align=right format=\",0.00\" value=\"val\"\n"
        " band groupfooter by=grupa height=6\n  text x=0 y=0 w=120 h=5 \"Total {grupa}: {format(sum(val), ',0.00')}\"\n"
        " band summary height=6\n  text x=0 y=0 w=120 h=5 \"Total general: {format(sum(val), ',0.00')}\"\nend\n");
    ReportData data;
    data.bind("dsLista", &ds);
    QTemporaryDir dir;
    const QString path = dir.filePath("lista.pdf");
    const int pages = writeReportInBackground(r, data, OutputFormat::Pdf, path);
    const QString text = test::pdfPages(path).join('\n');
    EXPECT_GT(pages, 2);
    // translate swaps comma and dot in one pass: G0 adds up to 1593.75, which to_char writes as
    // 1,593.75 and the swap turns into 1.593,75.
    Dataset sums(
        &db(),
        "select 'G' || ((g - 1) / 50) as grupa, translate(to_char(sum(g * 1.25), 'FM999,990.00'), ',.', '.,') as total "
        "from generate_series(1, 130) g group by 1 order by 1");
    sums.open();
    ASSERT_EQ(sums.recordCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(text.contains(
            QStringLiteral("Total %1: %2").arg(sums.valueAt(i, 0).asString(), sums.valueAt(i, 1).asString())))
            << sums.valueAt(i, 0).asString().toStdString();
    EXPECT_TRUE(text.contains("Total general: 10.643,75")); // 1.25 * 130 * 131 / 2, in Romanian
}

} // namespace
