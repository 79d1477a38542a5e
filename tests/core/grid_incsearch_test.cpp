// Incremental search: typing in a grid moves to the first row whose text in
// the focused column starts with what was typed.
#include "core/grid/GridModel.h"
#include "core/grid/GridStyle.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "grid_fixture.h"
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

namespace {

// One step of the operator: text typed in a column ('\b' is Backspace,
// '|' moves the focus to the first row the way a click would).
struct Step {
    QString column;
    QString keys;
};

void play(GridView& g, const QList<Step>& steps) {
    for (const Step& s : steps) {
        const int col = g.columnIndex(s.column);
        for (QChar c : s.keys) {
            if (c == u'\b')
                g.incSearchBackspace();
            else if (c == u'|')
                g.setFocusedRow(0);
            else
                g.incSearchType(col, QString(c));
        }
    }
}

} // namespace

TEST(GridIncSearch, TableOfCases) {
    // grid rows in dataset order: Surub M6, surub m8, Piulita_M6, Vopsea 10%, Diluant, Banda
    struct Case {
        const char* name;
        QList<Step> steps;
        QString focused; // article of the focused row afterwards
        QString text; // search text afterwards
        QString column; // search column afterwards (empty: no search)
    };
    const QList<Case> cases{
        {"first match", {{"articol", "s"}}, "Surub M6", "s", "articol"},
        {"longer text narrows", {{"articol", "surub m8"}}, "surub m8", "surub m8", "articol"},
        {"any case", {{"articol", "SURUB M8"}}, "surub m8", "SURUB M8", "articol"},
        {"unmatched character dropped", {{"articol", "sx"}}, "Surub M6", "s", "articol"},
        {"dropped then matching again", {{"articol", "sxu"}}, "Surub M6", "su", "articol"},
        {"nothing matches: stays", {{"articol", "x"}}, "Banda", "", ""},
        {"backspace searches the shorter text", {{"articol", "surub m8\b"}}, "Surub M6", "surub m", "articol"},
        {"backspace to empty stays", {{"articol", "p\b"}}, "Piulita_M6", "", ""},
        {"moving the row restarts", {{"articol", "vo|b"}}, "Banda", "b", "articol"},
        {"without the move it would continue", {{"articol", "vob"}}, "Vopsea 10%", "vo", "articol"},
        {"another column restarts", {{"articol", "s"}, {"grupa", "c"}}, "Vopsea 10%", "c", "grupa"},
        {"text of a number column", {{"cant", "100"}}, "Piulita_M6", "100", "cant"},
        {"wildcards are plain characters", {{"articol", "Piulita_"}}, "Piulita_M6", "Piulita_", "articol"},
        {"a percent sign too", {{"articol", "%"}}, "Banda", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = test::makeArticles();
        GridView g;
        g.setDataset(ds.get());
        g.setIncSearchEnabled(true);
        g.setFocusedRow(5);
        play(g, c.steps);
        EXPECT_EQ(g.cellText(g.focusedRow(), g.columnIndex("articol")), c.focused);
        EXPECT_EQ(ds->asString("articol"), c.focused); // the dataset follows
        EXPECT_EQ(g.incSearchText(), c.text);
        EXPECT_EQ(g.incSearchColumn(), c.column.isEmpty() ? -1 : g.columnIndex(c.column));
        // the matched characters are marked in the focused row's search column only
        for (int r = 0; r < g.rowCount(); ++r)
            for (int col = 0; col < g.columnCount(); ++col)
                EXPECT_EQ(g.incSearchMatchLength(r, col),
                          r == g.focusedRow() && col == g.incSearchColumn() ? int(c.text.size()) : 0);
    }
}

TEST(GridIncSearch, FollowsTheRowsAsShownAndStopsWhenTheyChange) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    // off unless asked
    EXPECT_EQ(g.incSearchType(0, "b"), -1);
    EXPECT_EQ(g.focusedRow(), 0);
    g.setIncSearchEnabled(true);

    // rows the filter hides are not found; the order is the grid's
    g.filter().add("discontinued", FilterOp::Equal, Value(false));
    g.applyFilter();
    g.setSort("articol", SortDir::Desc);
    const int art = g.columnIndex("articol");
    EXPECT_EQ(g.incSearchType(art, "p"), -1);
    EXPECT_EQ(g.incSearchType(art, "s"), 1); // Vopsea, surub m8, Surub M6, Diluant
    EXPECT_EQ(ds->asString("articol"), "surub m8");

    // recomputed rows end the search
    g.setSort("articol", SortDir::Asc);
    EXPECT_EQ(g.incSearchText(), "");
    // so does a move of the dataset made elsewhere
    g.incSearchType(art, "d");
    EXPECT_EQ(g.incSearchText(), "d");
    ds->moveTo(ds->recNo() == 0 ? 1 : 0);
    EXPECT_EQ(g.incSearchText(), "");
    // and switching it off
    g.incSearchType(art, "v");
    g.setIncSearchEnabled(false);
    EXPECT_EQ(g.incSearchText(), "");
    EXPECT_FALSE(g.incSearchBackspace());

    // grouped: the first match in the order the groups show the rows
    g.setIncSearchEnabled(true);
    g.filter().clear();
    g.applyFilter();
    g.groupBy({"grupa"}); // (null) Banda; Chimice Diluant, Vopsea; Feronerie Piulita, Surub M6, surub m8
    EXPECT_EQ(g.incSearchType(art, "s"), 4);
    EXPECT_EQ(ds->asString("articol"), "Surub M6");
}

namespace {

void sendText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &e);
    }
}

void sendKey(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(w, &e);
}

// Pixels of the incremental-search colour inside a cell of the view.
int markedPixels(GridWidget& w, int row, int gridCol) {
    QTreeView* v = w.view();
    const QModelIndex i = w.model().indexOfDataRow(row, w.model().modelColumn(gridCol));
    const QRect r = v->visualRect(i);
    const QImage img = v->viewport()->grab().toImage();
    const QRgb mark = standardQIR().element("IncSearch").background.rgb();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y) && (img.pixel(x, y) & 0xFFFFFF) == (mark & 0xFFFFFF)) ++n;
    return n;
}

} // namespace

TEST(GridIncSearch, WidgetTypingMarksTheMatchInTheIncSearchStyle) {
    auto ds = test::makeArticles();
    GridWidget w;
    w.resize(700, 300);
    w.setDataset(ds.get());
    EXPECT_FALSE(w.incSearch()); // editable grid: typing edits
    w.setReadOnly(true);
    EXPECT_TRUE(w.incSearch()); // read-only grid: typing searches
    w.show();
    QTreeView* v = w.view();
    GridView& g = w.grid();
    const int art = g.columnIndex("articol");
    v->setCurrentIndex(w.model().indexOfDataRow(0, w.model().modelColumn(art)));

    sendText(v, "piu");
    EXPECT_EQ(ds->asString("articol"), "Piulita_M6");
    EXPECT_EQ(g.focusedRow(), 2);
    EXPECT_EQ(w.model().dataRow(v->currentIndex()), 2); // the view's current row follows
    const QModelIndex cell = w.model().indexOfDataRow(2, w.model().modelColumn(art));
    EXPECT_EQ(cell.data(GridModel::IncSearchRole).toInt(), 3);
    EXPECT_EQ(
        cell.siblingAtColumn(w.model().modelColumn(g.columnIndex("grupa"))).data(GridModel::IncSearchRole).toInt(), 0);
    EXPECT_GT(markedPixels(w, 2, art), 0);
    EXPECT_EQ(markedPixels(w, 0, art), 0);

    // Backspace shortens; a key with Ctrl is no text and ends the search
    sendKey(v, Qt::Key_Backspace);
    EXPECT_EQ(g.incSearchText(), "pi");
    sendKey(v, Qt::Key_C, Qt::ControlModifier, "\x03");
    EXPECT_EQ(g.incSearchText(), "");
    EXPECT_EQ(cell.data(GridModel::IncSearchRole).toInt(), 0);
    EXPECT_EQ(markedPixels(w, 2, art), 0);

    // the focused column is the search column
    v->setCurrentIndex(w.model().indexOfDataRow(0, w.model().modelColumn(g.columnIndex("grupa"))));
    sendText(v, "ch");
    EXPECT_EQ(ds->asString("articol"), "Vopsea 10%");
    EXPECT_EQ(g.incSearchColumn(), g.columnIndex("grupa"));
    // a non-text key restarts and does its own work (Home: first row)
    sendKey(v, Qt::Key_Home);
    EXPECT_EQ(g.incSearchText(), "");
    EXPECT_EQ(g.focusedRow(), 0);
}

TEST(GridIncSearch, WidgetOptionOverridesTheReadOnlyDefault) {
    auto ds = test::makeArticles();
    {
        GridWidget w;
        w.setDataset(ds.get());
        w.setIncSearch(false);
        w.setReadOnly(true);
        EXPECT_FALSE(w.incSearch());
        w.view()->setCurrentIndex(w.model().indexOfDataRow(0, 0));
        sendText(w.view(), "b");
        EXPECT_EQ(w.grid().focusedRow(), 0);
    }
    {
        GridWidget w;
        w.setDataset(ds.get());
        w.setIncSearch(true);
        w.setReadOnly(false);
        EXPECT_TRUE(w.incSearch());
        w.view()->setCurrentIndex(w.model().indexOfDataRow(0, w.model().modelColumn(w.grid().columnIndex("articol"))));
        sendText(w.view(), "b");
        EXPECT_EQ(ds->asString("articol"), "Banda");
        EXPECT_FALSE(ds->isEditing()); // the character searched, it did not edit the cell
    }
}
