// The grid's prepared sort keys give exactly the order of comparing the
// values themselves: stable, nulls first, texts case-insensitively as
// QString::compare does, a descending key reversing everything, groups
// split where the grouped values differ.
#include "core/grid/GridFilter.h"
#include "core/grid/GridView.h"
#include "core/grid/SortKeys.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace qir;
using namespace qir::grid;

namespace {

int sign(int x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

int foldedCompare(const QString& a, const QString& b) {
    std::u16string fa, fb;
    appendCaseFolded(a, fa);
    appendCaseFolded(b, fb);
    return sign(fa.compare(fb));
}

// Texts where case folding is not plain ASCII.
QStringList trickyTexts() {
    QStringList t = {"",  "a",      "A",       "ab",    "aB",       "Ab",       "b",     "B",     "a b",  "a_b",
                     "Z", "z",      "[",       "`",     "{",        "é",        "É",     "e",     "E",    "f",
                     "ß", "ẞ",      "ss",      "SS",    "İ",        "i",        "ı",     "I",     "Σ",    "σ",
                     "ς", "Ж",      "ж",       "K",     "\u212A",   "k",        "ǅ",     "ǆ",     "Ǆ",    "µ",
                     "μ", "Straße", "STRASSE", "surub", "Surub M6", "surub m8", "ŞURUB", "șurub", "Şurub"};
    // outside the basic plane: Deseret capital and small long I, an emoji, lone halves
    t << QString::fromUcs4(U"\U00010400") << QString::fromUcs4(U"\U00010428") << QString::fromUcs4(U"a\U0001F600")
      << QString(QChar(0xD801)) << QString(QChar(0xDC00)) << QString::fromUcs4(U"\U00010400x");
    return t;
}

} // namespace

TEST(GridSortKeys, CaseFoldingOrdersLikeQStringCompare) {
    QStringList t = trickyTexts();
    // and random texts over a small alphabet of awkward characters
    std::mt19937 rng(7);
    const QString alphabet = QString::fromUcs4(U"aAbBzZ_ßẞİıIiΣσςЖжKkµμé\U00010400\U00010428");
    for (int i = 0; i < 300; ++i) {
        QString s;
        for (int n = rng() % 5; n > 0; --n) s += alphabet.mid(rng() % alphabet.size(), 1);
        t << s;
    }
    int checked = 0;
    for (const QString& a : t)
        for (const QString& b : t) {
            ASSERT_EQ(foldedCompare(a, b), sign(a.compare(b, Qt::CaseInsensitive)))
                << a.toStdString() << " / " << b.toStdString();
            ++checked;
        }
    EXPECT_GT(checked, 100000);
}

namespace {

// Rows with many equal keys, nulls in every column, texts differing only in
// case, decimals of different scales equal in value.
std::vector<std::vector<Value>> randomRows(int n, unsigned seed) {
    std::mt19937 rng(seed);
    const QStringList words = {"surub", "Surub", "SURUB", "piulita", "Piulita", "vopsea",
                               "ß",     "ss",    "Ärmel", "ärmel",   "",        "z"};
    const char* decs[] = {"1", "1.0", "1.00", "-2.5", "0", "0.000", "3.14159", "100", "-0.01", "99999999999999.9999"};
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < n; ++i) {
        auto nul = [&] { return rng() % 8 == 0; };
        std::vector<Value> r;
        r.push_back(nul() ? Value() : Value(words[int(rng() % words.size())]));
        r.push_back(nul() ? Value() : Value(Decimal::parse(QString::fromLatin1(decs[rng() % 10]))));
        r.push_back(nul() ? Value() : Value(double(int(rng() % 7) - 3) / 4.0));
        r.push_back(nul() ? Value() : Value(QDate(2024, 1, 1).addDays(int(rng() % 5))));
        r.push_back(nul() ? Value() : Value(rng() % 2 == 0));
        r.push_back(nul() ? Value() : Value(QDateTime(QDate(2024, 1, 1), QTime(int(rng() % 3), 0))));
        r.push_back(nul() ? Value() : Value(int(rng() % 4) - 1));
        r.push_back(Value(i)); // identity, to see the stable order
        rows.push_back(std::move(r));
    }
    return rows;
}

void declare(Dataset& ds) {
    ds.addField("t", FieldType::Text);
    ds.addField("d", FieldType::Decimal);
    ds.addField("f", FieldType::Double);
    ds.addField("dt", FieldType::Date);
    ds.addField("b", FieldType::Bool);
    ds.addField("ts", FieldType::Timestamp);
    ds.addField("i", FieldType::Int);
    ds.addField("id", FieldType::Int);
}

// The order by comparing the values row against row: stable, nulls first,
// a descending key reverses its whole comparison.
std::vector<int> referenceOrder(const Dataset& ds, const QList<QPair<int, bool>>& keys) {
    std::vector<int> idx(ds.recordCount());
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        for (const auto& [col, desc] : keys) {
            const Value x = ds.valueAt(a, col), y = ds.valueAt(b, col);
            int c = (x.isNull() || y.isNull()) ? int(!x.isNull()) - int(!y.isNull()) : sign(compareValues(x, y, true));
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
    return idx;
}

std::vector<int> gridOrder(const GridView& g) {
    std::vector<int> out;
    for (int r = 0; r < g.rowCount(); ++r) out.push_back(g.datasetRow(r));
    return out;
}

struct OrderCase {
    const char* name;
    QStringList group; // grouped columns (in order)
    QList<QPair<QString, SortDir>> sort;
};

} // namespace

TEST(GridSortKeys, SortAndGroupKeepTheOrderOfComparingValues) {
    const std::vector<OrderCase> cases = {
        {"text", {}, {{"t", SortDir::Asc}}},
        {"text desc", {}, {{"t", SortDir::Desc}}},
        {"decimal", {}, {{"d", SortDir::Asc}}},
        {"double desc", {}, {{"f", SortDir::Desc}}},
        {"date, bool", {}, {{"dt", SortDir::Asc}, {"b", SortDir::Desc}}},
        {"timestamp, int, text", {}, {{"ts", SortDir::Asc}, {"i", SortDir::Asc}, {"t", SortDir::Desc}}},
        {"all keys",
         {},
         {{"t", SortDir::Asc},
          {"d", SortDir::Desc},
          {"f", SortDir::Asc},
          {"dt", SortDir::Asc},
          {"b", SortDir::Asc},
          {"ts", SortDir::Desc},
          {"i", SortDir::Asc}}},
        {"group text", {"t"}, {}},
        {"group text desc, sort decimal", {"t"}, {{"t", SortDir::Desc}, {"d", SortDir::Asc}}},
        {"group decimal, date desc; sort text", {"d", "dt"}, {{"dt", SortDir::Desc}, {"t", SortDir::Asc}}},
    };
    for (int n : {1, 2, 7, 500, 3000}) {
        Dataset ds;
        declare(ds);
        ds.loadRows(randomRows(n, unsigned(n)));
        GridView g;
        g.setDataset(&ds);
        for (const OrderCase& oc : cases) {
            SCOPED_TRACE(std::string(oc.name) + " n=" + std::to_string(n));
            g.groupBy({});
            g.setSortOrder(oc.sort);
            g.groupBy(oc.group);
            // grouped columns first (their own direction), then the other sorted columns
            QList<QPair<int, bool>> keys;
            for (const QString& c : oc.group) {
                bool desc = false;
                for (const auto& [name, dir] : oc.sort)
                    if (name == c) desc = dir == SortDir::Desc;
                keys << qMakePair(ds.fieldIndex(c), desc);
            }
            for (const auto& [name, dir] : oc.sort)
                if (!oc.group.contains(name)) keys << qMakePair(ds.fieldIndex(name), dir == SortDir::Desc);
            const std::vector<int> ref = referenceOrder(ds, keys);
            ASSERT_EQ(gridOrder(g), ref);
            if (oc.group.isEmpty()) continue;
            // the groups of the last level: a new one wherever a grouped value differs
            std::vector<int> firsts;
            for (int r = 0; r < int(ref.size()); ++r) {
                bool split = r == 0;
                for (int k = 0; k < oc.group.size() && !split; ++k) {
                    const Value a = ds.valueAt(ref[r - 1], keys[k].first), b = ds.valueAt(ref[r], keys[k].first);
                    split = a.isNull() != b.isNull() || (!a.isNull() && compareValues(a, b, true) != 0);
                }
                if (split) firsts.push_back(r);
            }
            std::vector<int> leafFirsts;
            for (const auto& gr : g.groups())
                if (gr.level == oc.group.size() - 1) leafFirsts.push_back(gr.first);
            EXPECT_EQ(leafFirsts, firsts);
        }
    }
}

TEST(GridSortKeys, NullsFirstAndDescendingReversesThem) {
    Dataset ds;
    ds.addField("t", FieldType::Text);
    ds.addField("id", FieldType::Int);
    ds.loadRows({{Value("b"), Value(0)},
                 {Value(), Value(1)},
                 {Value("A"), Value(2)},
                 {Value("a"), Value(3)},
                 {Value(), Value(4)},
                 {Value("B"), Value(5)}});
    GridView g;
    g.setDataset(&ds);
    auto ids = [&] {
        QList<int> out;
        for (int r = 0; r < g.rowCount(); ++r) out << g.cell(r, 1).asInt();
        return out;
    };
    g.setSort("t", SortDir::Asc);
    EXPECT_EQ(ids(), (QList<int>{1, 4, 2, 3, 0, 5})); // nulls, then a/A and b/B as they came
    g.setSort("t", SortDir::Desc);
    EXPECT_EQ(ids(), (QList<int>{0, 5, 2, 3, 1, 4}));
}

// Rows of a memory dataset come back exactly as they were loaded, whatever
// their kind, including values of another kind than their column's.
TEST(DatasetPacked, RowsReadBackAsLoaded) {
    Dataset ds;
    declare(ds);
    ds.addField("raw", FieldType::Bytes);
    std::vector<std::vector<Value>> rows = randomRows(200, 3);
    rows[5][1] = Value("NaN"); // text in a decimal column
    rows[6][5] = Value(QDateTime(QDate(2024, 5, 1), QTime(1, 2, 3, 4), Qt::UTC));
    rows[7][0] = Value(42); // a number in a text column
    rows[8][0] = Value(QString()); // empty text
    rows[9][0] = Value(QString::fromUcs4(U"ă\U0001F600"));
    rows[10][3] = Value(QDate(1, 1, 1));
    rows[11][5] = Value(QDateTime(QDate(1900, 1, 1), QTime(23, 59, 59, 999)));
    rows[12].resize(3); // a short row: the rest null
    for (auto& r : rows) r.push_back(Value(QByteArray("\x00\x01", 2)));
    rows[12].resize(3);
    const std::vector<std::vector<Value>> expected = rows;
    ds.loadRows(std::move(rows));
    ASSERT_EQ(ds.recordCount(), 200);
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const Value want = c < int(expected[r].size()) ? expected[r][c] : Value();
            const Value got = ds.valueAt(r, c);
            ASSERT_EQ(got.type(), want.type()) << r << "," << c;
            ASSERT_TRUE(got == want) << r << "," << c << ": " << got.asString().toStdString();
            if (want.type() == FieldType::Timestamp)
                EXPECT_EQ(got.asDateTime().timeSpec(), want.asDateTime().timeSpec());
        }
    // edited rows keep their own values; the others stay packed
    ds.moveTo(3);
    ds.edit();
    ds.setValue("t", Value("nou"));
    ds.post();
    EXPECT_EQ(ds.valueAt(3, 0).asString(), "nou");
    EXPECT_TRUE(ds.valueAt(4, 0) == expected[4][0]);
}

class GridConvertedDbTest : public test::DbTest {};

// A database-backed grid keeps the columns it filters, sorts and groups
// converted: after a refresh it reads the new rows, never the kept ones.
TEST_F(GridConvertedDbTest, KeptColumnsFollowRefreshAndEdits) {
    db().execScript("create table conv_t (id int primary key, den text, cant numeric(18,2));"
                    "insert into conv_t select g, case when g % 3 = 0 then 'Alfa' else 'beta' end, g * 1.5 "
                    "from generate_series(1, 30) g;");
    Dataset ds(&db(), "select * from conv_t order by id");
    ds.setUpdateTable("conv_t", {"id"});
    ds.open();
    GridView g;
    g.setDataset(&ds);
    g.filter().add("den", FilterOp::Like, Value("a%"));
    g.applyFilter();
    g.setSort("cant", SortDir::Desc);
    g.addFooterSummary("cant", SummaryKind::Sum);
    g.applyFilter();
    EXPECT_EQ(g.rowCount(), 10);
    EXPECT_EQ(g.cell(0, 0).asInt(), 30);
    EXPECT_EQ(g.footerValue(0).asDecimal(), Decimal::parse(QStringLiteral("247.50")));

    db().execCommand("update conv_t set den = 'alfa', cant = 1000 where id = 1");
    ds.refresh();
    EXPECT_EQ(g.rowCount(), 11);
    EXPECT_EQ(g.cell(0, 0).asInt(), 1);
    EXPECT_EQ(g.footerValue(0).asDecimal(), Decimal::parse(QStringLiteral("1247.50")));

    // an edit posted through the dataset shows in the kept columns' place
    ds.moveTo(ds.recordCount() - 1); // id 30
    ds.edit();
    ds.setValue("den", Value("zeta"));
    ds.post();
    EXPECT_EQ(g.rowCount(), 10);
    EXPECT_EQ(g.footerValue(0).asDecimal(), Decimal::parse(QStringLiteral("1202.50")));
}

// Columns kept converted are packed straight from libpq's text: every cell
// reads back exactly as the unconverted cell (kind included), for texts in
// and beyond ASCII, empty texts, nulls, and values the column's type cannot
// hold (a date of 'infinity', a numeric NaN).
TEST_F(GridConvertedDbTest, KeptColumnsReadBackAsTheResult) {
    db().execScript(
        "create table conv_k (id int primary key, t text, b boolean, i int, big bigint, d numeric, "
        "  r double precision, dt date, ts timestamp);"
        "insert into conv_k select g, "
        "  case g % 6 when 0 then null when 1 then '' when 2 then 'Ăla-bală ș' || g when 3 then 'x😀y' "
        "    else 'plain ' || g end, "
        "  case when g % 5 = 0 then null else g % 2 = 0 end, "
        "  case when g % 7 = 0 then null else g * 3 - 40 end, "
        "  case when g % 8 = 0 then null else g::bigint * 100000000000 end, "
        "  case g % 9 when 0 then null when 1 then 'NaN'::numeric else g * 1.25 - 30 end, "
        "  case when g % 4 = 0 then null else g / 7.0 end, "
        "  case g % 10 when 0 then null when 1 then 'infinity'::date else date '2024-01-01' + g end, "
        "  case when g % 11 = 0 then null else timestamp '2024-03-01 10:00:00.125' + g * interval '1 hour' end "
        "from generate_series(1, 60) g;");
    Dataset ds(&db(), "select * from conv_k order by id");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 60);
    std::vector<std::vector<Value>> before(60);
    for (int r = 0; r < 60; ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) before[r].push_back(ds.valueAt(r, c));
    std::vector<int> all(size_t(ds.fieldCount()));
    std::iota(all.begin(), all.end(), 0);
    for (const std::vector<int>& kept : {all, std::vector<int>{1, 3}, std::vector<int>{}}) {
        ds.keepConverted(kept);
        for (int r = 0; r < 60; ++r)
            for (int c = 0; c < ds.fieldCount(); ++c) {
                const Value got = ds.valueAt(r, c);
                ASSERT_EQ(got.type(), before[r][c].type()) << r << "," << c;
                ASSERT_TRUE(got == before[r][c]) << r << "," << c << ": " << got.asString().toStdString();
            }
    }
    EXPECT_EQ(before[0][1].asString(), QString()); // '' stays an empty text, not null
    EXPECT_FALSE(before[0][1].isNull());
    EXPECT_EQ(before[2][1].asString(), QStringLiteral("x😀y"));
    EXPECT_EQ(before[0][7].type(), FieldType::Text); // 'infinity' is no date
}

// Long texts sharing long beginnings are ordered over several passes of
// their code units: the order stays exactly that of comparing the texts
// case-insensitively, equal texts keeping the order they came in.
TEST(GridSortOrder, LongTextsSharingBeginningsOrderAsCompared) {
    std::mt19937 rng(7);
    const QStringList stems = {"Articol de test",
                               "ARTICOL DE TEST",
                               "articol de",
                               "articol de test 1",
                               "articol",
                               "abcdefgh",
                               "ABCDEFGH",
                               "abcdefg",
                               "abcdefghi",
                               "abcdefghabcdefgh",
                               "abcdefghabcdefg",
                               "abcdefghabcdefghi",
                               QString::fromUtf16(u"abcdefgh\u0000x"),
                               QString::fromUtf16(u"abcdefgh\u0000"),
                               "straße straße x",
                               "STRASSE STRASSE X"};
    Dataset ds;
    ds.addField("t", FieldType::Text);
    ds.addField("id", FieldType::Int);
    std::vector<std::vector<Value>> rows;
    std::vector<QString> texts;
    for (int i = 0; i < 3000; ++i) {
        QString t = stems[int(rng() % stems.size())];
        if (rng() % 2) t += QString::number(rng() % 30);
        if (rng() % 3 == 0) t = t.toUpper();
        texts.push_back(t);
        rows.push_back({Value(t), Value(i)});
    }
    ds.loadRows(std::move(rows));
    std::vector<int> want(texts.size());
    std::iota(want.begin(), want.end(), 0);
    std::stable_sort(want.begin(), want.end(),
                     [&](int a, int b) { return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0; });
    GridView g;
    g.setDataset(&ds);
    for (SortDir dir : {SortDir::Asc, SortDir::Desc}) {
        g.setSort("t", dir);
        std::vector<int> expected = want;
        if (dir == SortDir::Desc) {
            // equal texts keep their order when the direction turns
            std::stable_sort(expected.begin(), expected.end(),
                             [&](int a, int b) { return texts[a].compare(texts[b], Qt::CaseInsensitive) > 0; });
        }
        std::vector<int> got;
        for (int r = 0; r < g.rowCount(); ++r) got.push_back(g.cell(r, 1).asInt());
        EXPECT_EQ(got, expected) << (dir == SortDir::Asc ? "ascending" : "descending");
    }
}

// Rows read from the database are ranked on libpq's own bytes (texts,
// decimals, integers): the grid's order is the order of comparing the values
// themselves, row against row, whatever the scales of the decimals, the case
// of the texts or their lengths, nulls first, a descending key reversing it.
TEST_F(GridConvertedDbTest, DatabaseRowsSortAsTheirValuesCompare) {
    struct Case {
        const char* name;
        const char* type; // the column's type
        QStringList values; // SQL literals, in the order the rows are read
    };
    const std::vector<Case> cases = {
        {"decimals of mixed scales", "numeric", {"1.5", "1.25", "10", "null", "0.5", "-2.75", "10.000", "1.50"}},
        {"decimals, one scale each", "numeric", {"10", "9", "1.25", "100", "1.3"}},
        {"decimals read in order", "numeric", {"-1", "1.25", "1.5", "10"}},
        {"decimals read in reverse", "numeric", {"10", "1.5", "1.25", "null"}},
        {"texts of one length, mixed case", "text", {"'Zeta'", "'alfa'", "'Beta'", "null", "'beta'", "'ALFA'"}},
        {"texts sharing a beginning", "text", {"'ab'", "'A'", "'abc'", "''", "'Ab'", "'B'"}},
        {"texts beyond ASCII", "text", {"'Știft'", "'stift'", "'Surub'", "'șa'", "'Sa'"}},
        {"integers", "integer", {"10", "9", "-1", "null", "100", "9"}},
        {"big integers", "bigint", {"10000000000", "-3", "7", "10000000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript(
            QStringLiteral("drop table if exists sort_db; create table sort_db (id int, v %1);").arg(c.type));
        for (int i = 0; i < c.values.size(); ++i)
            db().execCommand(QStringLiteral("insert into sort_db values (%1, %2)").arg(i).arg(c.values[i]));
        Dataset ds(&db(), "select id, v from sort_db order by id");
        ds.open();
        const int v = ds.fieldIndex("v");
        ASSERT_TRUE(ranksSourceBytes(ds, v)); // the bytes are what is ranked
        GridView g;
        g.setDataset(&ds);
        for (SortDir dir : {SortDir::Asc, SortDir::Desc}) {
            g.setSort("v", dir);
            EXPECT_EQ(gridOrder(g), referenceOrder(ds, {qMakePair(v, dir == SortDir::Desc)}))
                << (dir == SortDir::Asc ? "ascending" : "descending");
        }
        // grouped on the column: one group per distinct value, in that order
        g.clearSort();
        g.groupBy({"v"});
        const std::vector<int> ref = referenceOrder(ds, {qMakePair(v, false)});
        EXPECT_EQ(gridOrder(g), ref);
        int distinct = 0;
        for (size_t r = 0; r < ref.size(); ++r) {
            const Value a = r ? ds.valueAt(ref[r - 1], v) : Value(), b = ds.valueAt(ref[r], v);
            distinct += r == 0 || a.isNull() != b.isNull() || (!a.isNull() && compareValues(a, b, true) != 0);
        }
        EXPECT_EQ(int(g.topGroups().size()), distinct);
    }
}
