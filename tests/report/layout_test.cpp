// Reading report projects: the shipped projects, and broken layouts that
// must give a message naming the file and the line.
#include "core/report/ReportLayout.h"
#include "report_fixture.h"
#include <QDir>
#include <QFile>
#include <random>

using namespace qir;
using namespace qir::report;

namespace {

// Checks the layout reader and the expression evaluator directly, without producing a page.
// Shipped projects and small inline layouts are parsed into Report values whose bands, elements
// and connections are then compared, while broken text has to surface as a LayoutError carrying
// the file name and the line. Expressions are parsed on their own and evaluated in a context that
// joins a row, a range of rows for the totals and the parameters. The folder of the projects can
// come from QIR_RPT_FOLDER, a setting of the whole process, so a test that sets it has to clear it
// again.
TEST(ReportLayout, ShippedProjectsLoadWithTheirReportsAndConnections) {
    const struct {
        const char* project;
        // Compared as a list with reportNames(), so the order of the names counts too.
        QStringList reports;
        // Parallel to reports: entry i is the connection of report i, which is why a name shared
        // by two reports is written twice.
        QStringList connections;
    } expected[] = {
        {"Rv_Retail", {"Cod_Bare", "Eticheta"}, {"dsCod_Bare", "dsCod_Bare"}},
        {"Rv_Etichete", {"Eticheta", "Tamorix"}, {"RvdsEtichete", "RvdsNIRCod_Bare"}},
        {"Rv_NirCod_Bare", {"Cod_Bare", "Eticheta"}, {"dsCod_bare", "dsEticheta"}},
        {"Rv_ListareCh_INC", {"CH_INC"}, {"RvDSCdoc_fin_show"}},
    };
    for (const auto& e : expected) {
        const ReportProject p = loadProject(QString::fromLatin1(e.project));
        EXPECT_EQ(p.reportNames(), e.reports) << e.project;
        for (int i = 0; i < e.reports.size(); ++i) EXPECT_EQ(p.report(e.reports[i]).data, e.connections[i]);
    }
    // every file of the folder loads
    const QDir dir(reportFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.rpt")}, QDir::Files);
    // Without this floor an empty or wrong folder would pass, since the loop below would have
    // nothing to load.
    EXPECT_GE(files.size(), 4);
    for (const QString& f : files) EXPECT_NO_THROW(loadProjectFile(dir.filePath(f))) << f.toStdString();
}

TEST(ReportLayout, ReadsBandsElementsAndPage) {
    const Report r = test::parseReport(QStringLiteral(
        "# comment\n"
        "report R1\n"
        "  page size=A5 orientation=landscape margins=5,6,7,8 fontsize=11\n"
        "  data dsX\n"
        "  columns count=2 gap=4\n"
        "  band groupheader by=grupa height=7 keeptogether\n"
        "    text x=0 y=0 w=50 h=5 bold \"Grupa {grupa} \\\"x\\\" {{a}}\"  # trailing comment\n"
        "  band detail height=5 grow\n"
        "    field x=0 y=0 w=40 h=5 wrap align=right valign=bottom format=\",0.00\" value=\"cant * pret\"\n"
        "    barcode x=40 y=0 w=20 h=5 type=qr value=\"cod\"\n"
        "    line x1=0 y1=5 x2=60 y2=5 width=0.5\n"
        "    box x=0 y=0 w=60 h=5 fill=#eeeeee\n"
        "  band groupfooter by=grupa height=6\n"
        "end\n"));
    EXPECT_EQ(r.name, "R1");
    // A5 is 148 by 210 mm upright; landscape swaps the two sides.
    EXPECT_EQ(r.pageSize, QSizeF(210, 148));
    EXPECT_EQ(r.margins, QMarginsF(5, 6, 7, 8));
    EXPECT_EQ(r.columns, 2);
    // grupa is named by a header and by a footer but counts as one group.
    EXPECT_EQ(r.groupFields(), QStringList{"grupa"});
    ASSERT_EQ(r.bands.size(), 3u);
    const Band& gh = r.bands[0];
    EXPECT_TRUE(gh.keepTogether);
    ASSERT_EQ(gh.elements.size(), 1u);
    // The placeholder cuts the text in two literal pieces. In the second, the escaped quotes have
    // become plain quotes and the doubled braces single ones, so {{a}} is text and not an
    // expression.
    EXPECT_EQ(gh.elements[0].literal, (std::vector<QString>{"Grupa ", " \"x\" {a}"}));
    EXPECT_TRUE(gh.elements[0].font.bold());
    EXPECT_EQ(gh.elements[0].line, 7);
    const Band& d = r.bands[1];
    EXPECT_TRUE(d.grow);
    ASSERT_EQ(d.elements.size(), 4u);
    EXPECT_EQ(d.elements[0].align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(d.elements[0].format, ",0.00");
    EXPECT_EQ(d.elements[1].barcode, BarcodeType::Qr);
    EXPECT_EQ(d.elements[2].kind, ElementKind::Line);
    // A line is given by its two ends; its width is the difference, x2 - x1 = 60.
    EXPECT_DOUBLE_EQ(d.elements[2].w, 60);
    EXPECT_EQ(d.elements[3].fill, QColor("#eeeeee"));
    EXPECT_FALSE(r.needsPageCount());
}

TEST(ReportLayout, BrokenFilesNameTheFileAndTheLine) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"report A\n  band detail height=5\n", 2, "nu este inchis"},
        {"band detail height=5\n", 1, "in afara unui raport"},
        {"report A\n  data d\n  band detail\nend\n", 3, "lipseste atributul height"},
        {"report A\n  data d\n  band middle height=4\nend\n", 3, "tip de banda necunoscut"},
        {"report A\n  data d\n  band detail height=4\n    field x=0 y=0 w=10 h=5 value=\"a +\"\nend\n", 4,
         "se termina prea devreme"},
        {"report A\n  data d\n  band detail height=4\n    field x=0 y=0 w=10 h=5 value=\"sum(a, b)\"\nend\n", 4,
         "numar gresit de argumente"},
        {"report A\n  data d\n  band detail height=4\n    field x=0 y=0 w=10 h=5 value=\"nope(a)\"\nend\n", 4,
         "functie necunoscuta"},
        {"report A\n  data d\n  band detail height=4\n    text x=0 y=0 w=10 h=5 \"open {page()\"\nend\n", 4,
         "lipseste '}'"},
        {"report A\n  data d\n  band detail height=4\n    text x=0 y=0 w=10 h=5 \"unterminated\nend\n", 4,
         "ghilimele neinchise"},
        {"report A\n  data d\n  band detail height=4\n    barcode x=0 y=0 w=10 h=5 type=pdf417 value=\"c\"\nend\n", 4,
         "tip de cod de bare necunoscut"},
        {"report A\n  data d\n  band detail height=4\n    field x=0 y=0 w=500 h=5 value=\"c\"\nend\n", 4,
         "iese din pagina"},
        {"report A\n  data d\n  band detail height=4\n    field x=abc y=0 w=5 h=5 value=\"c\"\nend\n", 4,
         "nu este un numar"},
        {"report A\n  data d\n  band detail height=4 colour=red\nend\n", 3, "atribut necunoscut colour"},
        {"report A\n  data d\n  band groupfooter by=g height=4\nend\n", 3, "nu are antet de grup"},
        {"report A\n  band detail height=4\nend\n", 2, "fara 'data <conexiune>'"},
        {"report A\n  page size=B9\nend\n", 2, "marime de pagina necunoscuta"},
        {"report A\n  labels across=3 down=8 width=80 height=37\nend\n", 2, "nu incap pe pagina"},
        {"report A\n  text x=0 y=0 w=1 h=1 \"t\"\nend\n", 2, "nu este intr-o banda"},
        {"report A\nend\nreport A\nend\n", 3, "apare de doua ori"},
        {"report A\n  frobnicate\nend\n", 2, "cuvant cheie necunoscut"},
    };
    for (const auto& c : cases) {
        try {
            parseProject(QString::fromLatin1(c.text), QStringLiteral("Rv_Test.rpt"));
            // Reached when the parser returns normally; without it a broken layout that was
            // accepted would pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << " -> " << e.message().toStdString();
            // The line is carried twice, as a number and inside the text the operator reads, and
            // both have to agree.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Rv_Test.rpt, linia %1: ").arg(c.line)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.reason))) << e.message().toStdString();
        }
    }
}

TEST(ReportLayout, MissingProjectFileIsAReportError) {
    QTemporaryDir dir;
    try {
        loadProjectFile(dir.filePath("Rv_Nimic.rpt"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("Rv_Nimic.rpt"));
    }
}

TEST(ReportLayout, ExpressionsComputeExactlyOverRowsAndParameters) {
    // The prices are doubles on purpose: 3 * 0.1 has to give exactly 0.3, where binary arithmetic
    // gives 0.30000000000000004.
    auto ds = test::memoryDataset({{"cant", FieldType::Decimal}, {"pret", FieldType::Double}, {"den", FieldType::Text}},
                                  {{Decimal::parse("3"), 0.1, "a"}, {Decimal::parse("0.5"), 0.2, "b"}});
    ReportData data;
    data.bind("dsX", ds.get()).param("Moneda", "Lei");
    EvalContext c;
    c.data = &data;
    c.ds = ds.get();
    c.row = 0;
    // The range for totals includes aggFrom and excludes aggTo, so 0 to 2 takes in both rows:
    // sum(cant * pret) is 0.3 + 0.1 = 0.4. Plain fields read row 0 alone.
    c.aggFrom = 0;
    c.aggTo = 2;
    const struct {
        const char* expr;
        // An empty Value stands for a null result: cant / 0 gives null and does not throw.
        Value expected;
    } cases[] = {
        {"cant * pret", Value(Decimal::parse("0.3"))},
        {"sum(cant * pret)", Value(Decimal::parse("0.4"))},
        {"count()", Value(2)},
        {"max(cant)", Value(Decimal::parse("3"))},
        {"min(cant)", Value(Decimal::parse("0.5"))},
        {"-(cant - 1) / 4", Value(Decimal::parse("-0.5"))},
        {"den + '/' + :Moneda", Value(QString("a/Lei"))},
        {"upper(den) + dsX.den", Value(QString("Aa"))},
        {"format(1234.5, ',0.00')", Value(QString("1.234,50"))}, // Romanian unless the layout says otherwise
        {"words(sum(cant), :Moneda)", Value(QString("trei Lei 50 %"))},
        {"iif(:Nimic, 'da', 'nu')", Value(QString("nu"))},
        {"cant / 0", Value()},
    };
    for (const auto& k : cases) {
        const Value v = parseExpression(QString::fromLatin1(k.expr))->eval(c);
        // Decimal results are compared as numbers, so a case fixes the amount and not the numeric
        // type that eval returns.
        if (k.expected.type() == FieldType::Decimal)
            EXPECT_EQ(v.asDecimal(), k.expected.asDecimal()) << k.expr;
        else
            EXPECT_EQ(v, k.expected) << k.expr;
    }
    EXPECT_THROW(parseExpression("missing_field")->eval(c), ReportError);
}

} // namespace

namespace {

TEST(ReportLayout, TheReportFolderComesFromTheEnvironmentBeforeTheDefault) {
    QTemporaryDir dir;
    // Borrows the name of a shipped project but holds another report, so the list of reports shows
    // which folder was read.
    QFile f(dir.filePath("Rv_Retail.rpt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("report Doar_Aici\nend\n");
    // The text has to be flushed to disk before loadProject opens the file.
    f.close();
    qputenv("QIR_RPT_FOLDER", dir.path().toUtf8());
    EXPECT_EQ(reportFolder(), dir.path());
    EXPECT_EQ(loadProject("Rv_Retail").reportNames(), QStringList{"Doar_Aici"});
    // Left set, the variable would send later loads to a temporary folder that is deleted when
    // this test ends.
    qunsetenv("QIR_RPT_FOLDER");
    EXPECT_EQ(loadProject("Rv_Retail").reportNames(), (QStringList{"Cod_Bare", "Eticheta"}));
}

} // namespace

namespace {

// Damaged copies of a shipped project (characters dropped, doubled or
// replaced) are either read or refused with a LayoutError, never anything else.
TEST(ReportLayout, DamagedFilesAreRefusedNeverCrash) {
    QFile f(QDir(reportFolder()).filePath("Rv_ListareCh_INC.rpt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString good = QString::fromUtf8(f.readAll());
    // A fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(17);
    const QString noise = QStringLiteral("\"{}()=#,.:'x9 \n");
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        QString text = good;
        for (int k = 0; k < 3; ++k) {
            // The position is drawn from the current length, because the earlier hits of the round
            // may have shortened or lengthened the text.
            const int at = int(rng() % unsigned(text.size()));
            switch (rng() % 3) {
                case 0:
                    // Qt stops at the end of the string when the count runs past it, so a hit near
                    // the end needs no check of its own.
                    text.remove(at, 1 + int(rng() % 8));
                    break;
                case 1:
                    text.insert(at, text.mid(at, 1 + int(rng() % 8)));
                    break;
                default:
                    text[at] = noise[int(rng() % unsigned(noise.size()))];
            }
        }
        try {
            parseProject(text, "Rv_ListareCh_INC.rpt");
        } catch (const LayoutError& e) {
            ++refused;
            EXPECT_TRUE(e.message().startsWith("Rv_ListareCh_INC.rpt, linia ")) << e.message().toStdString();
            EXPECT_GE(e.line(), 1);
            // The last line may lack a line break, hence one more than the number of breaks.
            EXPECT_LE(e.line(), text.count('\n') + 1);
        }
    }
    // A reader that accepted everything would pass the loop above, so more than a quarter of the
    // 400 copies must be refused.
    EXPECT_GT(refused, 100);
}

} // namespace
