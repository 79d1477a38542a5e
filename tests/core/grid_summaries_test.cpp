// Group and footer summaries over several grouping levels, against a plain
// computation over each group's own rows.
#include "core/grid/GridView.h"
#include <gtest/gtest.h>
#include <random>

using namespace qir;
using namespace qir::grid;

namespace {

// Rows with many ties across groups: equal decimals written with different
// scales, texts differing only in case, nulls everywhere.
std::unique_ptr<Dataset> makeRows(unsigned seed, int n) {
    auto ds = std::make_unique<Dataset>();
    ds->addField("g1", FieldType::Text);
    ds->addField("g2", FieldType::Int);
    ds->addField("g3", FieldType::Bool);
    ds->addField("dec", FieldType::Decimal);
    ds->addField("dbl", FieldType::Double);
    ds->addField("txt", FieldType::Text);
    ds->addField("dt", FieldType::Date);
    ds->addField("num", FieldType::Int);
    // The standard fixes mt19937's sequence and pick reduces it by a plain modulo, so a seed gives
    // the same rows whatever the standard library.
    std::mt19937 rng(seed);
    auto pick = [&](int k) { return int(rng() % unsigned(k)); };
    const char* g1s[] = {"alfa", "ALFA", "beta", "Gama"};
    const char* decs[] = {"1.0", "1.00", "1", "-2.5", "0.125", "1000000000000.01", "3"};
    const char* txts[] = {"abc", "ABC", "Abd", "zz", "ZZ", ""};
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < n; ++i) {
        // The argument is built before the call, so a value's own draw comes first and the draw
        // that may null it second. About one value in seven turns null.
        auto maybe = [&](Value v) { return pick(7) == 0 ? Value() : v; };
        // Values match fields by position, in the order of the addField calls. The doubles are
        // sevenths from -50 to about 92.71, mostly inexact in binary, so their sums can depend on
        // the order of addition.
        rows.push_back({maybe(Value(QString::fromLatin1(g1s[pick(4)]))), maybe(Value(pick(3))),
                        maybe(Value(pick(2) == 0)), maybe(Value(Decimal::parse(QString::fromLatin1(decs[pick(7)])))),
                        maybe(Value(double(pick(1000)) / 7.0 - 50.0)), maybe(Value(QString::fromLatin1(txts[pick(6)]))),
                        maybe(Value(QDate(2024, 1, 1).addDays(pick(5)))), maybe(Value(pick(5) - 2))});
    }
    ds->loadRows(std::move(rows));
    return ds;
}

// The summary of rows [first, first + count) of the grid, row by row.
Value plain(const GridView& g, const QString& field, SummaryKind kind, int first, int count) {
    // Count is the number of rows, nulls included, so the column is not read at all.
    if (kind == SummaryKind::Count) return Value(count);
    const int col = g.columnIndex(field);
    // The field's type picks the arithmetic. The Int field is therefore added up as Decimal, and
    // expectSame wants that type from the grid too.
    const bool dbl = g.dataset()->fieldDef(g.dataset()->fieldIndex(field)).type == FieldType::Double;
    Decimal dsum;
    double fsum = 0;
    int n = 0;
    Value best;
    for (int r = first; r < first + count; ++r) {
        const Value v = g.cell(r, col);
        if (v.isNull()) continue;
        // Counts the non-null values, the divisor of Average: 2, null and 4 give 6 / 2 = 3.
        ++n;
        if (dbl)
            fsum += v.asDouble();
        else if (kind == SummaryKind::Sum || kind == SummaryKind::Average)
            dsum += v.asDecimal();
        // The strict comparison keeps the first of equal values: with "1.0" ahead of "1.00" the
        // minimum reads "1.0", and expectSame would notice the other text.
        if (kind == SummaryKind::Min && (best.isNull() || compareValues(v, best, true) < 0)) best = v;
        if (kind == SummaryKind::Max && (best.isNull() || compareValues(v, best, true) > 0)) best = v;
    }
    // With no non-null value Sum returns its untouched accumulator, while Average, Min and Max
    // return null.
    switch (kind) {
        case SummaryKind::Sum:
            return dbl ? Value(fsum) : Value(dsum);
        case SummaryKind::Average:
            if (n == 0) return {};
            // The last argument follows the sum's scale but stays at 6 or more: scale 0 gives 6,
            // scale 3 gives 7.
            return dbl ? Value(fsum / n) : Value(Decimal::divide(dsum, Decimal(n), std::max(dsum.scale(), 2) + 4));
        default:
            return best;
    }
}

// Same value, same type, same text (a decimal's scale, a text's case) and,
// for doubles, the same bits.
void expectSame(const Value& got, const Value& want, const std::string& where) {
    SCOPED_TRACE(where);
    // A failed ASSERT leaves just this function, so the caller still goes on to its next item.
    ASSERT_EQ(got.isNull(), want.isNull());
    if (want.isNull()) return;
    EXPECT_EQ(got.type(), want.type());
    EXPECT_EQ(got.asString(), want.asString());
    if (want.type() == FieldType::Double) EXPECT_EQ(got.asDouble(), want.asDouble());
}

// The position in this list is also the index of the summary in each group and in the footer, so
// the test must register the items in this order.
const QList<QPair<QString, SummaryKind>>& items() {
    static const QList<QPair<QString, SummaryKind>> list{
        {"dec", SummaryKind::Sum}, {"dec", SummaryKind::Average}, {"dec", SummaryKind::Min},
        {"dec", SummaryKind::Max}, {"dbl", SummaryKind::Sum},     {"dbl", SummaryKind::Average},
        {"dbl", SummaryKind::Min}, {"dbl", SummaryKind::Max},     {"txt", SummaryKind::Min},
        {"txt", SummaryKind::Max}, {"txt", SummaryKind::Count},   {"dt", SummaryKind::Min},
        {"dt", SummaryKind::Max},  {"num", SummaryKind::Sum},     {"num", SummaryKind::Average},
        {"num", SummaryKind::Min},
    };
    return list;
}

void checkAgainstPlain(const GridView& g, int levels) {
    ASSERT_FALSE(g.groups().empty());
    int leaves = 0;
    for (int gi = 0; gi < int(g.groups().size()); ++gi) {
        const auto& gr = g.groups()[gi];
        ASSERT_EQ(gr.summaries.size(), size_t(items().size()));
        if (gr.children.empty()) {
            ++leaves;
            EXPECT_EQ(gr.level, levels - 1);
        } else {
            // The children must cover their parent's rows with none lost or counted twice.
            int rows = 0;
            for (int c : gr.children) rows += g.groups()[c].count;
            EXPECT_EQ(rows, gr.count);
        }
        // Each level is recomputed from the grid's rows in its own range, not from its children,
        // so an error in combining child results shows up.
        for (int i = 0; i < items().size(); ++i)
            expectSame(gr.summaries[i], plain(g, items()[i].first, items()[i].second, gr.first, gr.count),
                       QStringLiteral("group %1 (level %2), %3 %4")
                           .arg(gi)
                           .arg(gr.level)
                           .arg(items()[i].first, summaryKindName(items()[i].second))
                           .toStdString());
    }
    EXPECT_GT(leaves, int(g.topGroups().size())); // the levels really split the groups
    // The footer covers the rows left by the filter. Its extra item lies past the end of this list
    // and is checked by the test itself.
    for (int i = 0; i < items().size(); ++i)
        expectSame(
            g.footerValue(i), plain(g, items()[i].first, items()[i].second, 0, g.rowCount()),
            QStringLiteral("footer %1 %2").arg(items()[i].first, summaryKindName(items()[i].second)).toStdString());
}

} // namespace

TEST(GridSummaries, SeveralLevelsEqualAPlainComputationPerGroup) {
    const QList<QStringList> groupings{{"g1", "g2"}, {"g1", "g2", "g3"}, {"g3", "dt", "g1"}};
    for (unsigned seed : {1u, 7u, 2024u}) {
        auto ds = makeRows(seed, 400);
        GridView g;
        g.setDataset(ds.get());
        // Registered once, before any grouping; the summaries must survive each later groupBy.
        for (const auto& [field, kind] : items()) {
            g.addGroupSummary(field, kind);
            g.addFooterSummary(field, kind);
        }
        // one footer item with no group twin, computed on its own
        g.addFooterSummary("dbl", SummaryKind::Count);
        for (const QStringList& by : groupings) {
            SCOPED_TRACE(QStringLiteral("seed %1, by %2").arg(seed).arg(by.join(u',')).toStdString());
            g.groupBy(by);
            ASSERT_EQ(g.groupColumns(), by);
            checkAgainstPlain(g, int(by.size()));
            EXPECT_EQ(g.footerValue(int(items().size())).asInt64(), g.rowCount());
            // sorted inside the groups, then filtered: the summaries follow
            g.setSort("dbl", SortDir::Desc);
            checkAgainstPlain(g, int(by.size()));
            g.filter().add("txt", FilterOp::Like, Value("a%"));
            g.applyFilter();
            checkAgainstPlain(g, int(by.size()));
            // The same grid serves the next grouping, so the filter and the sort are undone here.
            g.filter().clear();
            g.applyFilter();
            g.clearSort();
        }
    }
}
