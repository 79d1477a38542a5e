#include "core/grid/DisplayFormat.h"
#include "core/grid/GridFilter.h"
#include "grid_fixture.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

struct LikeCase { const char* text; const char* pattern; bool ci; bool match; };

TEST(GridLike, WildcardsAndCase) {
    const LikeCase cases[] = {
        {"Surub M6", "sur%", true, true},
        {"Surub M6", "sur%", false, false},
        {"Surub M6", "Sur%", false, true},
        {"Surub M6", "%m6", true, true},
        {"Surub M6", "Surub_M6", true, true},
        {"Surub  M6", "Surub_M6", true, false},
        {"Surub M6", "%ub%", true, true},
        {"Surub M6", "%", true, true},
        {"", "%", true, true},
        {"", "_", true, false},
        {"abc", "a%c%", true, true},
        {"abcbc", "a%bc", true, true},
        {"abcbd", "a%bc", true, false},
        {"ăîșț", "ĂÎ%", true, true},
        {"Vopsea 10%", "%10%%", true, true},
        {"abc", "ab", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.ci), c.match)
            << c.text << " LIKE " << c.pattern << " ci=" << c.ci;
}

struct FilterCase {
    const char* name;
    std::vector<std::tuple<const char*, FilterOp, Value>> conds;
    bool caseInsensitive;
    QStringList expected;
};

TEST(GridFilterSemantics, TableOfCases) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    const QStringList all = {"Surub M6", "surub m8", "Piulita_M6", "Vopsea 10%", "Diluant", "Banda"};
    const FilterCase cases[] = {
        {"like prefix ci", {{"articol", FilterOp::Like, Value("sur%")}}, true, {"Surub M6", "surub m8"}},
        {"like prefix cs", {{"articol", FilterOp::Like, Value("sur%")}}, false, {"surub m8"}},
        {"like suffix", {{"articol", FilterOp::Like, Value("%M6")}}, true, {"Surub M6", "Piulita_M6"}},
        {"underscore one char", {{"articol", FilterOp::Like, Value("Surub_M6")}}, true, {"Surub M6"}},
        {"percent in text", {{"articol", FilterOp::Like, Value("%10%%")}}, true, {"Vopsea 10%"}},
        {"equal ci", {{"articol", FilterOp::Equal, Value("SURUB M6")}}, true, {"Surub M6"}},
        {"equal cs", {{"articol", FilterOp::Equal, Value("SURUB M6")}}, false, {}},
        {"not equal", {{"articol", FilterOp::NotEqual, Value("Diluant")}}, true,
         {"Surub M6", "surub m8", "Piulita_M6", "Vopsea 10%", "Banda"}},
        {"greater, text converted to decimal, null excluded", {{"cant", FilterOp::Greater, Value("5")}}, true,
         {"Surub M6", "Piulita_M6", "Banda"}},
        {"less or equal", {{"cant", FilterOp::LessEqual, Value(4)}}, true, {"surub m8", "Vopsea 10%"}},
        {"double compared exactly enough", {{"pret", FilterOp::GreaterEqual, Value("12")}}, true, {"Vopsea 10%", "Diluant"}},
        {"Inactiv = False (shown text)", {{"discontinued", FilterOp::Equal, Value("False")}}, true,
         {"Surub M6", "surub m8", "Vopsea 10%", "Diluant"}},
        {"Inactiv AND search", {{"discontinued", FilterOp::Equal, Value(false)}, {"articol", FilterOp::Like, Value("s%")}},
         true, {"Surub M6", "surub m8"}},
        {"Inactiv AND contains", {{"discontinued", FilterOp::Equal, Value(false)}, {"articol", FilterOp::Like, Value("%a%")}},
         true, {"Vopsea 10%", "Diluant"}},
        {"date less", {{"data_doc", FilterOp::Less, Value(QDate(2024, 1, 20))}}, true, {"Surub M6", "Banda"}},
        {"is null", {{"grupa", FilterOp::IsNull, Value()}}, true, {"Banda"}},
        {"not null", {{"data_doc", FilterOp::NotNull, Value()}}, true, {"Surub M6", "surub m8", "Piulita_M6", "Diluant", "Banda"}},
        {"not like, null cell as empty", {{"cant", FilterOp::NotLike, Value("1%")}}, true,
         {"surub m8", "Vopsea 10%", "Diluant", "Banda"}},
        {"like % keeps null cells", {{"grupa", FilterOp::Like, Value("%")}}, true, all},
        {"unknown column matches nothing", {{"nu_exista", FilterOp::Equal, Value("x")}}, true, {}},
        {"no condition", {}, true, all},
    };
    for (const auto& c : cases) {
        g.filter().clear();
        g.filter().setCaseInsensitive(c.caseInsensitive);
        for (const auto& [f, op, v] : c.conds) g.filter().add(f, op, v);
        g.applyFilter();
        EXPECT_EQ(test::columnTexts(g, "articol"), c.expected) << c.name;
    }
    // an inactive filter shows every row, and keeps its conditions
    g.filter().setActive(false);
    g.applyFilter();
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_EQ(g.filter().conditions().size(), 0); // last case had none
}

TEST(GridFilterSemantics, PanelTextAndRemoval) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    int a = g.filter().add("discontinued", FilterOp::Equal, Value(false), "False");
    g.filter().add("articol", FilterOp::Like, Value("s%"));
    g.applyFilter();
    EXPECT_EQ(g.filterText(), "(Inactiv = False) AND (Articol LIKE s%)");
    EXPECT_EQ(g.rowCount(), 2);
    ASSERT_TRUE(g.filter().remove(a));
    g.applyFilter();
    EXPECT_EQ(g.filterText(), "(Articol LIKE s%)");
    EXPECT_EQ(g.rowCount(), 2); // "Surub M6", "surub m8" (case-insensitive)
}

TEST(GridFilterSemantics, SearchBoxReplacesItsConditionAndKeepsInactiv) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.filter().add("discontinued", FilterOp::Equal, Value("False"));
    SearchBoxFilter box(&g);
    box.setColumn("articol");
    EXPECT_EQ(g.rowCount(), 4); // "%" and the Inactiv condition
    box.setText("p");
    EXPECT_EQ(test::columnTexts(g, "articol"), QStringList{}); // Piulita_M6 is inactive
    box.setText("_u");
    EXPECT_EQ(test::columnTexts(g, "articol"), (QStringList{"Surub M6", "surub m8"}));
    EXPECT_EQ(g.filter().conditions().size(), 2);
    box.setColumn("grupa"); // empties the text, condition moves to the new column
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(g.filter().conditions().size(), 2);
    box.setText("chim");
    EXPECT_EQ(test::columnTexts(g, "articol"), (QStringList{"Vopsea 10%", "Diluant"}));
}

TEST(GridFilterSemantics, FilterRowUnderHeaders) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.setFilterRowText("articol", "SUR");
    EXPECT_EQ(g.rowCount(), 2);
    g.setFilterRowText("cant", "4");
    EXPECT_EQ(test::columnTexts(g, "articol"), QStringList{"surub m8"});
    EXPECT_EQ(g.filterRowText("cant"), "4");
    g.setFilterRowText("articol", "");
    g.setFilterRowText("cant", "");
    EXPECT_EQ(g.rowCount(), 6);
    EXPECT_TRUE(g.filter().isEmpty());
}

struct FormatCase { const char* fmt; const char* value; const char* expected; };

TEST(GridDisplayFormat, NumberPictures) {
    const FormatCase cases[] = {
        {",0.00", "1234567.891", "1,234,567.89"},
        {",0.00", "-1234.5", "-1,234.50"},
        {",0.00", "0", "0.00"},
        {"#,###.##", "1234.5", "1,234.5"},
        {"#,###.##", "0.5", ".5"},
        {"##,###.##", "12345678", "12,345,678"},
        {",0;-,0", "-1234.6", "-1,235"},
        {",0;-,0", "999", "999"},
        {",0.00;-,0.00;''", "0", ""},
        {",0.00;-,0.00;''", "0.004", ""},
        {",0.00;-,0.00;''", "-2.5", "-2.50"},
        {",0.00;-,0.00", "-0.001", "0.00"},
        {"#,###.00", "1234", "1,234.00"},
        {"0.00", "0", "0.00"},
        {"#0.00", "5.005", "5.01"},
        {"#0.00", "-5.005", "-5.01"},
        {"000000000000", "123", "000000000123"},
        {"", "12.50", "12.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDecimal(Decimal::parse(QString::fromLatin1(c.value)), QString::fromLatin1(c.fmt)),
                  QString::fromUtf8(c.expected))
            << c.fmt << " " << c.value;
    EXPECT_EQ(formatDouble(49.699999999999996, ",0.00"), "49.70");
    EXPECT_EQ(formatDouble(-1234.5, ",0.00"), "-1,234.50");
    EXPECT_EQ(formatValue(Value(1234567), ",0"), "1,234,567");
    EXPECT_EQ(formatValue(Value(true), {}), "True");
    EXPECT_EQ(formatValue(Value(), ",0.00"), "");
}

TEST(GridDisplayFormat, DatePictures) {
    const QDate d(2024, 3, 5);
    EXPECT_EQ(formatDate(d, "dd.mm.yyyy"), "05.03.2024");
    EXPECT_EQ(formatDate(d, "yyyy-mm-dd"), "2024-03-05");
    EXPECT_EQ(formatDate(d, "yyy-MM-dd"), "2024-03-05");
    EXPECT_EQ(formatDate(d, "dd.MM.yyyy"), "05.03.2024");
    EXPECT_EQ(formatDate(d, ""), "05.03.2024");
    EXPECT_EQ(formatDateTime(QDateTime(d, QTime(14, 7, 9)), "dd.mm.yyyy hh:mm"), "05.03.2024 14:07");
    EXPECT_EQ(formatDateTime(QDateTime(d, QTime(14, 7, 9)), "hh:nn:ss"), "14:07:09");
    EXPECT_EQ(formatValue(Value(d), "dd.mm.yy"), "05.03.24");
}
