#include "core/grid/GridWidget.h"
#include "support/FakeDialogs.h"
#include "support/TestDb.h"
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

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
    for (int c = 0; c < ds.fieldCount(); ++c) mem.addField(ds.fieldDef(c).name, ds.fieldDef(c).type);
    std::vector<std::vector<Value>> rows(size_t(ds.recordCount()));
    for (int r = 0; r < ds.recordCount(); ++r)
        for (int c = 0; c < ds.fieldCount(); ++c) rows[size_t(r)].push_back(ds.valueAt(r, c));
    mem.loadRows(std::move(rows));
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
