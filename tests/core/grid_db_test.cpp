#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

namespace {

// `mem` given the fields and the rows `ds` holds, as values: the grid over it
// is what a filter read on the database's bytes must agree with.
void copyIntoMemory(const Dataset& ds, Dataset& mem) {
    for (int c = 0; c < ds.fieldCount(); ++c) mem.addField(ds.fieldDef(c).name, ds.fieldDef(c).type);
    std::vector<std::vector<Value>> rows(size_t(ds.recordCount()));
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) rows[size_t(r)].push_back(ds.valueAt(r, c));
    mem.loadRows(std::move(rows));
}

} // namespace

class GridDbTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        db().execScript("create table grid_t (cod varchar(10) primary key, den text not null, cant numeric(18,4), "
                        "  activ boolean not null default true);"
                        "insert into grid_t values ('a', 'Alfa', 1.5, true), ('b', 'Beta', 2.25, false), ('c', 'Gama', "
                        "null, true);");
    }
};

TEST_F(GridDbTest, GridOverAQueryEditsThroughTheDataset) {
    test::FakeDialogs dlg;
    Dataset ds(&db(), "select * from grid_t order by cod");
    ds.setUpdateTable("grid_t", {"cod"});
    ds.open();
    GridWidget w;
    w.setDataset(&ds);
    GridView& g = w.grid();
    ASSERT_EQ(g.columnCount(), 4); // built from the result's fields
    const int cant = g.columnIndex("cant");
    g.column(cant).displayFormat = ",0.00";
    g.addFooterSummary("cant", SummaryKind::Sum);
    GridModel& m = w.model();
    EXPECT_EQ(m.index(0, m.modelColumn(cant)).data().toString(), "1.50");
    g.filter().add("activ", FilterOp::Equal, Value("True"));
    g.applyFilter();
    EXPECT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.footerText(0), "1.50");

    // an edit typed in the grid is posted to the table
    const int den = m.modelColumn(g.columnIndex("den"));
    ASSERT_TRUE(m.setData(m.index(1, den), QString("Gama 2"), Qt::EditRole));
    w.navigatorAction(NavPost);
    EXPECT_EQ(db().scalar("select den from grid_t where cod = 'c'").asString(), "Gama 2");
    EXPECT_EQ(m.index(1, den).data().toString(), "Gama 2");

    // a refused post leaves the row pending and the table as it was
    ASSERT_TRUE(m.setData(m.index(0, den), QString(""), Qt::EditRole));
    EXPECT_THROW(w.navigatorAction(NavPost), DbError);
    EXPECT_EQ(ds.state(), DsState::Edit);
    w.navigatorAction(NavCancel);
    EXPECT_EQ(db().scalar("select den from grid_t where cod = 'a'").asString(), "Alfa");
    EXPECT_EQ(m.index(0, den).data().toString(), "Alfa");

    // refresh keeps the filter and the summaries in step with the table
    db().execCommand("update grid_t set cant = 10 where cod = 'c'");
    w.navigatorAction(NavRefresh);
    EXPECT_EQ(g.footerText(0), "11.50");
}

// The rows read from the database are filtered on libpq's own bytes where
// the condition allows it (a boolean compared, a text against an ASCII
// LIKE prefix or whole text): the same rows as the grid keeps over the same
// values held in memory, texts whose first characters are not ASCII
// included (the long s and the Kelvin sign fold to 's' and 'k'), and null
// cells.
TEST_F(GridDbTest, FilterOnTheDatabaseBytesKeepsTheRowsOfTheValues) {
    db().execScript("create table grid_f (id integer primary key, t text, f boolean);"
                    "insert into grid_f values (1, 'Stoc mare', true), (2, 'stoc', false), (3, E'\\u017Ftoc', true), "
                    "  (4, 'STO', null), (5, null, true), (6, '', false), (7, E'\\u212A', true), (8, 'k', true), "
                    "  (9, E'\\u0218tocuri', true), (10, 'st', true), (11, E'St\\u00F6c', false), (12, 'kilo', null);");
    Dataset ds(&db(), "select * from grid_f order by id");
    ds.open();
    Dataset mem;
    copyIntoMemory(ds, mem);
    struct Case {
        const char* field;
        FilterOp op;
        Value value;
        bool ci;
    } cases[] = {
        {"t", FilterOp::Like, Value("st%"), true},      {"t", FilterOp::Like, Value("st%"), false},
        {"t", FilterOp::Like, Value("ST%"), true},      {"t", FilterOp::NotLike, Value("st%"), true},
        {"t", FilterOp::Like, Value("k"), true},        {"t", FilterOp::Like, Value("k"), false},
        {"t", FilterOp::NotLike, Value("k"), true},     {"t", FilterOp::Like, Value("stoc"), true},
        {"t", FilterOp::Like, Value(""), true},         {"t", FilterOp::NotLike, Value(""), false},
        {"t", FilterOp::Like, Value("sto%"), true},     {"f", FilterOp::Equal, Value("True"), true},
        {"f", FilterOp::NotEqual, Value("True"), true}, {"f", FilterOp::Greater, Value("False"), true},
    };
    auto keptRows = [](GridView& g) {
        QStringList ids;
        for (int i = 0; i < g.rowCount(); ++i) ids << g.cell(i, g.columnIndex("id")).asString();
        return ids.join(' ');
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + filterOpName(c.op).toStdString() + " '" +
                     c.value.asString().toStdString() + (c.ci ? "' ci" : "' cs"));
        GridView g, m;
        g.setDataset(&ds);
        m.setDataset(&mem);
        for (GridView* v : {&g, &m}) {
            v->filter().setCaseInsensitive(c.ci);
            v->filter().add(c.field, c.op, c.value);
            v->applyFilter();
        }
        EXPECT_EQ(keptRows(g), keptRows(m));
        // the column was read where it lies, not converted
        EXPECT_EQ(ds.packedColumn(ds.fieldIndex(c.field)), nullptr);
    }
    // the long s folds to 's'; the comma-below S and a null cell do not start with it
    GridView g;
    g.setDataset(&ds);
    g.filter().add("t", FilterOp::Like, Value("st%"));
    g.applyFilter();
    EXPECT_EQ(keptRows(g), "1 2 3 4 10 11");
}

// Several conditions on the rows read from the database: those read on
// libpq's bytes are tested together, row by row and the cheapest first, the
// others after them. Whatever the order the conditions are given in, the
// grid keeps the rows the same conditions keep over the same values held in
// memory: null cells, texts that are not ASCII (read as values), case
// folding, a converted column beside them, a row that holds its own values
// after a post, and a condition on a missing column.
TEST_F(GridDbTest, SeveralConditionsOnTheDatabaseBytesKeepTheRowsOfTheValues) {
    test::FakeDialogs dlg;
    db().execScript(
        "create table grid_m (id integer primary key, t text, f boolean, n integer, u text);"
        "insert into grid_m values (1, 'Stoc mare', true, 1, 'BUC'), (2, 'stoc', false, 2, 'buc'), "
        "  (3, E'\\u017Ftoc', true, 3, 'Buc'), (4, 'STO', null, 4, null), (5, null, true, 5, 'kg'), "
        "  (6, '', false, null, ''), (7, E'\\u212A', true, 7, E'\\u212Ag'), (8, 'k', true, 8, 'KG'), "
        "  (9, E'\\u0218tocuri', true, 9, 'buc'), (10, 'st', true, 10, 'BUC'), (11, E'St\\u00F6c', false, 11, 'buc'), "
        "  (12, 'kilo', null, 12, 'kg'), (13, 'Stocare', true, 13, E'b\\u00FCc');");
    Dataset ds(&db(), "select * from grid_m order by id");
    ds.setUpdateTable("grid_m", {"id"});
    ds.open();
    struct Cond {
        const char* field;
        FilterOp op;
        const char* value;
    };
    const Cond stocPrefix{"t", FilterOp::Like, "st%"}, flagOn{"f", FilterOp::Equal, "True"},
        flagOff{"f", FilterOp::NotEqual, "True"}, bucWhole{"u", FilterOp::Like, "buc"},
        notKg{"u", FilterOp::NotLike, "kg"}, kPrefix{"u", FilterOp::Like, "K%"}, small{"n", FilterOp::Less, "10"},
        missing{"nu_exista", FilterOp::Equal, "x"}, noStoc{"t", FilterOp::NotLike, "STOC%"};
    struct Case {
        std::vector<Cond> conds;
        bool ci;
        const char* expected; // the rows kept, as the values in memory give them
    } cases[] = {
        {{stocPrefix, flagOn}, true, "1 3 10 13"}, {{stocPrefix, flagOn}, false, "10"},
        {{flagOff, bucWhole}, true, "2 11"},       {{bucWhole, stocPrefix, flagOn}, true, "1 3 10"},
        {{notKg, flagOn, small}, true, "1 3 9"},   {{kPrefix, flagOn}, true, "5 7 8"},
        {{kPrefix, flagOn}, false, "8"},           {{noStoc, flagOn, notKg}, true, "9 10"},
        {{stocPrefix, missing}, true, ""},
    };
    auto keptRows = [](GridView& g) {
        QStringList ids;
        for (int i = 0; i < g.rowCount(); ++i) ids << g.cell(i, g.columnIndex("id")).asString();
        return ids.join(' ');
    };
    auto check = [&](const char* stage, const Case& c, Dataset& mem) {
        std::vector<Cond> order = c.conds;
        for (int turn = 0; turn < 2; ++turn, std::reverse(order.begin(), order.end())) {
            QString desc = QString::fromLatin1(stage) + (c.ci ? " ci:" : " cs:");
            for (const Cond& k : order) desc += QString(" %1 %2 '%3'").arg(k.field, filterOpName(k.op), k.value);
            SCOPED_TRACE(desc.toStdString());
            GridView g, m;
            g.setDataset(&ds);
            m.setDataset(&mem);
            for (GridView* v : {&g, &m}) {
                v->filter().setCaseInsensitive(c.ci);
                for (const Cond& k : order) v->filter().add(k.field, k.op, Value(k.value));
                v->applyFilter();
            }
            EXPECT_EQ(keptRows(g).toStdString(), keptRows(m).toStdString());
            EXPECT_EQ(keptRows(g).toStdString(), c.expected);
            // the text and flag columns were read where they lie, the number converted
            EXPECT_EQ(ds.packedColumn(ds.fieldIndex("t")), nullptr);
            EXPECT_EQ(ds.packedColumn(ds.fieldIndex("f")), nullptr);
        }
    };
    {
        Dataset mem;
        copyIntoMemory(ds, mem);
        for (const Case& c : cases) check("read", c, mem);
    }
    // a row posted holds its own values (the per-cell match reads it): row 2
    // is now a stockable "Stoc nou" in kg, row 10 no longer stockable
    ds.moveTo(1);
    ds.edit();
    ds.setValue("t", Value("Stoc nou"));
    ds.setValue("f", Value(true));
    ds.setValue("u", Value("kg"));
    ds.post();
    ds.moveTo(9);
    ds.edit();
    ds.setValue("f", Value(false));
    ds.post();
    Dataset mem;
    copyIntoMemory(ds, mem);
    const Case after[] = {
        {{stocPrefix, flagOn}, true, "1 2 3 13"},
        {{notKg, flagOn, small}, true, "1 3 9"},
        {{flagOff, bucWhole}, true, "10 11"},
        {{kPrefix, flagOn}, true, "2 5 7 8"},
    };
    for (const Case& c : after) check("posted", c, mem);
}

namespace {

// The ids of the rows a grid shows, and of the rows of `ds` the per-cell
// match keeps (each condition tested on the row's value): the rows any
// faster reading of the same filter must give.
QString keptIds(const GridView& g) {
    QStringList ids;
    for (int i = 0; i < g.rowCount(); ++i) ids << g.cell(i, g.columnIndex("id")).asString();
    return ids.join(' ');
}

QString perCellIds(const GridFilter& filter, const Dataset& ds) {
    const GridFilter::Compiled f = filter.compile([&](const QString& name) { return ds.fieldIndex(name); },
                                                  [&](int c) { return ds.fieldDef(c).type; });
    QStringList ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        if (f.matches([&](int c, Value& tmp) -> const Value& { return tmp = ds.valueAt(r, c); }))
            ids << ds.valueAt(r, ds.fieldIndex("id")).asString();
    return ids.join(' ');
}

} // namespace

// Texts with Romanian letters in both cases, null cells and booleans: a
// condition read on libpq's bytes (an ASCII literal at the start or the
// whole text, a boolean compared) keeps exactly the rows the per-cell match
// keeps, a letter past ASCII in the cell decided by QString's case folding
// as there; patterns with a letter past ASCII, a '%' inside or a '_' are
// read as values (their column converted) and give the same rows too.
TEST_F(GridDbTest, ConditionsOnLibpqBytesKeepTheRowsOfThePerCellMatch) {
    db().execScript("create table grid_ro (id integer primary key, t text, f boolean);"
                    "insert into grid_ro values (1, 'Ăla', true), (2, 'ăla', false), (3, 'ala', true), "
                    "  (4, 'ALA', null), (5, null, true), (6, '', false), (7, 'Pâine', true), (8, 'PÂINE', true), "
                    "  (9, 'paine', false), (10, 'Știe', true), (11, 'ștIE', null), (12, 'stie', true), "
                    "  (13, 'Țara', true), (14, 'țara', false), (15, 'Îmi', true), (16, 'îmi', true), "
                    "  (17, 'Pa', true), (18, 'pâ', null);");
    Dataset ds(&db(), "select * from grid_ro order by id");
    ds.open();
    Dataset mem;
    copyIntoMemory(ds, mem);
    struct Case {
        const char* field;
        FilterOp op;
        const char* value;
        bool ci;
        bool onBytes; // read on libpq's bytes, the column not converted
    } cases[] = {
        {"t", FilterOp::Like, "ala%", true, true},      {"t", FilterOp::Like, "ala%", false, true},
        {"t", FilterOp::Like, "ALA", true, true},       {"t", FilterOp::NotLike, "ala", true, true},
        {"t", FilterOp::Like, "p%", true, true},        {"t", FilterOp::Like, "P%", false, true},
        {"t", FilterOp::Like, "pa%", true, true},       {"t", FilterOp::NotLike, "pa%", true, true},
        {"t", FilterOp::Like, "stie", true, true},      {"t", FilterOp::Like, "", true, true},
        {"t", FilterOp::NotLike, "", true, true},       {"t", FilterOp::Like, "ăla%", true, false},
        {"t", FilterOp::Like, "ĂLA", true, false},      {"t", FilterOp::Like, "ĂLA", false, false},
        {"t", FilterOp::Like, "ș%", true, false},       {"t", FilterOp::Like, "PÂ%", true, false},
        {"t", FilterOp::Like, "țara", true, false},     {"t", FilterOp::Like, "îmi%", false, false},
        {"t", FilterOp::Like, "%", true, false},        {"t", FilterOp::Like, "p%e", true, false},
        {"t", FilterOp::Like, "a_a", true, false},      {"t", FilterOp::NotLike, "_a%", true, false},
        {"t", FilterOp::Like, "pa_", true, false},      {"f", FilterOp::Equal, "True", true, true},
        {"f", FilterOp::Equal, "False", true, true},    {"f", FilterOp::NotEqual, "False", true, true},
        {"f", FilterOp::Less, "True", true, true},      {"f", FilterOp::GreaterEqual, "False", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + filterOpName(c.op).toStdString() + " '" + c.value +
                     (c.ci ? "' ci" : "' cs"));
        ds.keepConverted({}); // no column left converted by the case before
        GridView g, m;
        g.setDataset(&ds);
        m.setDataset(&mem);
        for (GridView* v : {&g, &m}) {
            v->filter().setCaseInsensitive(c.ci);
            v->filter().add(c.field, c.op, Value(QString::fromUtf8(c.value)));
            v->applyFilter();
        }
        const QString expected = perCellIds(g.filter(), ds);
        EXPECT_EQ(keptIds(g).toStdString(), expected.toStdString());
        EXPECT_EQ(keptIds(m).toStdString(), expected.toStdString());
        EXPECT_EQ(ds.packedColumn(ds.fieldIndex(c.field)) == nullptr, c.onBytes);
    }
    // the case folding is QString's: a Romanian capital is its small letter,
    // an ASCII letter is not the Romanian one it resembles
    GridView g;
    g.setDataset(&ds);
    g.filter().add("t", FilterOp::Like, Value("Ăla%"));
    g.applyFilter();
    EXPECT_EQ(keptIds(g), "1 2");
    g.filter().clear();
    g.filter().add("t", FilterOp::Like, Value("pa%"));
    g.applyFilter();
    EXPECT_EQ(keptIds(g), "9 17");
}

// Over many rows, two conditions on libpq's bytes keep the rows the per-cell
// match keeps, before and after posts leave rows holding their own values
// (one of them with a null text) among those read from the database.
TEST_F(GridDbTest, ConditionsOnLibpqBytesOverManyRowsKeepTheRowsOfThePerCellMatch) {
    test::FakeDialogs dlg;
    db().execScript("create table grid_many (id integer primary key, t text, f boolean);"
                    "insert into grid_many select g, case g % 4 when 0 then 'Ăla ' || g when 1 then 'ala ' || g "
                    "  when 2 then 'ALAMA ' || g end, case when g % 7 = 0 then null else g % 3 <> 0 end "
                    "from generate_series(1, 1300) g;");
    Dataset ds(&db(), "select * from grid_many order by id");
    ds.setUpdateTable("grid_many", {"id"});
    ds.open();
    struct Case {
        const char* pattern;
        FilterOp flagOp;
        const char* flag;
    } cases[] = {
        {"ala%", FilterOp::Equal, "True"},
        {"ALA %", FilterOp::NotEqual, "True"},
        {"alama 1%", FilterOp::Equal, "False"},
    };
    auto check = [&](const char* stage) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(stage) + " " + c.pattern + " " + filterOpName(c.flagOp).toStdString() + " " +
                         c.flag);
            GridView g;
            g.setDataset(&ds);
            g.filter().add("t", FilterOp::Like, Value(c.pattern));
            g.filter().add("f", c.flagOp, Value(c.flag));
            g.applyFilter();
            const QString expected = perCellIds(g.filter(), ds);
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(keptIds(g).toStdString(), expected.toStdString());
            EXPECT_EQ(ds.packedColumn(ds.fieldIndex("t")), nullptr);
        }
    };
    check("read");
    // row 600 (text 'Ăla 600', false) becomes an ASCII 'ala', true; row 1000 loses its text
    ds.moveTo(599);
    ds.edit();
    ds.setValue("t", Value("ala nou"));
    ds.setValue("f", Value(true));
    ds.post();
    ds.moveTo(999);
    ds.edit();
    ds.setValue("t", Value());
    ds.post();
    check("posted");
}
