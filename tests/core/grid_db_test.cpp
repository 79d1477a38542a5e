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
        db().execScript(
            "create table grid_t (cod varchar(10) primary key, den text not null, cant numeric(18,4), "
            "  activ boolean not null default true);"
            "insert into grid_t values ('a', 'Alfa', 1.5, true), ('b', 'Beta', 2.25, false), ('c', 'Gama', null, true);");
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
