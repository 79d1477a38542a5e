/*
 * Checks which rows a grid keeps under its filter, and the text it shows for numbers, dates,
 * booleans and nulls. A filter test hands the raw pointer of a dataset to a GridView declared
 * after it, so the dataset outlives the grid, then changes conditions and reads back the rows
 * left. Conditions changed through filter() are followed by applyFilter, while the search box and
 * the filter row apply theirs themselves. Expected rows are written out for the small article set
 * and computed by a row-by-row match for the generated rows. The format tests call the format
 * functions directly and need no dataset.
 */
#include "core/grid/DisplayFormat.h"
#include "core/grid/GridFilter.h"
#include "grid_fixture.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

// One text tried against one LIKE pattern, with `ci` asking for case folding. The strings are
// UTF-8 and are decoded in the test's loop, so a case may hold letters past ASCII.
struct LikeCase {
    const char* text;
    const char* pattern;
    bool ci;
    bool match;
};

// The pattern has to cover the whole text: 'ab' does not match 'abc'. '%' stands for any run of
// characters, an empty one included, and '_' for exactly one, so 'Surub_M6' misses the text with
// two spaces and '_' misses the empty text.
TEST(GridLike, WildcardsAndCase) {
    // 'abcbc' against 'a%bc' needs a second try: the first 'bc' after the 'a' leaves another 'bc'
    // over, so '%' has to grow over the first one before pattern and text can end together.
    // 'abcbd' takes the same path and fails on its last letter.
    const LikeCase cases[] = {
        {"Surub M6", "sur%", true, true}, {"Surub M6", "sur%", false, false},   {"Surub M6", "Sur%", false, true},
        {"Surub M6", "%m6", true, true},  {"Surub M6", "Surub_M6", true, true}, {"Surub  M6", "Surub_M6", true, false},
        {"Surub M6", "%ub%", true, true}, {"Surub M6", "%", true, true},        {"", "%", true, true},
        {"", "_", true, false},           {"abc", "a%c%", true, true},          {"abcbc", "a%bc", true, true},
        {"abcbd", "a%bc", true, false},   {"ăîșț", "ĂÎ%", true, true},          {"Vopsea 10%", "%10%%", true, true},
        {"abc", "ab", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeMatch(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.ci), c.match)
            << c.text << " LIKE " << c.pattern << " ci=" << c.ci;
}

// A filter and the articles it must leave. The conditions are joined by AND, and `expected` is
// compared as a list, so the order of the rows counts too.
struct FilterCase {
    const char* name;
    // A value need not have its column's type. Compared as texts, the quantities that begin with
    // '1' would fall below '5'; as numbers, those of Surub M6 and Piulita_M6 are above it.
    std::vector<std::tuple<const char*, FilterOp, Value>> conds;
    bool caseInsensitive;
    QStringList expected;
};

// A null cell fails 'greater' and 'less or equal', but LIKE and NOT LIKE read it as an empty text.
// Diluant has no quantity, so both '> 5' and '<= 4' leave it out, while NOT LIKE '1%' keeps it.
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
        {"not equal",
         {{"articol", FilterOp::NotEqual, Value("Diluant")}},
         true,
         {"Surub M6", "surub m8", "Piulita_M6", "Vopsea 10%", "Banda"}},
        {"greater, text converted to decimal, null excluded",
         {{"cant", FilterOp::Greater, Value("5")}},
         true,
         {"Surub M6", "Piulita_M6", "Banda"}},
        {"less or equal", {{"cant", FilterOp::LessEqual, Value(4)}}, true, {"surub m8", "Vopsea 10%"}},
        {"double compared exactly enough",
         {{"pret", FilterOp::GreaterEqual, Value("12")}},
         true,
         {"Vopsea 10%", "Diluant"}},
        {"Inactiv = False (shown text)",
         {{"discontinued", FilterOp::Equal, Value("False")}},
         true,
         {"Surub M6", "surub m8", "Vopsea 10%", "Diluant"}},
        {"Inactiv AND search",
         {{"discontinued", FilterOp::Equal, Value(false)}, {"articol", FilterOp::Like, Value("s%")}},
         true,
         {"Surub M6", "surub m8"}},
        {"Inactiv AND contains",
         {{"discontinued", FilterOp::Equal, Value(false)}, {"articol", FilterOp::Like, Value("%a%")}},
         true,
         {"Vopsea 10%", "Diluant"}},
        {"date less", {{"data_doc", FilterOp::Less, Value(QDate(2024, 1, 20))}}, true, {"Surub M6", "Banda"}},
        {"is null", {{"grupa", FilterOp::IsNull, Value()}}, true, {"Banda"}},
        {"not null",
         {{"data_doc", FilterOp::NotNull, Value()}},
         true,
         {"Surub M6", "surub m8", "Piulita_M6", "Diluant", "Banda"}},
        {"not like, null cell as empty",
         {{"cant", FilterOp::NotLike, Value("1%")}},
         true,
         {"surub m8", "Vopsea 10%", "Diluant", "Banda"}},
        {"like % keeps null cells", {{"grupa", FilterOp::Like, Value("%")}}, true, all},
        {"unknown column matches nothing", {{"nu_exista", FilterOp::Equal, Value("x")}}, true, {}},
        {"no condition", {}, true, all},
    };
    // One grid serves all the cases, so each clears the conditions of the case before, which would
    // otherwise be joined by AND with its own, and sets the case rule anew.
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

// add returns an id, and remove takes that id, so one condition can go while the others stay. The
// panel text names columns by their captions: 'discontinued' appears as 'Inactiv'.
TEST(GridFilterSemantics, PanelTextAndRemoval) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    int a = g.filter().add("discontinued", FilterOp::Equal, Value(false), "False");
    g.filter().add("articol", FilterOp::Like, Value("s%"));
    g.applyFilter();
    EXPECT_EQ(g.filterText(), "(Inactiv = Nu) AND (Articol LIKE s%)"); // a yes/no in Romanian
    EXPECT_EQ(g.rowCount(), 2);
    ASSERT_TRUE(g.filter().remove(a));
    // The count stays at 2 because neither article starting with 's' is inactive: both had passed
    // the removed condition too. It is the panel text that shows the removal.
    g.applyFilter();
    EXPECT_EQ(g.filterText(), "(Articol LIKE s%)");
    EXPECT_EQ(g.rowCount(), 2); // "Surub M6", "surub m8" (case-insensitive)
}

// The box owns one condition among the filter's and swaps it at each change: the size stays at 2
// through the typing and the change of column, and the Inactiv condition added directly is left
// alone.
TEST(GridFilterSemantics, SearchBoxReplacesItsConditionAndKeepsInactiv) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.filter().add("discontinued", FilterOp::Equal, Value("False"));
    SearchBoxFilter box(&g);
    // Choosing the column applies the box's condition at once. Its empty text becomes '%', which
    // excludes no row, so the 4 rows are the effect of Inactiv alone: six articles less Piulita_M6
    // and Banda.
    box.setColumn("articol");
    EXPECT_EQ(g.rowCount(), 4); // "%" and the Inactiv condition
    box.setText("p");
    EXPECT_EQ(test::columnTexts(g, "articol"), QStringList{}); // Piulita_M6 is inactive
    // A '_' typed in the box stays a wildcard. With the '%' the box puts after the text, '_u' asks
    // for any one character and then a 'u', which fits 'Surub' but not 'Diluant'.
    box.setText("_u");
    EXPECT_EQ(test::columnTexts(g, "articol"), (QStringList{"Surub M6", "surub m8"}));
    EXPECT_EQ(g.filter().conditions().size(), 2);
    box.setColumn("grupa"); // empties the text, condition moves to the new column
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(g.filter().conditions().size(), 2);
    // Neither article kept here has a name starting with 'chim', so this result is possible only
    // if the condition now reads grupa.
    box.setText("chim");
    EXPECT_EQ(test::columnTexts(g, "articol"), (QStringList{"Vopsea 10%", "Diluant"}));
}

// The cells of the filter row are joined by AND. An emptied cell takes its condition out, so the
// filter ends up empty, unlike the search box, which keeps a '%' condition for an empty text.
TEST(GridFilterSemantics, FilterRowUnderHeaders) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    // Capitals find both 'Surub M6' and 'surub m8': a grid's filter folds case unless told
    // otherwise.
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

// A display picture, a number and the text it must give. The number is written as text so that it
// is parsed into an exact decimal: 5.005 is then a true half, which a double could not hold.
struct FormatCase {
    const char* fmt;
    const char* value;
    const char* expected;
};

// Sections split by ';' serve positive numbers, negative ones and zero, and the rounded value
// picks the section. Under a picture with an empty third section 0.004 rounds to zero and shows
// nothing; with no third section -0.001 shows as '0.00', without its minus.
TEST(GridDisplayFormat, NumberPictures) {
    // '0' forces a digit and '#' leaves out one that is not needed: 0.5 is '.5' under '#,###.##',
    // while 123 is filled up to twelve digits by twelve '0's. Halves round away from zero, so
    // 5.005 gives 5.01 and -5.005 gives -5.01.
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
    // A double may lie just beside the decimal it stands for: 49.699999999999996 has to come out
    // as 49.70, with the binary error gone.
    EXPECT_EQ(formatDouble(49.699999999999996, ",0.00"), "49.70");
    EXPECT_EQ(formatDouble(-1234.5, ",0.00"), "-1,234.50");
    EXPECT_EQ(formatValue(Value(1234567), ",0"), "1,234,567");
    EXPECT_EQ(formatValue(Value(true), {}), "True");
    // A null gives an empty text even under a picture that shows zero as '0.00', so a missing
    // value and a zero stay distinct on screen.
    EXPECT_EQ(formatValue(Value(), ",0.00"), "");
}

// The meaning of 'mm' depends on its place: in 'dd.mm.yyyy hh:mm' the first is the month, 03, and
// the one after 'hh' the minutes, 07. 'nn' means minutes too, 'MM' is also a month in a date, and
// an empty picture falls back to day, month and four-digit year.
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

// The grid filters a dataset over its packed columns; the rows it keeps are
// those of the filter's per-cell match (Compiled::matchOne, the filter's
// semantics) over every row. A table of conditions over every column kind,
// with nulls, texts in several cases and scripts (supplementary letters
// too), cells of another kind than the column's, rows edited after loading
// and the row being edited.
namespace {

// Builds 240 rows from the row number alone, so the plain and the edited dataset differ only in
// rows 3, 50 and 100. The columns repeat with different periods, which makes nulls and values meet
// in many combinations.
std::unique_ptr<Dataset> mixedRows(bool edited) {
    auto ds = std::make_unique<Dataset>();
    ds->addField("t", FieldType::Text);
    ds->addField("i", FieldType::Int);
    ds->addField("b", FieldType::BigInt);
    ds->addField("d", FieldType::Decimal);
    ds->addField("r", FieldType::Double);
    ds->addField("f", FieldType::Bool);
    ds->addField("dt", FieldType::Date);
    ds->addField("ts", FieldType::Timestamp);
    // columns without nulls or cells of another kind (read without looking for them)
    ds->addField("nt", FieldType::Text);
    ds->addField("nf", FieldType::Bool);
    // Twenty-four texts, many of them near misses of each other: the same word in other cases,
    // 'straße' beside 'STRASSE', which are equal only under a folding that changes the length, and
    // letters that take two UTF-16 units.
    const QStringList texts = {"Surub M6",
                               "surub m8",
                               "SURUB",
                               "",
                               "Piulita_M6",
                               "Vopsea 10%",
                               "ăîșț",
                               "ĂÎȘȚ x",
                               "straße",
                               "STRASSE",
                               QString::fromUtf8("\xF0\x90\x90\x80"
                                                 "bc"), // DESERET CAPITAL LONG I + "bc"
                               QString::fromUtf8("\xF0\x90\x90\xA8"
                                                 "BC"), // its small letter + "BC"
                               QString::fromUtf8("a\xF0\x90\x90\x80"), // ends with the capital
                               "diluant",
                               "Diluant",
                               "banda",
                               "Ab",
                               "aB",
                               "ab",
                               "abc",
                               "s",
                               "S",
                               "%",
                               "_"};
    std::vector<std::vector<Value>> rows;
    for (int k = 0; k < 240; ++k) {
        const bool nul = k % 11 == 5;
        // `i` runs from -6 to 6, `b` from -8 to 8 billion, past 32 bits, `d` from -2.25 to 2.25 in
        // quarters, and `dt` from 20 days before 1 January 2024 to 19 after it. `r` also holds
        // NaN, as in rows 0 and 23, which plain floating point finds equal to nothing. 7 and 24
        // share no factor, so `nt` goes through all the texts, in another order than `t`.
        std::vector<Value> row = {
            nul ? Value() : Value(texts[k % texts.size()]),
            k % 7 == 3 ? Value() : Value(k % 13 - 6),
            k % 9 == 4 ? Value() : Value(static_cast<long long>(k % 17) * 1000000000LL - 8000000000LL),
            k % 8 == 2 ? Value() : Value(Decimal::divide(Decimal(k % 19 - 9), Decimal(4), 2)),
            k % 10 == 1 ? Value() : Value(k % 23 == 0 ? std::nan("") : double(k % 15) / 3.0 - 2.0),
            k % 6 == 0 ? Value() : Value(k % 4 == 1),
            k % 5 == 3 ? Value() : Value(QDate(2024, 1, 1).addDays(k % 40 - 20)),
            k % 12 == 7 ? Value() : Value(QDateTime(QDate(2024, 3, 1 + k % 9), QTime(k % 24, 30))),
            Value(texts[(k * 7) % texts.size()]),
            Value(k % 3 == 0)};
        // cells of another kind than their column's
        if (k == 17) row[0] = Value(42);
        // A text that is no number in an integer column. The condition i = 'abc' meets it, and the
        // grid has to decide this row as the per-cell match does.
        if (k == 29) row[1] = Value("abc");
        if (k == 31) row[3] = Value(2.5);
        if (k == 37) row[6] = Value("2024-01-05");
        rows.push_back(std::move(row));
    }
    ds->loadRows(std::move(rows));
    if (!edited) return ds;
    // rows edited after loading hold their own values
    for (int r : {3, 50, 100}) {
        ds->moveTo(r);
        ds->edit();
        ds->setValue("t", Value(r == 50 ? QString() : QStringLiteral("sUrub edited")));
        ds->setValue("i", Value(r == 3 ? Value() : Value(5)));
        // Row 100 gets a null in a column loaded without any, so a reading that skips the search
        // for nulls must still notice this one.
        ds->setValue("nt", r == 100 ? Value() : Value(QStringLiteral("Surub edited")));
        ds->setValue("nf", Value(r != 3));
        ds->post();
    }
    return ds;
}

// One condition of the scan table. It carries no expected rows, as perCellRows computes them.
struct ScanCase {
    const char* field;
    FilterOp op;
    Value value;
};

// The reference result: the filter is compiled again and asked about one dataset row at a time,
// without the grid. `editing` is the index of a row under edit, kept without being tested; -1
// equals no index, so then every row is tested.
std::vector<int> perCellRows(const GridFilter& filter, const Dataset& ds, int editing) {
    const GridFilter::Compiled f =
        filter.compile([&](const QString& n) { return ds.fieldIndex(n); }, [&](int c) { return ds.fieldDef(c).type; });
    std::vector<int> out;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (r == editing || f.matches([&](int c, Value& tmp) -> const Value& { return ds.valueRefAt(r, c, tmp); }))
            out.push_back(r);
    return out;
}

} // namespace

// Each condition runs over both datasets, with and without case folding, alone and as the second
// of two. The grid has no sort, so its rows must equal the reference in order as well as in
// content.
TEST(GridFilterSemantics, PackedScanKeepsThePerCellMatchTableOfCases) {
    const QString deseretSmall = QString::fromUtf8("\xF0\x90\x90\xA8");
    // The letter takes two UTF-16 units and this is the second alone. Half a letter has no case of
    // its own, so folding unit by unit and folding whole letters could disagree on where it
    // matches.
    const QString lowHalf = QString(QChar(deseretSmall.at(1))); // a lone low surrogate
    // Some values are aimed at single rows: '4%' on `t` finds the number 42 in row 17, which has
    // to be read as a text first.
    const std::vector<ScanCase> cases = {
        {"t", FilterOp::Like, Value("sur%")},
        {"t", FilterOp::Like, Value("%m6")},
        {"t", FilterOp::Like, Value("%ub%")},
        {"t", FilterOp::Like, Value("surub")},
        {"t", FilterOp::Like, Value("")},
        {"t", FilterOp::Like, Value("%")},
        {"t", FilterOp::Like, Value("s_r%")},
        {"t", FilterOp::NotLike, Value("s%")},
        {"t", FilterOp::NotLike, Value("%a%")},
        {"t", FilterOp::Like, Value("ĂÎ%")},
        {"t", FilterOp::Like, Value("%STRASSE%")},
        {"t", FilterOp::Like, Value("%ß%")},
        {"t", FilterOp::Like, Value(deseretSmall + "%")},
        {"t", FilterOp::Like, Value("%" + deseretSmall)},
        {"t", FilterOp::Like, Value("%" + deseretSmall + "%")},
        {"t", FilterOp::Like, Value("%" + lowHalf + "%")},
        {"t", FilterOp::Like, Value("%" + lowHalf)},
        {"t", FilterOp::Like, Value("%\\%%")},
        {"t", FilterOp::Like, Value("4%")},
        {"t", FilterOp::Equal, Value("SURUB M6")},
        {"t", FilterOp::Equal, Value("ab")},
        {"t", FilterOp::NotEqual, Value("ab")},
        {"t", FilterOp::Less, Value("d")},
        {"t", FilterOp::GreaterEqual, Value("Ab")},
        {"t", FilterOp::Greater, Value(deseretSmall)},
        {"t", FilterOp::LessEqual, Value(42)},
        {"t", FilterOp::Equal, Value()},
        {"t", FilterOp::NotEqual, Value()},
        {"t", FilterOp::Less, Value()},
        {"t", FilterOp::IsNull, Value()},
        {"t", FilterOp::NotNull, Value()},
        {"i", FilterOp::Equal, Value(0)},
        {"i", FilterOp::Greater, Value("2")},
        {"i", FilterOp::LessEqual, Value(-3)},
        {"i", FilterOp::NotEqual, Value(5)},
        {"i", FilterOp::Equal, Value("abc")},
        {"i", FilterOp::Less, Value(2.5)},
        {"i", FilterOp::Like, Value("-%")},
        {"i", FilterOp::IsNull, Value()},
        {"b", FilterOp::Greater, Value("0")},
        {"b", FilterOp::Equal, Value(static_cast<long long>(-8000000000LL))},
        {"d", FilterOp::GreaterEqual, Value("0.5")},
        {"d", FilterOp::Equal, Value(Decimal::parse("-2.25"))},
        {"d", FilterOp::Less, Value(1)},
        {"d", FilterOp::NotLike, Value("%5")},
        {"r", FilterOp::Greater, Value("1")},
        {"r", FilterOp::Equal, Value(0.0)},
        {"r", FilterOp::NotEqual, Value(2.0)},
        {"r", FilterOp::LessEqual, Value(std::nan(""))},
        {"f", FilterOp::Equal, Value("False")},
        {"f", FilterOp::Equal, Value(true)},
        {"f", FilterOp::NotEqual, Value(false)},
        {"f", FilterOp::Greater, Value(false)},
        {"f", FilterOp::Equal, Value("nu e boolean")},
        {"dt", FilterOp::Less, Value(QDate(2024, 1, 1))},
        {"dt", FilterOp::GreaterEqual, Value("2024-01-05")},
        {"dt", FilterOp::Equal, Value(QDate(2024, 1, 5))},
        {"dt", FilterOp::NotEqual, Value()},
        {"dt", FilterOp::Like, Value("2024-01%")},
        {"ts", FilterOp::Greater, Value(QDateTime(QDate(2024, 3, 4), QTime(12, 0)))},
        {"ts", FilterOp::IsNull, Value()},
        {"nu_exista", FilterOp::NotEqual, Value("x")},
        {"nu_exista", FilterOp::IsNull, Value()},
        {"nt", FilterOp::Like, Value("s%")},
        {"nt", FilterOp::NotLike, Value("%b")},
        {"nt", FilterOp::Like, Value("surub")},
        {"nt", FilterOp::Like, Value("%ub%")},
        {"nt", FilterOp::Equal, Value("AB")},
        {"nt", FilterOp::Less, Value("d")},
        {"nt", FilterOp::IsNull, Value()},
        {"nt", FilterOp::NotNull, Value()},
        {"nt", FilterOp::NotEqual, Value()},
        {"nf", FilterOp::Equal, Value("False")},
        {"nf", FilterOp::NotEqual, Value(false)},
        {"nf", FilterOp::IsNull, Value()},
    };
    // as loaded (every row packed), and with rows edited after loading
    const auto loaded = mixedRows(false);
    const auto ds = mixedRows(true);
    GridView g;
    // Turns the grid's rows into dataset indexes, the form perCellRows returns. It holds the grid
    // by reference, so each call sees the filter applied last.
    auto rowsOf = [&] {
        std::vector<int> out;
        for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.datasetRow(r));
        return out;
    };
    // Sums the expected rows over the whole table: if grid and reference both came out empty for
    // all the cases, the comparisons alone would still pass.
    int kept = 0;
    for (Dataset* d : {loaded.get(), ds.get()}) {
        g.setDataset(d);
        for (bool ci : {true, false})
            for (const ScanCase& c : cases) {
                const QString what = QStringLiteral("%1 %2 %3 ci=%4 edited=%5")
                                         .arg(c.field, filterOpName(c.op), c.value.asString())
                                         .arg(ci)
                                         .arg(d == ds.get());
                // alone, and after a condition that keeps some rows
                for (bool second : {false, true}) {
                    g.filter().clear();
                    g.filter().setCaseInsensitive(ci);
                    // Drops the rows whose `i` is 1, such as row 7 (7 % 13 - 6), so the tested
                    // condition has to combine with a set of rows that already has gaps.
                    if (second) g.filter().add("i", FilterOp::NotEqual, Value(1));
                    g.filter().add(c.field, c.op, c.value);
                    g.applyFilter();
                    // The reference is compiled from the grid's own filter, so conditions and case
                    // rule are the same on both sides and only the way the rows are read differs.
                    const std::vector<int> want = perCellRows(g.filter(), *d, -1);
                    EXPECT_EQ(rowsOf(), want) << qPrintable(what) << (second ? " (second)" : "");
                    kept += int(want.size());
                }
            }
    }
    EXPECT_GT(kept, 0);
    // the row being edited stays, whatever its values
    ds->moveTo(7);
    // The grid still shows `ds`, the last dataset of the loop, so this edit is pending in the
    // dataset the filter is about to run over.
    ds->edit();
    // This text cannot match 'sur%', so row 7 can stay only because it is being edited.
    ds->setValue("t", Value("zzz nu se potriveste"));
    g.filter().clear();
    g.filter().setCaseInsensitive(true);
    g.filter().add("t", FilterOp::Like, Value("sur%"));
    g.applyFilter();
    const std::vector<int> want = perCellRows(g.filter(), *ds, 7);
    EXPECT_EQ(rowsOf(), want);
    EXPECT_TRUE(std::find(want.begin(), want.end(), 7) != want.end());
    ds->cancel();
}

// A layout restored over a grid numbers its conditions after the grid's
// earlier ones: a search box holding the id of its old condition, typed in
// again, replaces only its own condition, never one the layout brought.
TEST(GridFilterSemantics, ARestoredLayoutNeverGivesAnOwnersIdToAnotherCondition) {
    auto ds = test::makeArticles();
    GridView saved;
    saved.setDataset(ds.get());
    // The two grids share the dataset but not the filter: these conditions reach the other grid
    // only through the saved layout.
    saved.filter().add("discontinued", FilterOp::Equal, Value(false), "False");
    saved.filter().add("grupa", FilterOp::Like, Value("%"));
    const QByteArray layout = saved.saveLayout();

    GridView g;
    g.setDataset(ds.get());
    SearchBoxFilter box(&g);
    box.setColumn("articol");
    box.setText("s");
    g.restoreLayout(layout); // the box's condition is not in the layout
    ASSERT_EQ(g.filter().conditions().size(), 2);
    // The restore took the box's condition out, but the box still holds its id. If the restored
    // conditions were numbered from the start again, one of them could carry that id and be
    // overwritten here.
    box.setText("su");
    // Three conditions show that the box added its own; had it replaced a restored one, there
    // would be two. '%' on grupa excludes no row, so the other two decide the result.
    EXPECT_EQ(g.filterText(), "(Inactiv = Nu) AND (Grupa LIKE %) AND (Articol LIKE su%)");
    EXPECT_EQ(test::columnTexts(g, "articol"), (QStringList{"Surub M6", "surub m8"}));
}
