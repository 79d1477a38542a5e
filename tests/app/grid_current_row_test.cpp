// The row an operator sees as current is the row every command uses: after
// each way the grid changes what it shows, the dataset's current record is
// the record of the row drawn as current (none when no data row is), and a
// pick list's "Ok" - pressed after a click on that row - answers it, or says
// that no row is chosen.
#include "app/families/QueryWindow.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "support/OperatorSteps.h"
#include "support/PickRoad.h"
#include "support/TestDb.h"
#include "support/WindowFixture.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

namespace {

class GridCurrentRow : public test::WindowTest<test::DbTest> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        db().execScript("create table grid_rand (cod text primary key, articol text, nr integer);"
                        "insert into grid_rand values ('A1', 'Cablu', 1), ('B2', 'Freon', 2), ('C3', 'Freon', 3);");
    }
    std::unique_ptr<TQueryWindow> list() {
        QueryWindowSpec s("frmGridRand", "Randuri", "GridRand");
        s.connection = [this] { return &db(); };
        s.sql = "select cod, articol, nr from grid_rand order by cod";
        s.columns = {{"cod", "Cod"}, {"articol", "Articol"}, {"nr", "Nr"}};
        s.filterFields = {"articol"};
        s.filterRow = true;
        s.picker = true;
        return std::make_unique<TQueryWindow>(s);
    }
};

// The operator's keys in the filter row's cell of a column.
void typeInFilterRow(TQueryWindow& w, const QString& field, const QString& text) {
    GridWidget& g = w.gridWidget();
    QLineEdit* cell = g.filterRowEditor(g.model().modelColumn(g.grid().columnIndex(field)));
    ASSERT_NE(cell, nullptr);
    QTest::keyClicks(cell, text);
}

// The operator's keys in the " Filtru " box.
void typeInSearchBox(TQueryWindow& w, const QString& text) {
    for (QGroupBox* box : w.findChildren<QGroupBox*>())
        if (box->title() == " Filtru ") {
            QLineEdit* edit = box->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            QTest::keyClicks(edit, text);
            return;
        }
    FAIL() << "no \" Filtru \" box";
}

QString codOfRow(GridWidget& g, int row) {
    return row < 0 ? QString() : g.grid().cell(row, g.grid().columnIndex("cod")).asString();
}

// The record of the row the view draws as current ("" for a group row or none).
QString drawnCod(GridWidget& g) { return codOfRow(g, g.model().dataRow(g.view()->currentIndex())); }

QString currentCod(Dataset& ds) { return ds.recNo() >= 0 ? ds.value("cod").asString() : QString(); }

} // namespace

TEST_F(GridCurrentRow, EveryChangeOfWhatIsShownKeepsTheDatasetOnTheRowDrawnAsCurrent) {
    struct Case {
        const char* name;
        std::function<void(TQueryWindow&)> prepare; // the rows as the change finds them (A1 current before)
        std::function<void(TQueryWindow&)> change;
        QString want; // the record drawn and current after the change; "" for none
    };
    auto grid = [](TQueryWindow& w) -> GridView& { return w.grid(); };
    const std::vector<Case> cases = {
        {"the filter row hides the current row", [](TQueryWindow&) {},
         [](TQueryWindow& w) { typeInFilterRow(w, "articol", "Fr"); }, "B2"},
        {"the \" Filtru \" box hides it", [](TQueryWindow&) {}, [](TQueryWindow& w) { typeInSearchBox(w, "fr"); },
         "B2"},
        {"the filter panel's box turns a condition on",
         [grid](TQueryWindow& w) {
             grid(w).filter().add("articol", FilterOp::Equal, Value("Freon"));
             grid(w).filter().setActive(false);
             grid(w).applyFilter();
         },
         [](TQueryWindow& w) {
             QCheckBox* on = w.gridWidget().findChild<QCheckBox*>();
             ASSERT_NE(on, nullptr);
             ASSERT_FALSE(on->isChecked());
             on->click();
         },
         "B2"},
        {"a sort moves the current row, which stays current",
         [](TQueryWindow& w) { ASSERT_TRUE(test::clickRow(w.gridWidget(), "cod", "C3")); },
         [](TQueryWindow& w) {
             GridWidget& g = w.gridWidget();
             const int nr = g.model().modelColumn(g.grid().columnIndex("nr"));
             g.headerClicked(nr, false); // ascending
             g.headerClicked(nr, false); // descending
             ASSERT_EQ(codOfRow(g, 0), "C3");
         },
         "C3"},
        {"grouping folds every row away", [](TQueryWindow&) {},
         [grid](TQueryWindow& w) { grid(w).addGroupColumn("articol"); }, ""},
        {"collapsing the current row's group makes its group row current",
         [grid](TQueryWindow& w) {
             grid(w).addGroupColumn("articol");
             grid(w).expandAll(true);
         },
         [](TQueryWindow& w) {
             GridWidget& g = w.gridWidget();
             ASSERT_EQ(drawnCod(g), "A1");
             g.view()->collapse(g.model().indexOfGroup(g.grid().topGroups().front())); // "Cablu"
         },
         ""},
        {"expanding every group draws the first row current",
         [grid](TQueryWindow& w) { grid(w).addGroupColumn("articol"); },
         [grid](TQueryWindow& w) { grid(w).expandAll(true); }, "A1"},
        {"a refresh hides the current row", [](TQueryWindow& w) { typeInFilterRow(w, "articol", "Fr"); },
         [this](TQueryWindow& w) {
             db().execCommand("update grid_rand set articol = 'Cupru' where cod = 'B2'");
             w.load();
         },
         "C3"},
        {"the only row shown is deleted",
         [](TQueryWindow& w) {
             w.ds().setUpdateTable("grid_rand", {"cod"});
             typeInFilterRow(w, "articol", "Ca");
         },
         [](TQueryWindow& w) { w.ds().remove(); }, ""},
        {"a row added falls outside the filter",
         [](TQueryWindow& w) {
             w.ds().setUpdateTable("grid_rand", {"cod"});
             typeInFilterRow(w, "articol", "Fr");
         },
         [](TQueryWindow& w) {
             Dataset& ds = w.ds();
             ds.append();
             ds.setValue("cod", Value("D4"));
             ds.setValue("articol", Value("Alama"));
             ds.setValue("nr", Value(4));
             ds.post();
         },
         "B2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execScript("delete from grid_rand;"
                        "insert into grid_rand values ('A1', 'Cablu', 1), ('B2', 'Freon', 2), ('C3', 'Freon', 3);");
        dialogs.messages.clear();
        auto w = list();
        lists[QStringLiteral("TQueryWindow")] = [&](Form& f) {
            auto& q = dynamic_cast<TQueryWindow&>(f);
            GridWidget& g = q.gridWidget();
            QCoreApplication::processEvents();
            EXPECT_EQ(currentCod(q.ds()), "A1");
            c.prepare(q);
            QCoreApplication::processEvents();
            c.change(q);
            QCoreApplication::processEvents(); // what the operator's next gesture finds
            EXPECT_EQ(drawnCod(g), c.want);
            EXPECT_EQ(codOfRow(g, g.grid().focusedRow()), c.want);
            EXPECT_EQ(currentCod(q.ds()), c.want);
            // a click on the row drawn as current, then "Ok"
            if (!c.want.isEmpty()) EXPECT_TRUE(test::clickRow(g, "cod", c.want));
            EXPECT_TRUE(test::pressListOk(f));
            EXPECT_EQ(f.isVisible(), c.want.isEmpty()); // without a row the list stays open
            return f.result();
        };
        const std::optional<PickedRow> picked = w->pickRow();
        if (c.want.isEmpty()) {
            EXPECT_FALSE(picked.has_value());
            EXPECT_EQ(dialogs.messages, QStringList{"Nu ati ales nici un rand din lista!"});
        } else {
            ASSERT_TRUE(picked.has_value());
            EXPECT_EQ(picked->value("cod").asString(), c.want);
            EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join("; ").toStdString();
        }
    }
}
