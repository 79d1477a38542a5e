// Producing reports: bands, groups and totals, columns, label sheets,
// "page n of m", the output formats, bar codes, the preview.
#include "core/Dialogs.h"
#include "core/grid/DisplayFormat.h"
#include "core/report/AmountInWords.h"
#include "core/report/ReportPreview.h"
#include "report_fixture.h"
#include "support/FakeDialogs.h"
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qir;
using namespace qir::report;
using test::memoryDataset;
using test::parseReport;

namespace {

// Keeps every page's items (what the sinks receive).
struct Pages : PageSink {
    QSizeF size;
    std::vector<Page> pages;
    void beginDocument(const QSizeF& s, const QString&) override { size = s; }
    void page(int n, const Page& items) override {
        // Pages have to arrive numbered from 1, in order and without gaps, so a test that renders
        // into this sink checks the numbering as well.
        EXPECT_EQ(n, int(pages.size()) + 1);
        pages.push_back(items);
    }
    // The index counts from 0, unlike the number that page() receives. at() throws for a page that
    // was not produced.
    QStringList texts(int page) const {
        QStringList out;
        for (const PageItem& it : pages.at(size_t(page)))
            if (it.kind == PageItem::Text) out << it.text;
        return out;
    }
    // Matches the whole text and returns the first hit, or nullptr when the page does not hold it.
    // The pointer leads into pages and is good as long as pages is not changed.
    const PageItem* find(int page, const QString& text) const {
        for (const PageItem& it : pages.at(size_t(page)))
            if (it.kind == PageItem::Text && it.text == text) return &it;
        return nullptr;
    }
};

// The receipt: 200 lines of financial documents in three kinds.
struct Receipt {
    // The datasets are owned here while data is bound to plain pointers to them, so a Receipt has
    // to outlive the renders that use its data.
    std::unique_ptr<Dataset> firma, chInc, partener, list;
    ReportData data;
    // Added up while the rows are made, apart from the report's own sums, so that the two can be
    // compared.
    Decimal total;
    std::map<QString, Decimal> byKind;
    std::map<QString, int> countByKind;
    Receipt(int lines = 200) {
        firma = memoryDataset({{"eu", FieldType::Text}, {"adresa", FieldType::Text}},
                              {{"SC Rivizuvoz SRL", "Str. Lunga 1, Brasov"}});
        chInc = memoryDataset({{"nr_doc", FieldType::Text},
                               {"data_doc", FieldType::Date},
                               {"val_mon", FieldType::Decimal},
                               {"moneda", FieldType::Text},
                               {"reprezentind", FieldType::Text}},
                              {});
        partener = memoryDataset({{"partener", FieldType::Text}}, {{"Client Unu SRL"}});
        std::vector<std::vector<Value>> rows;
        const char* kinds[] = {"Ch_INC", "OP_INC", "Comp"};
        for (int i = 0; i < lines; ++i) {
            // With 200 lines, i from 0 to 66 gives Ch_INC, 67 to 133 gives OP_INC and 134 to 199
            // gives Comp. The index stays below 3 because i is below lines.
            const QString kind = QString::fromLatin1(kinds[i * 3 / lines]); // sorted by kind
            const Decimal v = Decimal::parse(QStringLiteral("%1.%2").arg(10 + i * 7).arg(i % 100, 2, 10, QChar('0')));
            total += v;
            byKind[kind] += v;
            ++countByKind[kind];
            // The number printed is the row's index plus one; the check of the carried totals
            // relies on this to get from a printed number back to its row.
            rows.push_back({QDate(2026, 1, 1).addDays(i % 300), kind, QStringLiteral("N%1").arg(i + 1), v});
        }
        list = memoryDataset({{"data_doc_fin", FieldType::Date},
                              {"tip_doc_fin", FieldType::Text},
                              {"nr_doc_fin", FieldType::Text},
                              {"val_incasata", FieldType::Decimal}},
                             std::move(rows));
        // Loaded after the loop because the amount of the receipt is the total of all its lines.
        chInc->loadRows({{QString("CH77"), QDate(2026, 3, 2), total, QString("Lei"), QString("Incasare facturi")}});
        // RvDSC_Ch_INC and RvDSC_Doc_Ch_INC share one dataset, so loading new rows into chInc
        // changes what both connections show.
        data.bind("RvDSC_Firma", firma.get())
            .bind("RvDSC_Ch_INC", chInc.get())
            .bind("RvDSC_Doc_Ch_INC", chInc.get())
            .bind("RvDSCPartener", partener.get())
            .bind("RvDSCdoc_fin_show", list.get())
            .param("SumaInLitere", NumarInLitere(total, "Lei"));
    }
};

// Amounts as Romanian documents write them: "6.750.271,92".
QString money(const Decimal& d) { return grid::formatDecimal(d, ",0.00", {u'.', u','}); }
// Undoes money(). The thousands dots have to go before the comma becomes a dot; in the other order
// the decimal point would be removed as well and 10,50 would read 1050.
Decimal fromMoney(QString t) { return Decimal::parse(t.remove(u'.').replace(u',', u'.')); }

TEST(ReportRender, ReceiptGroupsTotalsWordsAndPageBreaksOn200Lines) {
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    Receipt rc;
    Pages out;
    const int n = renderReport(r, rc.data, out);
    // With four pages or more there are pages in the middle, which have neither the receipt's
    // header nor its summary.
    ASSERT_GE(n, 4);
    ASSERT_EQ(int(out.pages.size()), n);
    QStringList all;
    int details = 0;
    for (int p = 0; p < n; ++p) {
        const QStringList t = out.texts(p);
        all << t;
        // every page: the column titles and "Pagina p din n" at the foot
        EXPECT_TRUE(t.contains("Valoare")) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(n))) << p;
        const PageItem* foot = out.find(p, QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(n));
        ASSERT_TRUE(foot);
        // The footer text starts at 280 mm on an A4 page of 297 mm. The check below holds the
        // other texts above 279 mm, except the "Transport" line, which is left out of it.
        EXPECT_NEAR(foot->rect.top(), 297 - 12 - 6 + 1, 0.01);
        // nothing is drawn over the page footer
        for (const PageItem& it : out.pages[size_t(p)])
            if (it.kind == PageItem::Text && !it.text.startsWith("Pagina") && !it.text.startsWith("Transport"))
                EXPECT_LE(it.rect.bottom(), 297 - 12 - 6 + 0.01) << it.text.toStdString();
        // A document number is a text of its own, so the anchored pattern counts one hit per
        // detail row and passes over longer texts with an N and digits in them.
        details += int(t.filter(QRegularExpression("^N\\d+$")).size());
    }
    EXPECT_EQ(details, 200);
    // header of the first page only, with the words of the parameter
    EXPECT_TRUE(out.texts(0).contains("CHITANTA"));
    EXPECT_FALSE(out.texts(1).contains("CHITANTA"));
    // QStringList::contains compares whole entries, so the amount, the currency and the words have
    // to come out as one single text with exactly this spacing.
    EXPECT_TRUE(all.contains("suma de " + money(rc.total) + " Lei, adica " + NumarInLitere(rc.total, "Lei")));
    // a group header and a footer per kind with its own total and count
    for (const auto& [kind, sum] : rc.byKind) {
        EXPECT_EQ(all.count("Documente " + kind), 1);
        // From twenty on, the count takes "de" before the noun, and the line below expects that
        // form. With 200 lines the kinds hold 67, 67 and 66 documents; a receipt of a few lines
        // would need the other form.
        ASSERT_GE(rc.countByKind[kind], 20);
        EXPECT_EQ(all.count(QStringLiteral("Total %1 (%2 de documente)").arg(kind).arg(rc.countByKind[kind])), 1);
        EXPECT_TRUE(all.contains(money(sum))) << kind.toStdString();
    }
    // summary: grand total and the amount in words computed from the rows
    const PageItem* words = nullptr;
    // There is no break, so the last matching text of the last page is the one kept.
    for (const PageItem& it : out.pages.back())
        if (it.text.startsWith("Adica: ")) words = &it;
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text, "Adica: " + NumarInLitere(rc.total, "Lei"));
    EXPECT_TRUE(out.texts(n - 1).contains(money(rc.total)));
    // "Transport pagina" carries the total of every row up to the page's
    // last: it grows by the page's own rows and the last page's is the total
    Decimal carried;
    // first is how many rows the earlier pages have printed, which is also the index of the next
    // row.
    int transports = 0, first = 0;
    for (int p = 0; p < n; ++p) {
        // Becomes the highest document number on the page. A page without detail rows leaves it
        // equal to first, so nothing is added and the carried total has to stay the same.
        int last = first;
        for (const QString& t : out.texts(p)) {
            const auto m = QRegularExpression("^N(\\d+)$").match(t);
            if (m.hasMatch()) last = std::max(last, m.captured(1).toInt());
        }
        // Numbers start at 1 and indexes at 0: if the page goes from N41 to N80, first is 40 and
        // last is 80, and rows 40 to 79 are added.
        for (int i = first; i < last; ++i) carried += rc.list->valueAt(i, 3).asDecimal();
        first = last;
        for (const QString& t : out.texts(p))
            if (t.startsWith("Transport pagina: ")) {
                ++transports;
                // "Transport pagina: " is 18 characters long, so mid(18) leaves the bare amount.
                // It is read back into a Decimal and compared exactly, without a tolerance.
                EXPECT_EQ(fromMoney(t.mid(18)), carried) << "page " << p + 1;
            }
    }
    // One carried total per page, no more and no less; without this count a page that lacks the
    // line would skip its check.
    EXPECT_EQ(transports, n);
    EXPECT_EQ(carried, rc.total);
}

// Romanian documents write amounts with a thousands dot and a decimal comma;
// a layout may ask for the other way; a count of one is singular.
TEST(ReportRender, NumbersAreRomanianUnlessTheLayoutSaysOtherwise) {
    // 6750271.915 lies exactly halfway between two cents and has to round up to ,92. It is kept as
    // a Decimal because a double cannot hold it exactly.
    auto ds =
        memoryDataset({{"v", FieldType::Decimal}, {"d", FieldType::Double}}, {{Decimal::parse("6750271.915"), 1234.5}});
    ReportData data;
    data.bind("d", ds.get());
    // Starts with a line break because it is appended to the page statement, where the second
    // layout adds numbers=en.
    const QString body =
        "\n data d\n band detail height=5\n"
        "  field x=0 y=0 w=40 h=5 format=\",0.00\" value=\"v\"\n"
        "  field x=40 y=0 w=40 h=5 value=\"v\"\n"
        "  text x=80 y=0 w=60 h=5 \"{format(d, ',0.00')} / {plural(count(), 'document', 'documente')}\"\n"
        "end\n";
    Pages ro, en;
    renderReport(parseReport("report R\n page size=A4" + body), data, ro);
    renderReport(parseReport("report E\n page size=A4 numbers=en" + body), data, en);
    // The field without a format keeps all its decimals and gets no thousands separator, yet its
    // decimal sign still follows the setting of the page.
    EXPECT_EQ(ro.texts(0), (QStringList{"6.750.271,92", "6750271,915", "1.234,50 / 1 document"}));
    EXPECT_EQ(en.texts(0), (QStringList{"6,750,271.92", "6750271.915", "1,234.50 / 1 document"}));
    EXPECT_THROW(parseReport("report X\n page numbers=fr\nend\n"), LayoutError);
    // the plural of Romanian counts: "de" from twenty on
    const struct {
        // The last two digits decide: 101 and 119 end in 01 and 19 and go without "de", while 120
        // and 200 end in 20 and 00 and take it. Zero itself goes without it, and 1 alone is
        // singular.
        int n;
        const char* text;
    } counts[] = {{0, "0 documente"},     {1, "1 document"},         {2, "2 documente"},
                  {19, "19 documente"},   {20, "20 de documente"},   {101, "101 documente"},
                  {119, "119 documente"}, {120, "120 de documente"}, {200, "200 de documente"}};
    for (const auto& c : counts) {
        auto one = memoryDataset({{"n", FieldType::Int}}, {{c.n}});
        ReportData d1;
        d1.bind("d", one.get());
        Pages out;
        renderReport(parseReport("report P\n data d\n band detail height=5\n"
                                 "  text x=0 y=0 w=60 h=5 \"{plural(n, 'document', 'documente')}\"\nend\n"),
                     d1, out);
        EXPECT_EQ(out.texts(0), QStringList{QString::fromLatin1(c.text)}) << c.n;
    }
}

// Every text of a rendered receipt fits its box: measured with the fonts the
// PDF is drawn with, no text is wider than its box unless it wraps, none is
// taller, and no two texts of a page overlap. Amounts in words up to the
// largest, a long "reprezentind" and a storno (negative amounts).
TEST(ReportRender, EveryTextOfAReceiptFitsItsBox) {
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    const QString longReason = QStringLiteral("Incasare facturi emise in luna noiembrie pentru lucrari de service, "
                                              "piese de schimb si transport conform contractului cadru nr. 1234 "
                                              "din 12.01.2026 si actelor aditionale 1, 2 si 3");
    // Chosen for their length in words and figures: 2147483647 is the largest signed 32-bit whole
    // number, the negative amount adds the sign, and 0.5 has no whole part.
    const char* amounts[] = {"17777777.77", "2147483647.99", "777777.77", "-1234567.89", "0.5"};
    for (const char* a : amounts) {
        SCOPED_TRACE(a);
        // Three lines give one line of each kind, since i * 3 / 3 is i. The list stays short but
        // each kind still gets its group.
        Receipt rc(3);
        const Decimal amount = Decimal::parse(QString::fromLatin1(a));
        // a storno: the lines are negative too
        if (amount.sign() < 0) {
            std::vector<std::vector<Value>> rows;
            for (int k = 0; k < rc.list->recordCount(); ++k)
                rows.push_back({rc.list->valueAt(k, 0), rc.list->valueAt(k, 1), rc.list->valueAt(k, 2),
                                Value(-rc.list->valueAt(k, 3).asDecimal())});
            // Replaces the rows only after the loop has read the old ones, since the new rows are
            // built from them.
            rc.list->loadRows(std::move(rows));
        }
        rc.chInc->loadRows({{QString("CH78"), QDate(2026, 3, 2), amount, QString("Lei"), longReason}});
        // The constructor set the words for its own total; they are dropped here so that the words
        // of this amount take their place.
        rc.data.params.clear();
        rc.data.param("SumaInLitere", NumarInLitere(amount, "Lei"));
        Pages out;
        ASSERT_NO_THROW(renderReport(r, rc.data, out));
        ASSERT_FALSE(out.pages.empty());
        bool sawWords = false, sawReason = false, sawSummaryWords = false;
        for (size_t p = 0; p < out.pages.size(); ++p) {
            std::vector<const PageItem*> texts;
            for (const PageItem& it : out.pages[p])
                if (it.kind == PageItem::Text) texts.push_back(&it);
            for (const PageItem* it : texts) {
                const std::string t = it->text.toStdString();
                // Measured with the item's own font at the width of its box. For a wrapped text
                // the height is the critical side, for an unwrapped one the width.
                const QSizeF need = textSizeMm(it->font, it->rect.width(), it->text, it->wrap);
                EXPECT_LE(need.width(), it->rect.width() + 0.01) << t;
                EXPECT_LE(need.height(), it->rect.height() + 0.01) << t;
                // No box may reach past 195 mm on a page 210 mm wide; a text could fit its box and
                // still stand in the margin.
                EXPECT_LE(it->rect.right(), 210 - 15 + 0.01) << t;
                // The three flags prove that the long texts were really drawn. A report that
                // dropped them would otherwise pass all the size checks.
                sawWords = sawWords || it->text.endsWith(NumarInLitere(amount, "Lei"));
                sawReason = sawReason || it->text == "reprezentind " + longReason;
                sawSummaryWords = sawSummaryWords || it->text.startsWith("Adica: ");
            }
            // Starting j after i takes each pair of a page once and does not compare a text with
            // itself.
            for (size_t i = 0; i < texts.size(); ++i)
                for (size_t j = i + 1; j < texts.size(); ++j) {
                    // Boxes that share an edge do not overlap; the shared area has to exceed 0.01
                    // mm in both directions to count.
                    const QRectF both = texts[i]->rect.intersected(texts[j]->rect);
                    EXPECT_FALSE(both.width() > 0.01 && both.height() > 0.01)
                        << texts[i]->text.toStdString() << " overlaps " << texts[j]->text.toStdString();
                }
        }
        EXPECT_TRUE(sawWords && sawReason && sawSummaryWords);
    }
}

// A bar code that cannot be written does not stop the others: its label
// shows the code as text and the run names it.
TEST(ReportRender, ABadBarCodeIsNamedAndTheOtherLabelsPrint) {
    const Report r = loadProject("Rv_Retail").report("Cod_Bare");
    std::vector<std::vector<Value>> rows;
    // The first and the last code have correct check digits. The second has 8 where 594123456789
    // needs 9, and the third, read as an EAN-8, ends in 5 where 5941234 needs 2.
    const QStringList codes = {"5941234567899", "5941234567898", "59412345", "5940001000010"};
    for (int i = 0; i < codes.size(); ++i)
        rows.push_back({i + 1, QStringLiteral("Articol %1").arg(i + 1), codes[i], 1.5, 1.79, QString("buc")});
    auto ds = memoryDataset({{"id", FieldType::Int},
                             {"articol", FieldType::Text},
                             {"cod_bare", FieldType::Text},
                             {"pret", FieldType::Double},
                             {"pret_cu_tva", FieldType::Double},
                             {"um", FieldType::Text}},
                            rows);
    ReportData data;
    data.bind("dsCod_Bare", ds.get());
    Pages out;
    QStringList unprintable;
    // The optional last argument collects an entry for each code that could not be drawn, and the
    // call still returns the number of pages instead of throwing.
    ASSERT_EQ(renderReport(r, data, out, &unprintable), 1);
    QStringList printed;
    // The good codes have to stay in row order, which shows that a bad one between them neither
    // stops nor shifts the run.
    for (const PageItem& it : out.pages[0])
        if (it.kind == PageItem::Barcode) printed << it.barcode->data;
    EXPECT_EQ(printed, (QStringList{"5941234567899", "5940001000010"}));
    ASSERT_EQ(unprintable.size(), 2);
    EXPECT_TRUE(unprintable[0].contains("5941234567898")) << unprintable[0].toStdString();
    EXPECT_TRUE(unprintable[1].contains("59412345")) << unprintable[1].toStdString();
    EXPECT_TRUE(out.texts(0).contains("5941234567898")) << "the bad code is shown as text on its label";
    // All four article names are there, so a label with a bad code keeps its other texts.
    EXPECT_EQ(out.texts(0).filter(QRegularExpression("^Articol \\d$")).size(), 4);
}

TEST(ReportRender, KeepTogetherStartsAGroupThatWouldBeSplitOnANewPage) {
    // page of 100 mm: 80 mm of room; groups of 6 lines (6*5+2*5 = 40 mm)
    const QString layout =
        QStringLiteral("report G\n page size=100x100 margins=10\n data d\n"
                       " band groupheader by=g height=5 %1\n  text x=0 y=0 w=50 h=5 \"H {g}\"\n"
                       " band detail height=5\n  field x=0 y=0 w=50 h=5 value=\"v\"\n"
                       " band groupfooter by=g height=5\n  text x=0 y=0 w=50 h=5 \"F {g} {sum(v)}\"\nend\n");
    std::vector<std::vector<Value>> rows;
    // Group g holds the values from g * 10 to g * 10 + 5. The first value marks where the group
    // starts, and the sum is 60 * g + 15: group 1 holds 10 to 15, which add up to 75.
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 6; ++i) rows.push_back({g, g * 10 + i});
    // first group takes 40 mm; a 5 mm filler title pushes the second over the edge
    auto ds = memoryDataset({{"g", FieldType::Int}, {"v", FieldType::Int}}, rows);
    ReportData data;
    data.bind("d", ds.get());
    for (bool keep : {false, true}) {
        Report r = parseReport(layout.arg(keep ? "keeptogether" : ""));
        // The empty title takes 5 mm, so two groups need 5 + 40 + 40 = 85 mm of the 80 available.
        // Without it both would fit exactly and nothing would be split in either run.
        r.bands.insert(r.bands.begin(),
                       parseReport("report T\n page size=100x100 margins=10\n band title height=5\nend\n").bands[0]);
        Pages out;
        renderReport(r, data, out);
        // every group kept whole: each page starts with a group header
        bool split = false;
        // A group counts as split when a page holds its first value without its footer, or its
        // footer without its first value.
        for (const Page& p : out.pages) {
            const QStringList t = [&] {
                QStringList l;
                for (const auto& it : p) l << it.text;
                return l;
            }();
            for (int g = 0; g < 3; ++g)
                if (t.contains(QStringLiteral("%1").arg(g * 10)) !=
                    t.contains(QStringLiteral("F %1 %2").arg(g).arg(g * 60 + 15)))
                    split = true;
        }
        EXPECT_EQ(split, !keep) << "keeptogether " << keep;
        // Both ways make two pages. Kept together, page 1 takes the title and one group, 45 mm,
        // and page 2 takes the other two groups, which fill its 80 mm exactly.
        ASSERT_EQ(out.pages.size(), 2u);
        EXPECT_EQ(out.pages[1].front().text == "H 1", keep); // kept: the second group opens page 2
    }
}

TEST(ReportRender, EveryBandKindInItsPlace) {
    const Report r = parseReport("report B\n page size=100x100 margins=10\n data d\n"
                                 " band title height=10\n  text x=0 y=0 w=80 h=5 \"TITLE\"\n"
                                 " band pageheader height=5\n  text x=0 y=0 w=80 h=5 \"HEAD {page()}\"\n"
                                 " band detail height=10\n  field x=0 y=0 w=80 h=5 value=\"n\"\n"
                                 " band summary height=10\n  text x=0 y=0 w=80 h=5 \"SUM {sum(n)}\"\n"
                                 " band pagefooter height=5\n  text x=0 y=0 w=80 h=5 \"FOOT {page()}\"\nend\n");
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 10; ++i) rows.push_back({i});
    auto ds = memoryDataset({{"n", FieldType::Int}}, rows);
    ReportData data;
    data.bind("d", ds.get());
    Pages out;
    ASSERT_EQ(renderReport(r, data, out), 2);
    // page 1: title at the top, header under it, 6 rows (80 - 10 - 5 - 5 = 60 mm)
    EXPECT_EQ(out.find(0, "TITLE")->rect.top(), 10);
    EXPECT_EQ(out.find(0, "HEAD 1")->rect.top(), 20);
    EXPECT_EQ(out.find(0, "1")->rect.top(), 25);
    EXPECT_EQ(out.find(0, "6")->rect.top(), 75);
    // Row 7 would run from 85 to 95 mm, where the page footer stands, so it has to move to page 2.
    EXPECT_EQ(out.find(0, "7"), nullptr);
    // The footer is fixed to the foot of the page, at 100 - 10 - 5 = 85 mm, wherever the rows end.
    EXPECT_EQ(out.find(0, "FOOT 1")->rect.top(), 85);
    EXPECT_EQ(out.find(1, "HEAD 2")->rect.top(), 10);
    EXPECT_EQ(out.find(1, "7")->rect.top(), 15);
    // Page 2 has its header at 10 and four rows from 15 to 55. The summary follows right below the
    // last row, and its sum of 55 covers the rows of both pages.
    EXPECT_EQ(out.find(1, "SUM 55")->rect.top(), 55);
    EXPECT_EQ(out.texts(1).filter("TITLE").size(), 0);
}

TEST(ReportRender, ColumnsFlowDownThenAcross) {
    const Report r = parseReport("report C\n page size=100x60 margins=10\n data d\n columns count=2 gap=4\n"
                                 " band detail height=10\n  field x=0 y=0 w=38 h=5 value=\"n\"\nend\n");
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 9; ++i) rows.push_back({i});
    auto ds = memoryDataset({{"n", FieldType::Int}}, rows);
    ReportData data;
    data.bind("d", ds.get());
    Pages out;
    ASSERT_EQ(renderReport(r, data, out), 2); // 4 a column, 8 a page
    EXPECT_EQ(out.find(0, "4")->rect.topLeft(), QPointF(10, 40));
    // The 80 mm between the margins, less the gap of 4, give two columns of 38 mm, so the second
    // starts at 10 + 38 + 4 = 52. It begins at the top again once four rows of 10 mm have filled
    // the first.
    EXPECT_EQ(out.find(0, "5")->rect.topLeft(), QPointF(52, 10));
    EXPECT_EQ(out.find(1, "9")->rect.topLeft(), QPointF(10, 10));
}

TEST(ReportRender, DetailBandGrowsWithLongText) {
    const Report r = parseReport("report W\n page size=100x200 margins=10\n data d\n"
                                 " band detail height=5 grow\n  field x=0 y=0 w=30 h=5 wrap value=\"t\"\nend\n");
    const QString longText = QStringLiteral("cuvant ").repeated(40).trimmed();
    auto ds = memoryDataset({{"t", FieldType::Text}}, {{longText}, {QString("scurt")}});
    ReportData data;
    data.bind("d", ds.get());
    Pages out;
    renderReport(r, data, out);
    // The wrapped text remains one item and is found by its full string, not line by line.
    const PageItem* first = out.find(0, longText);
    const PageItem* second = out.find(0, "scurt");
    ASSERT_TRUE(first && second);
    // The expected height is measured with the font the item was drawn in, so the test does not
    // depend on the fonts of the machine.
    const double needed = textHeightMm(first->font, 30, longText);
    // Makes sure the sample really is too tall: a text that fitted the 5 mm band would not show
    // any growth.
    EXPECT_GT(needed, 20);
    EXPECT_NEAR(first->rect.height(), needed, 0.01);
    EXPECT_NEAR(second->rect.top(), 10 + needed, 0.01); // the next row starts below the grown one
}

TEST(ReportRender, LabelSheetsFillCellsAcrossThenDown) {
    const Report r = loadProject("Rv_Retail").report("Cod_Bare"); // 3 x 8, 70 x 37
    std::vector<std::vector<Value>> rows;
    for (int i = 1; i <= 50; ++i)
        rows.push_back({i, QStringLiteral("Articol %1").arg(i), QString("5941234567899"), 1.5, 1.79, QString("buc")});
    auto ds = memoryDataset({{"id", FieldType::Int},
                             {"articol", FieldType::Text},
                             {"cod_bare", FieldType::Text},
                             {"pret", FieldType::Double},
                             {"pret_cu_tva", FieldType::Double},
                             {"um", FieldType::Text}},
                            rows);
    ReportData data;
    data.bind("dsCod_Bare", ds.get());
    Pages out;
    ASSERT_EQ(renderReport(r, data, out), 3); // 24 + 24 + 2
    // The name stands 3 mm and 2.5 mm inside its cell, and the first cell starts at the corner of
    // the sheet. The next cell across adds 70 mm, the next row 37 mm.
    EXPECT_EQ(out.find(0, "Articol 1")->rect.topLeft(), QPointF(3, 2.5));
    EXPECT_EQ(out.find(0, "Articol 2")->rect.topLeft(), QPointF(73, 2.5));
    EXPECT_EQ(out.find(0, "Articol 4")->rect.topLeft(), QPointF(3, 39.5));
    // Label 24 has index 23: column 23 % 3 = 2 gives 3 + 140 = 143, and row 23 / 3 = 7 is the last
    // row of the sheet.
    EXPECT_EQ(out.find(0, "Articol 24")->rect.topLeft(), QPointF(143, 2.5 + 7 * 37));
    // Two full sheets take 48 labels, so label 50 is the second one on page 3.
    EXPECT_EQ(out.find(2, "Articol 50")->rect.topLeft(), QPointF(73, 2.5));
    int codes = 0;
    for (const auto& p : out.pages)
        for (const auto& it : p) codes += it.kind == PageItem::Barcode;
    EXPECT_EQ(codes, 50);
}

// The parser accepts this layout, because neither fault can be seen without data. Rendering fails
// first on the connection and then, once dsLipsa is bound, on the field, which is reported with
// its line in the layout.
TEST(ReportRender, UnboundConnectionsAndMissingFieldsAreReported) {
    const Report r = parseReport(
        "report M\n data dsLipsa\n band detail height=5\n  field x=0 y=0 w=10 h=5 value=\"nu_exista\"\nend\n");
    Pages out;
    try {
        renderReport(r, ReportData(), out);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("dsLipsa")) << e.message().toStdString();
    }
    auto ds = memoryDataset({{"a", FieldType::Int}}, {{1}});
    ReportData data;
    data.bind("dsLipsa", ds.get());
    try {
        renderReport(r, data, out);
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.message().contains("linia 4")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("nu_exista")) << e.message().toStdString();
    }
}

// ---- files ------------------------------------------------------------------

TEST(ReportOutput, PdfTextReadsBack) {
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    Receipt rc;
    QTemporaryDir dir;
    const QString path = dir.filePath("chitanta.pdf");
    const int n = writeReport(r, rc.data, OutputFormat::Pdf, path);
    const QStringList pages = test::pdfPages(path);
    ASSERT_EQ(pages.size(), n);
    EXPECT_TRUE(pages[0].contains("CHITANTA"));
    EXPECT_TRUE(pages[0].contains("SC Rivizuvoz SRL"));
    // The character after N1 matters: a plain search for N1 would also be satisfied by N10 or
    // N100.
    EXPECT_TRUE(pages[0].contains("N1\n") || pages[0].contains("N1 "));
    // Just the first 40 characters are compared, since a long amount in words may wrap and read
    // back with a line break inside it.
    EXPECT_TRUE(pages.last().contains(NumarInLitere(rc.total, "Lei").left(40)));
    EXPECT_TRUE(pages.last().contains(money(rc.total)));
    for (int p = 0; p < n; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Pagina %1 din %2").arg(p + 1).arg(n))) << p;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chitanta.pdf"}); // no temporary left
}

TEST(ReportOutput, HtmlTextAndRtfCarryTheSameContent) {
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    // Twenty lines are enough here; N20 is then the last row, so finding it shows that the list
    // was written to its end.
    Receipt rc(20);
    QTemporaryDir dir;
    const struct {
        OutputFormat f;
        const char* file;
    } outs[] = {{OutputFormat::Html, "c.html"}, {OutputFormat::Text, "c.txt"}, {OutputFormat::Rtf, "c.rtf"}};
    for (const auto& o : outs) {
        const QString path = dir.filePath(o.file);
        // The format follows from the extension of the file name, and it has to be the one passed
        // to writeReport below.
        EXPECT_EQ(formatForFile(path), o.f);
        writeReport(r, rc.data, o.f, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text.contains("CHITANTA")) << o.file;
        EXPECT_TRUE(text.contains("N20")) << o.file;
        EXPECT_TRUE(text.contains(money(rc.total))) << o.file;
        EXPECT_TRUE(text.contains(NumarInLitere(rc.total, "Lei").left(30))) << o.file;
    }
    QFile txt(dir.filePath("c.txt"));
    txt.open(QIODevice::ReadOnly);
    const QString t = QString::fromUtf8(txt.readAll());
    // plain text keeps the columns: the value right-aligned on the row of its number
    const QStringList lines = t.split('\n');
    // The pattern takes the row of N1 and leaves out N10 to N19. If no line matches, value(0)
    // gives an empty string and the check below fails without reading outside the list.
    const QString row = lines.filter(QRegularExpression("\\bN1$|\\bN1\\s")).value(0);
    EXPECT_TRUE(row.trimmed().endsWith("10,00")) << row.toStdString();
    QFile html(dir.filePath("c.html"));
    html.open(QIODevice::ReadOnly);
    EXPECT_TRUE(html.readAll().contains("<div class=\"page\" id=\"p1\">"));
    QFile rtf(dir.filePath("c.rtf"));
    rtf.open(QIODevice::ReadOnly);
    const QByteArray rt = rtf.readAll();
    EXPECT_TRUE(rt.startsWith("{\\rtf1"));
    // An RTF document is one group in braces, so a missing closing brace would mean that the
    // output was cut short.
    EXPECT_TRUE(rt.trimmed().endsWith("}"));
}

TEST(ReportOutput, AFailureLeavesNoFileAndKeepsAnEarlierOne) {
    const Report r = parseReport("report F\n page size=A4\n data d\n band detail height=5\n"
                                 "  field x=0 y=0 w=40 h=5 value=\"2 * x\"\nend\n");
    // the 30th row's value is no number: the product fails there
    std::vector<std::vector<Value>> rows;
    // The column is text: "1.5" can be used as a number in the product while "abc" cannot. With 29
    // good rows before it, the failure comes in the middle of the run and not at its start.
    for (int i = 1; i <= 40; ++i) rows.push_back({QString(i == 30 ? "abc" : "1.5")});
    auto ds = memoryDataset({{"x", FieldType::Text}}, rows);
    ReportData data;
    data.bind("d", ds.get());
    QTemporaryDir dir;
    for (const char* name : {"new.pdf", "old.pdf", "x.html", "x.txt", "x.rtf"}) {
        const QString path = dir.filePath(name);
        if (QString(name) == "old.pdf") {
            // This target already exists when the report fails, which stands for a user saving
            // over an earlier document.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write("earlier");
        }
        try {
            writeReport(r, data, formatForFile(path), path);
            ADD_FAILURE() << name;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.message().contains("test.rpt")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("abc")) << e.message().toStdString();
        }
    }
    // The listing shows at once that no new target was created and that no temporary file stayed
    // behind; the earlier document must then still hold its old bytes.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.pdf"});
    QFile f(dir.filePath("old.pdf"));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), "earlier");
}

TEST(ReportOutput, BarcodesDecodeFromThePdf) {
    const struct {
        // auto picks the symbology from the data: thirteen digits become an EAN-13, and text with
        // letters and a space becomes a CODE-128.
        const char* type;
        const char* data;
        const char* zbarType;
        // Differs from data in the second case alone. The twelve digits have the weighted sum 131,
        // so the check digit that takes it to 140 is 9.
        const char* decoded;
    } cases[] = {
        {"ean13", "5941234567899", "EAN-13", "5941234567899"},
        {"ean13", "594123456789", "EAN-13", "5941234567899"}, // check digit added
        {"ean8", "96385074", "EAN-8", "96385074"},
        {"code128", "ART-00042/x", "CODE-128", "ART-00042/x"},
        {"auto", "5941234567899", "EAN-13", "5941234567899"},
        {"auto", "COD 17", "CODE-128", "COD 17"},
        {"qr", "https://example.test/articol?id=42", "QR-Code", "https://example.test/articol?id=42"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const ReportProject p =
            parseProject(QString::fromLatin1("report BC\n page size=A4 margins=10\n data d\n"
                                             " band detail height=60\n"
                                             "  barcode x=0 y=0 w=60 h=30 type=%1 value=\"c\"\nend\n")
                             .arg(c.type),
                         "bc.rpt");
        auto ds = memoryDataset({{"c", FieldType::Text}}, {{QString::fromLatin1(c.data)}});
        ReportData data;
        data.bind("d", ds.get());
        // The cases share one file name and each run replaces the file before it, so the bytes
        // examined after the loop are those of the last case, the QR code.
        const QString path = dir.filePath("bc.pdf");
        writeReport(p.reports[0], data, OutputFormat::Pdf, path);
        const auto found = test::decodeBarcodes(path, 0);
        // Exactly one symbol, so neither a code that cannot be read nor a second reading of some
        // other part of the page gets through.
        ASSERT_EQ(found.size(), 1u) << c.type << " " << c.data;
        EXPECT_EQ(found[0].type, c.zbarType);
        EXPECT_EQ(found[0].data, c.decoded);
    }
    // drawn as vectors: the PDF holds no picture of the code
    QFile f(dir.filePath("bc.pdf"));
    f.open(QIODevice::ReadOnly);
    // An embedded picture would show as this object type in the raw bytes; ImagesFromBytesAndFiles
    // looks for the same mark where a picture is expected.
    EXPECT_FALSE(f.readAll().contains("/Subtype /Image"));
    // data that does not fit the symbology is refused with zint's reason
    EXPECT_THROW(encodeBarcode(BarcodeType::Ean13, "59412345678"), ReportError);
    // The length of thirteen is right here, but the last two characters are not digits.
    EXPECT_THROW(encodeBarcode(BarcodeType::Ean13, "59412345678AB"), ReportError);
    EXPECT_THROW(encodeBarcode(BarcodeType::Ean13, "5941234567898"), ReportError); // wrong check digit
}

TEST(ReportOutput, FirstReportsPrintTheirLabelRows) {
    // Rv_Etichete "Tamorix" and Rv_NirCod_Bare "Eticheta" on the columns their windows fill
    auto labels = memoryDataset({{"id", FieldType::Int},
                                 {"articol", FieldType::Text},
                                 {"cod_bare", FieldType::Text},
                                 {"pret", FieldType::Double},
                                 {"pret_cu_tva", FieldType::Double},
                                 {"um", FieldType::Text}},
                                {{1, QString("Caiet A4"), QString("5941234567899"), 2.0, 2.38, QString("buc")},
                                 {2, QString("Pix albastru"), QString("96385074"), 1.0, 1.19, QString("buc")}});
    auto empty = memoryDataset({{"id", FieldType::Int}}, {});
    ReportData data;
    // Eticheta reads RvdsEtichete and Tamorix reads RvdsNIRCod_Bare. Both are bound to the same
    // two rows, so one set of expectations serves both reports.
    data.bind("RvdsEtichete", labels.get()).bind("RvdsNIRCod_Bare", labels.get()).bind("RvdsEticheta", empty.get());
    QTemporaryDir dir;
    for (const char* rep : {"Eticheta", "Tamorix"}) {
        const QString path = dir.filePath(QString(rep) + ".pdf");
        writeReport(loadProject("Rv_Etichete").report(rep), data, OutputFormat::Pdf, path);
        const QString text = test::pdfPages(path).value(0);
        EXPECT_TRUE(text.contains("Caiet A4") && text.contains("Pix albastru") && text.contains("2,38")) << rep;
        auto codes = test::decodeBarcodes(path, 0);
        // The decoder's order need not be that of the rows. Sorted as text, the code that starts
        // with 5 comes before the one that starts with 9.
        std::sort(codes.begin(), codes.end(), [](auto& a, auto& b) { return a.data < b.data; });
        ASSERT_EQ(codes.size(), 2u) << rep;
        EXPECT_EQ(codes[0].data, "5941234567899");
        EXPECT_EQ(codes[1].data, "96385074");
    }
    // One row carries a pair of labels, the second article in the columns ending in 2. One such
    // row therefore has to give two bar codes, as many as the two plain rows bound for Cod_Bare.
    auto two =
        memoryDataset({{"id", FieldType::Int},
                       {"articol", FieldType::Text},
                       {"cod_bare", FieldType::Text},
                       {"cod_art", FieldType::Text},
                       {"pret", FieldType::Double},
                       {"pret_cu_tva", FieldType::Double},
                       {"um", FieldType::Text},
                       {"articol2", FieldType::Text},
                       {"cod_bare2", FieldType::Text},
                       {"cod_art2", FieldType::Text},
                       {"pret2", FieldType::Double},
                       {"pret_cu_tva2", FieldType::Double},
                       {"um2", FieldType::Text}},
                      {{1, QString("Caiet A4"), QString("5941234567899"), QString("C1"), 2.0, 2.38, QString("buc"),
                        QString("Pix albastru"), QString("96385074"), QString("P7"), 1.0, 1.19, QString("buc")}});
    ReportData nir;
    nir.bind("dsEticheta", two.get()).bind("dsCod_bare", labels.get());
    for (const char* rep : {"Eticheta", "Cod_Bare"}) {
        const QString path = dir.filePath(QString("nir_") + rep + ".pdf");
        writeReport(loadProject("Rv_NirCod_Bare").report(rep), nir, OutputFormat::Pdf, path);
        EXPECT_TRUE(test::pdfPages(path).value(0).contains("Pix albastru")) << rep;
        EXPECT_EQ(test::decodeBarcodes(path, 0).size(), 2u) << rep;
    }
    auto retail = memoryDataset({{"id", FieldType::Int},
                                 {"articol", FieldType::Text},
                                 {"cod_bare", FieldType::Text},
                                 {"pret", FieldType::Double},
                                 {"pret_cu_tva", FieldType::Double},
                                 {"um", FieldType::Text}},
                                {{1, QString("Caiet A4"), QString("5941234567899"), 2.0, 2.38, QString("buc")}});
    ReportData card;
    // Both reports of Rv_Retail read dsCod_Bare, so one connection is enough for the two.
    card.bind("dsCod_Bare", retail.get());
    for (const char* rep : {"Cod_Bare", "Eticheta"}) {
        const QString path = dir.filePath(QString("retail_") + rep + ".pdf");
        writeReport(loadProject("Rv_Retail").report(rep), card, OutputFormat::Pdf, path);
        EXPECT_TRUE(test::pdfPages(path).value(0).contains("2,38")) << rep;
        EXPECT_EQ(test::decodeBarcodes(path, 0).size(), 1u) << rep;
    }
}

TEST(ReportOutput, ImagesFromBytesAndFiles) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    // The buffer writes into png, which afterwards holds the encoded picture just as a bytes
    // column would deliver it.
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    QTemporaryDir dir;
    img.save(dir.filePath("sigla.png"));
    QFile layout(dir.filePath("Rv_Img.rpt"));
    layout.open(QIODevice::WriteOnly);
    layout.write("report I\n page size=A6 margins=5\n data d\n"
                 " band title height=20\n  image x=0 y=0 w=40 h=20 file=\"sigla.png\"\n"
                 "  image x=50 y=0 w=20 h=20 file=\"lipsa.png\"\n"
                 " band detail height=20\n  image x=0 y=0 w=40 h=20 value=\"poza\"\nend\n");
    layout.close();
    // Loaded from disk and not parsed from a string, because sigla.png is named without a folder
    // and is found next to the layout file.
    const Report r = loadProjectFile(dir.filePath("Rv_Img.rpt")).report("I");
    // The second row has a null picture; it must leave its place empty and not stop the report.
    auto ds = memoryDataset({{"poza", FieldType::Bytes}}, {{png}, {Value()}});
    ReportData data;
    data.bind("d", ds.get());
    Pages out;
    renderReport(r, data, out);
    int images = 0;
    for (const auto& it : out.pages[0])
        if (it.kind == PageItem::Image) {
            ++images;
            EXPECT_EQ(it.image.pixelColor(5, 5), QColor(Qt::red));
        }
    EXPECT_EQ(images, 2); // the file and the first row; the missing file and the null picture leave their place empty
    writeReport(r, data, OutputFormat::Pdf, dir.filePath("i.pdf"));
    QFile pdf(dir.filePath("i.pdf"));
    pdf.open(QIODevice::ReadOnly);
    // The opposite of the bar code check: a real picture does have to show up as an image object
    // in the PDF.
    EXPECT_TRUE(pdf.readAll().contains("/Subtype /Image"));
}

TEST(ReportOutput, OneLayoutProducedByTwoThreadsAtOnce) {
    // The layout, the bindings and the datasets are shared by the threads without a lock, so
    // producing a report must not change any of them.
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    Receipt rc;
    QTemporaryDir dir;
    std::vector<std::thread> threads;
    // name is captured by value because the loop moves on while the thread runs. The rest is
    // captured by reference and has to live until the joins below.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        threads.emplace_back([&, name] { writeReport(r, rc.data, OutputFormat::Text, dir.filePath(name)); });
    // The files may be read only after the threads have ended, and a std::thread destroyed before
    // it is joined would terminate the program.
    for (auto& t : threads) t.join();
    QByteArray first;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        EXPECT_TRUE(b.contains("N200"));
        // The first file becomes the model for the others; the check for N200, the last row, keeps
        // three equally truncated files from passing.
        if (first.isEmpty()) first = b;
        EXPECT_EQ(b, first) << name;
    }
}

// ---- preview and background work ------------------------------------------------

TEST(ReportPreview, ShowsPagesZoomsPrintsAndSaves) {
    test::FakeDialogs dlg;
    Receipt rc;
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    ReportPreview* w = ReportPreview::show(r, rc.data);
    ASSERT_TRUE(w);
    EXPECT_GE(w->pageCount(), 4);
    EXPECT_EQ(w->currentPage(), 1);
    // A page number past the end is brought back to the last page.
    w->setPage(99);
    EXPECT_EQ(w->currentPage(), w->pageCount());
    w->setPage(1);
    // Taken before the zoom is changed, as the measure for the image at 2.0.
    const QImage a = w->pageImage();
    w->setZoom(2.0);
    const QImage b = w->pageImage();
    EXPECT_NEAR(double(b.width()) / a.width(), 2.0, 0.01);
    // something is drawn: not all white
    int dark = 0;
    // Looking at each second pixel of each second row is enough to tell text from a blank page, at
    // a quarter of the work.
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2) dark += qGray(a.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100);

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file needs no real printer and lets the printed pages be counted.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    w->print(printer);
    EXPECT_EQ(test::pdfPages(dir.filePath("printed.pdf")).size(), w->pageCount());

    w->saveAs(dir.filePath("saved.pdf"));
    const QStringList saved = test::pdfPages(dir.filePath("saved.pdf"));
    ASSERT_EQ(saved.size(), w->pageCount());
    EXPECT_TRUE(saved[0].contains("CHITANTA"));
    // The same call writes plain text here, since the format follows the file name.
    w->saveAs(dir.filePath("saved.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath("saved.txt")));
    w->close();
}

// The preview opens within the free area of its screen, frame and all (a
// page's height of 1000 px does not fit an 800 px screen: the page scrolls),
// and takes most of that area.
TEST(ReportPreview, OpensWithinTheScreensFreeArea) {
    test::FakeDialogs dlg;
    Receipt rc;
    const Report r = loadProject("Rv_ListareCh_INC").report("CH_INC");
    ReportPreview* w = ReportPreview::show(r, rc.data);
    ASSERT_TRUE(w);
    // Lets the events from showing the window be handled, so that its size and place are settled
    // before they are measured.
    QCoreApplication::processEvents();
    ASSERT_NE(w->screen(), nullptr);
    const QRect free = w->screen()->availableGeometry();
    // A condition of the test itself: on a taller screen the whole page would fit, and staying
    // within the free area would prove nothing.
    ASSERT_LT(free.height(), 1000) << "the test screen has room for the whole page";
    EXPECT_TRUE(free.contains(w->geometry()))
        << w->geometry().width() << "x" << w->geometry().height() << " on " << free.width() << "x" << free.height();
    // The lower bound matters too, since a tiny window would also lie within the free area.
    EXPECT_GE(w->height(), free.height() * 3 / 4);
    w->close();
}

TEST(ReportPreview, WorkRunsOffTheInterfaceThreadWhileEventsAreServed) {
    // The work waits until the interface thread has served three timer
    // events: it ends only if the interface thread keeps running meanwhile.
    std::thread::id worker;
    // Guards ticks, which the timer raises on the interface thread while the worker reads it.
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    bool served = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            ++ticks;
        }
        // Called after the lock is released, so the woken worker can take the mutex at once.
        cv.notify_all();
    });
    timer.start(1);
    runWithBusyBar([&] {
        worker = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(m);
        // Read under the lock; events served before the work began do not count towards the three.
        const int before = ticks;
        // wait_for releases the mutex while it sleeps, so the timer can go on counting. It returns
        // the value of the condition: if the interface thread stood still, served would be false
        // after 30 seconds and the test would fail instead of hanging.
        served = cv.wait_for(lock, std::chrono::seconds(30), [&] { return ticks >= before + 3; });
    });
    timer.stop();
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_TRUE(served); // the interface thread kept running its events
    // An exception thrown by the work has to reach the caller of runWithBusyBar with its type
    // kept; one that escaped from a std::thread would end the program.
    EXPECT_THROW(runWithBusyBar([] { throw ReportError("x"); }), ReportError);
}

TEST(ReportPreview, ErrorsReachTheOperatorAsMessages) {
    test::FakeDialogs dlg;
    const Report r = parseReport("report M\n data dsLipsa\n band detail height=5\nend\n");
    // dsLipsa is not bound, so the report cannot be produced, and show() has to throw instead of
    // returning a preview.
    EXPECT_THROW(ReportPreview::show(r, ReportData()), UserError);
}

} // namespace
