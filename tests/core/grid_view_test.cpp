/*
 * Checks how a grid sorts, groups, filters, summarises, stores its layout, edits and prints the
 * rows of a dataset. Each test builds its own dataset and grid, so none depends on another. Some
 * drive GridView directly, some read it through a GridModel, and the widget tests reach the same
 * two objects through grid() and model(). Conditions added to the filter take effect with
 * applyFilter, and the view's row numbers are positions after sorting and filtering, not dataset
 * positions. Edits travel the other way, through the model into the dataset, where a typed value
 * waits for a post or a cancel.
 */
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "grid_fixture.h"
#include "support/FakeDialogs.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QToolButton>
#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

TEST(GridView, ColumnsFromFieldsAndSorting) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    // With one argument setDataset makes a column for each field; the layout test passes false and
    // adds its columns by hand.
    ASSERT_EQ(g.columnCount(), 6);
    EXPECT_EQ(g.column(2).caption, "Cant");
    g.setSort("cant", SortDir::Asc);
    EXPECT_EQ(test::columnTexts(g, "articol"),
              (QStringList{"Diluant", "Vopsea 10%", "surub m8", "Banda", "Surub M6", "Piulita_M6"})); // null first
    // Without a third argument setSort replaces the earlier key. Descending mirrors the order
    // completely, so the null quantity of Diluant moves from first to last.
    g.setSort("cant", SortDir::Desc);
    EXPECT_EQ(test::columnTexts(g, "articol").first(), "Piulita_M6");
    EXPECT_EQ(test::columnTexts(g, "articol").last(), "Diluant");
    // texts sort case-insensitively; a second key breaks ties
    g.setSort("articol", SortDir::Asc);
    // Plain character order would put "surub m8" at the end, after "Vopsea 10%", because
    // lower-case letters follow the upper-case ones.
    EXPECT_EQ(test::columnTexts(g, "articol"),
              (QStringList{"Banda", "Diluant", "Piulita_M6", "Surub M6", "surub m8", "Vopsea 10%"}));
    g.setSort("grupa", SortDir::Desc);
    // The third argument appends this key to the one on grupa instead of replacing it; the article
    // names then order the rows inside each group value.
    g.setSort("articol", SortDir::Desc, true);
    EXPECT_EQ(g.sortColumns(), (QStringList{"grupa", "articol"}));
    EXPECT_EQ(test::columnTexts(g, "articol"),
              (QStringList{"surub m8", "Surub M6", "Piulita_M6", "Vopsea 10%", "Diluant", "Banda"}));
    g.setSortOrder({{"discontinued", SortDir::Desc}, {"data_doc", SortDir::Asc}});
    EXPECT_EQ(g.sortColumns(), (QStringList{"discontinued", "data_doc"}));
    // Descending booleans run true, false, null: Piulita_M6 comes first, Banda, which has no
    // value, comes last, and the date orders the four rows between them.
    EXPECT_EQ(test::columnTexts(g, "articol"),
              (QStringList{"Piulita_M6", "Vopsea 10%", "Surub M6", "surub m8", "Diluant", "Banda"}));
    g.clearSort();
    EXPECT_EQ(test::columnTexts(g, "articol").first(), "Surub M6"); // dataset order again
}

TEST(GridView, GroupsAndSummariesFollowTheFilter) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    // The column's format also shapes its Sum, Max, Min and Average texts, but not Count, which
    // reads "6" and not "6.00".
    g.column(2).displayFormat = ",0.00";
    g.groupBy({"grupa"});
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.addGroupSummary("articol", SummaryKind::Count);
    g.addFooterSummary("cant", SummaryKind::Sum);
    g.addFooterSummary("cant", SummaryKind::Count);
    g.addFooterSummary("cant", SummaryKind::Max);
    g.addFooterSummary("cant", SummaryKind::Min);
    g.addFooterSummary("cant", SummaryKind::Average);

    ASSERT_EQ(g.topGroups().size(), 3u); // null group first, then Chimice, Feronerie
    // topGroups() holds indices into groups(). Both are read again after applyFilter, since the
    // groups are rebuilt and renumbered.
    const auto& G = g.groups();
    EXPECT_TRUE(G[g.topGroups()[0]].key.isNull());
    EXPECT_EQ(G[g.topGroups()[1]].key.asString(), "Chimice");
    EXPECT_EQ(G[g.topGroups()[2]].count, 3);
    EXPECT_EQ(g.groupSummaryText(g.topGroups()[2], 0), "114.50");
    EXPECT_EQ(g.footerText(0), "124.75");
    // Count takes in the row whose quantity is null, so it is 6 while the average divides by 5:
    // 124.75 / 5 = 24.95.
    EXPECT_EQ(g.footerText(1), "6");
    EXPECT_EQ(g.footerText(2), "100.00");
    EXPECT_EQ(g.footerText(3), "3.25");
    EXPECT_EQ(g.footerValue(4).asDecimal(), Decimal::parse("24.95")); // average of the 5 non-null values
    EXPECT_FALSE(g.visibleColumns().contains(g.columnIndex("grupa"))); // grouped column not shown

    // The condition is given as text and still matches the boolean field. Banda's null is not
    // equal to False, so its row goes, and the null group with it.
    g.filter().add("discontinued", FilterOp::Equal, Value("False"));
    g.applyFilter();
    ASSERT_EQ(g.topGroups().size(), 2u);
    // Diluant has no quantity: it adds nothing to the sum of 3.25 but is one of the two articles
    // counted.
    EXPECT_EQ(g.groupRowText(g.topGroups()[0]), "Grupa : Chimice (Suma Cant=3.25, Numar Articol=2)");
    EXPECT_EQ(g.groupSummaryText(g.topGroups()[1], 0), "14.50");
    EXPECT_EQ(g.footerText(0), "17.75");
    EXPECT_EQ(g.footerText(1), "4");
    // The items of one column are joined in the order they were added: sum, count, maximum,
    // minimum, average. The average is 17.75 / 3 = 5.9166..., shown as 5.92.
    EXPECT_EQ(g.footerTextForColumn(2), "17.75 4 10.50 3.25 5.92");
}

TEST(GridView, DraggedHeadersReorderOnlyTheVisibleColumns) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.setColumnVisible("grupa", false);
    // visible: articol(0) cant(2) pret(3) data_doc(4) discontinued(5)
    g.reorderVisibleColumns({3, 0, 2, 4, 5});
    // The list names current column indices in the wanted order, and they fill the visible places
    // 0, 2, 3, 4 and 5 in turn. Place 1 stays with the hidden grupa: pret goes to 0, articol to 2,
    // cant to 3.
    QStringList names;
    for (int i = 0; i < g.columnCount(); ++i) names << g.column(i).name;
    EXPECT_EQ(names, (QStringList{"pret", "grupa", "articol", "cant", "data_doc", "discontinued"}));
    // Five columns are visible and index 1 is now the hidden grupa, so this list is no
    // rearrangement of the visible ones.
    g.reorderVisibleColumns({0, 1}); // not the visible set: ignored
    EXPECT_EQ(g.column(0).name, "pret");
}

TEST(GridView, NestedGroupsInTheItemModel) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.groupBy({"grupa", "discontinued"});
    g.addGroupSummary("cant", SummaryKind::Sum);
    g.setGroupFootersAlwaysVisible(true);
    GridModel m(&g);
    // Three top groups and nothing more: the root gets no footer row, although each group below
    // ends with one.
    ASSERT_EQ(m.rowCount(), 3);
    const QModelIndex fer = m.index(2, 0);
    EXPECT_EQ(m.rowKind(fer), GridModel::RowKind::Group);
    // Without a display format the sum keeps its own digits, 114.5, where the ",0.00" format of
    // the earlier test gives 114.50.
    EXPECT_EQ(fer.data().toString(), "Grupa : Feronerie (Suma Cant=114.5)");
    ASSERT_EQ(m.rowCount(fer), 3); // inactive=False, inactive=True, footer
    const QModelIndex activ = m.index(0, 0, fer);
    EXPECT_EQ(m.rowKind(activ), GridModel::RowKind::Group);
    EXPECT_EQ(m.parent(activ), fer);
    ASSERT_EQ(m.rowCount(activ), 3); // two articles and the footer
    const QModelIndex first = m.index(0, 0, activ);
    EXPECT_EQ(m.rowKind(first), GridModel::RowKind::Data);
    EXPECT_EQ(first.data().toString(), "Surub M6");
    EXPECT_EQ(m.parent(first), activ);
    EXPECT_EQ(m.rowKind(m.index(2, 0, activ)), GridModel::RowKind::GroupFooter);
    // Grid and model number their columns differently, because the grouped columns are not shown;
    // modelColumn translates between the two.
    const int cantCol = m.modelColumn(g.columnIndex("cant"));
    // The footer adds up its own inner group, the two articles still in use, and not the whole of
    // Feronerie with its 114.5.
    EXPECT_EQ(m.index(2, cantCol, activ).data().toString(), "14.5");
    // the model finds a data row back
    const int row = m.dataRow(first);
    EXPECT_EQ(m.indexOfDataRow(row, 0), first);
    // check boxes for booleans
    g.groupBy({});
    // A second model is made once the grouping is gone. The indexes taken from the first one
    // belong to the grouped tree and are not used again.
    GridModel flat(&g);
    const int inact = flat.modelColumn(g.columnIndex("discontinued"));
    // The state of a boolean cell comes through CheckStateRole. Without groups or sorting, row 2
    // is Piulita_M6, the discontinued article.
    EXPECT_EQ(flat.index(2, inact).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(flat.flags(flat.index(2, inact)) & Qt::ItemIsUserCheckable);
}

TEST(GridView, ExpansionKeptByKeyAcrossRebuilds) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.groupBy({"grupa"});
    const int fer = g.topGroups()[2];
    EXPECT_FALSE(g.isExpanded(fer));
    g.setExpanded(fer, true);
    // Banda's row is filtered out and the null group disappears, so Feronerie moves from top
    // position 2 to 1. The index in fer is stale from here on.
    g.filter().add("discontinued", FilterOp::Equal, Value(false));
    g.applyFilter(); // group indices change, the expansion follows the key
    ASSERT_EQ(g.topGroups().size(), 2u);
    EXPECT_TRUE(g.isExpanded(g.topGroups()[1]));
    EXPECT_FALSE(g.isExpanded(g.topGroups()[0]));
    g.expandAll(true);
    EXPECT_TRUE(g.isExpanded(g.topGroups()[0]));
}

TEST(GridLayout, SaveAndRestoreRoundTrip) {
    auto ds = test::makeArticles();
    GridView a;
    a.setDataset(ds.get());
    // Moving a column shifts the others' indices, so the lines below look each column up by name.
    a.moveColumn(a.columnIndex("cant"), 0);
    a.setColumnVisible("pret", false);
    a.setColumnWidth(a.columnIndex("articol"), 222);
    a.column(a.columnIndex("cant")).displayFormat = ",0.00;-,0.00;''";
    // The layout is text made of Key=Value lines, so a caption holding an equals sign and a line
    // break must be encoded to come back whole.
    a.column(a.columnIndex("articol")).caption = "Denumire = articol\nlinia 2";
    a.setSort("cant", SortDir::Desc);
    a.groupBy({"grupa"});
    // Three kinds of condition go through the layout: a boolean with a text of its own, a date,
    // and one that has no value to store.
    a.filter().add("discontinued", FilterOp::Equal, Value(false), "False");
    a.filter().add("data_doc", FilterOp::Greater, Value(QDate(2024, 1, 2)));
    a.filter().add("grupa", FilterOp::NotNull, Value());
    a.applyFilter();
    a.addFooterSummary("cant", SummaryKind::Sum);
    a.addGroupSummary("cant", SummaryKind::Max, "#,###.##");
    a.setGroupFootersAlwaysVisible(true);
    const QByteArray saved = a.saveLayout();

    // a grid of another arrangement: an extra column, one missing, other order
    GridView b;
    b.setDataset(ds.get(), false);
    b.addColumn("discontinued");
    b.addColumn("extra_col", "De sters");
    b.addColumn("articol");
    b.restoreLayout(saved);
    // Saving the restored grid must give the same bytes, which covers stored properties that the
    // checks below do not look at one by one.
    EXPECT_EQ(b.saveLayout(), saved);
    EXPECT_EQ(b.columnIndex("extra_col"), -1); // removed: not named by the layout
    ASSERT_GE(b.columnIndex("data_doc"), 0); // created: named by the layout
    EXPECT_EQ(b.column(0).name, "cant");
    EXPECT_EQ(b.column(b.columnIndex("articol")).width, 222);
    EXPECT_FALSE(b.column(b.columnIndex("pret")).visible);
    EXPECT_EQ(b.groupColumns(), QStringList{"grupa"});
    // No applyFilter is called on b: restoring the layout must apply the filter itself for the row
    // counts to agree.
    EXPECT_EQ(b.rowCount(), a.rowCount());
    EXPECT_EQ(b.footerText(0), a.footerText(0));
    EXPECT_EQ(test::columnTexts(b, "articol"), test::columnTexts(a, "articol"));
    EXPECT_EQ(b.filterText(), a.filterText());
    EXPECT_TRUE(b.groupFootersAlwaysVisible());
}

TEST(GridLayout, DamagedLayoutLeavesTheGridUnchanged) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    const QByteArray before = g.saveLayout();
    // Each text breaks one thing: no layout at all, a column without a name, an unknown operator,
    // a value that is no date, a version not accepted, a section header left open.
    const char* bad[] = {
        "not a layout",
        "[Grid]\nFormat=QIR-GRID-LAYOUT\nVersion=2\n[Column.0]\nWidth=10\n", // no name
        "[Grid]\nFormat=QIR-GRID-LAYOUT\nVersion=2\n[Filter.0]\nField=x\nOp=??\n",
        "[Grid]\nFormat=QIR-GRID-LAYOUT\nVersion=2\n[Filter.0]\nField=x\nOp=<\nType=date\nValue=zz\n",
        "[Grid]\nFormat=QIR-GRID-LAYOUT\nVersion=9\n",
        "[Grid\nFormat=QIR-GRID-LAYOUT\n",
    };
    for (const char* b : bad) {
        EXPECT_THROW(g.restoreLayout(QByteArray(b)), std::runtime_error) << b;
        // The same grid goes through all the cases, so a layout must be checked in full before
        // anything is changed; a half-applied one would show here.
        EXPECT_EQ(g.saveLayout(), before) << b;
    }
}

TEST(GridLayout, OlderFormatIsConverted) {
    auto ds = test::makeArticles();
    const QString older = "[Col:articol]\nIndex=1\nWidth=150\nVisible=True\nSort=Descending\n"
                          "[Col:cant]\nIndex=0\nWidth=60\nVisible=False\n"
                          "[Col:grupa]\nIndex=2\nGroup=0\n";
    GridView g;
    g.setDataset(ds.get());
    // The converter returns a layout in the current format, which then takes the normal restore
    // path.
    g.restoreLayout(GridView::convertOlderLayout(older));
    // The text names three columns, so the other three of the dataset are dropped. Index sets the
    // order: cant 0, articol 1, grupa 2.
    ASSERT_EQ(g.columnCount(), 3);
    EXPECT_EQ(g.column(0).name, "cant");
    EXPECT_FALSE(g.column(0).visible);
    EXPECT_EQ(g.column(1).width, 150);
    EXPECT_EQ(g.groupColumns(), QStringList{"grupa"});
    EXPECT_EQ(g.sortColumns(), QStringList{"articol"});
    // A text with no column section is refused instead of becoming an empty layout.
    EXPECT_THROW(GridView::convertOlderLayout("[Other]\nx=1\n"), std::runtime_error);
}

TEST(GridView, CounterFocusAndIncrementalSearch) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.filter().add("discontinued", FilterOp::Equal, Value(false));
    g.applyFilter();
    // The counter shows the focused row counted from 1 and the number of rows left by the filter,
    // 4 of the 6.
    EXPECT_EQ(g.recordCounterText(), "Inreg. 1 din 4");
    // The search ignores case, returns the row in the view and moves the focus there: row 2 reads
    // as record 3.
    EXPECT_EQ(g.incrementalSearch("articol", "VOP"), 2);
    EXPECT_EQ(g.recordCounterText(), "Inreg. 3 din 4");
    EXPECT_EQ(ds->asString("articol"), "Vopsea 10%"); // the dataset follows the grid
    ds->moveTo(0);
    EXPECT_EQ(g.focusedRow(), 0); // and the grid the dataset
    // End needs the text at the end of the cell, Middle accepts it inside: "m8" closes "surub m8"
    // and "10" lies within "Vopsea 10%".
    EXPECT_EQ(g.findText("articol", "m8", GridView::MatchPos::End), 1);
    EXPECT_EQ(g.findText("articol", "10", GridView::MatchPos::Middle), 2);
    EXPECT_EQ(g.findText("articol", "Piul"), -1); // filtered out
    g.setSelectedRows({0, 3});
    EXPECT_EQ(g.selectedRows(), (QList<int>{0, 3}));
}

TEST(GridView, RoleVisibilityAndColours) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    // Names match without regard to case, as "CANT" shows, and a name with no column is skipped
    // without an error.
    g.applyColumnVisibility({{"pret", false}, {"CANT", false}, {"nu_exista", false}, {"articol", true}});
    EXPECT_FALSE(g.column(g.columnIndex("pret")).visible);
    EXPECT_FALSE(g.column(g.columnIndex("cant")).visible);
    EXPECT_TRUE(g.column(g.columnIndex("articol")).visible);
    // An empty result leaves the row its usual alternating background.
    g.rowColor = [](const GridView& v, int row) -> std::optional<QColor> {
        if (v.cell(row, v.columnIndex("discontinued")).asBool()) return QColor(Qt::gray);
        return std::nullopt;
    };
    g.column(g.columnIndex("articol")).cellTextColor = [](const GridView& v, int row) -> std::optional<QColor> {
        if (v.cellText(row, 0).startsWith("S", Qt::CaseInsensitive)) return QColor(Qt::red);
        return std::nullopt;
    };
    GridModel m(&g);
    // Row 2 would have the even-row colour; the colour from the callback takes precedence over it.
    EXPECT_EQ(m.index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(m.index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xD7, 0xD6, 0xB3)); // ContentEven
    EXPECT_EQ(m.index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0xE7, 0xE7, 0xD1)); // ContentOdd
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Row 3 is Vopsea 10%, which does not start with S, so its callback returns nothing and the
    // text stays black.
    EXPECT_EQ(m.index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
}

TEST(GridWidget, EditingEnterAndAppendThroughTheDataset) {
    // Stands in for the message boxes: a refusal is recorded in dlg.errors and can be counted.
    test::FakeDialogs dlg;
    auto ds = test::makeArticles();
    GridWidget w;
    w.setDataset(ds.get());
    auto& g = w.grid();
    g.setSort("articol", SortDir::Asc);
    GridModel& m = w.model();
    // typing a value puts the dataset in edit; the row keeps its place until posted
    const QModelIndex cant = m.index(0, m.modelColumn(g.columnIndex("cant")));
    ASSERT_TRUE(m.setData(cant, QString("12.5"), Qt::EditRole));
    EXPECT_EQ(ds->state(), DsState::Edit);
    EXPECT_EQ(ds->asDecimal("cant"), Decimal::parse("12.5"));
    EXPECT_FALSE(m.setData(cant, QString("abc"), Qt::EditRole)); // refused with a message
    EXPECT_EQ(dlg.errors.size(), 1);
    // Only the post ends the edit; the refused "abc" before it left the dataset in Edit with 12.5
    // still pending.
    w.navigatorAction(NavPost);
    EXPECT_EQ(ds->state(), DsState::Browse);
    // Enter walks the cells, then the rows; past the last row a new row starts
    w.view()->setCurrentIndex(m.indexOfDataRow(g.rowCount() - 1, m.columnCount() - 1));
    EXPECT_EQ(g.focusedRow(), g.rowCount() - 1);
    const int before = ds->recordCount();
    w.moveToNextCell();
    EXPECT_EQ(ds->state(), DsState::Insert);
    // The new row counts as a record before it is posted, and the cancel below takes it away
    // again.
    EXPECT_EQ(ds->recordCount(), before + 1);
    EXPECT_TRUE(w.isNavEnabled(NavCancel));
    EXPECT_FALSE(w.isNavEnabled(NavInsert));
    w.navigatorAction(NavCancel);
    EXPECT_EQ(ds->recordCount(), before);
    // header clicks sort; the counter follows
    w.headerClicked(m.modelColumn(g.columnIndex("articol")), false);
    EXPECT_EQ(g.sortColumns(), QStringList{"articol"});
    EXPECT_EQ(g.column(g.columnIndex("articol")).sortDir, SortDir::Desc);
    EXPECT_TRUE(w.recordCounter().startsWith("Inreg. "));
    // navigator buttons can be hidden
    w.setNavigatorButtons(NavAll & ~(NavInsert | NavDelete));
    EXPECT_FALSE(w.isNavEnabled(NavInsert));
    EXPECT_TRUE(w.isNavEnabled(NavEdit));
}

TEST(GridWidget, TickColumnPostsAtOnceAndPrintsToPdf) {
    test::FakeDialogs dlg;
    auto ds = test::makeArticles();
    GridWidget w;
    w.setDataset(ds.get());
    w.addTickColumn("discontinued", "Bifa");
    GridModel& m = w.model();
    const int col = m.modelColumn(w.grid().columnIndex("discontinued"));
    // Row 0 starts unticked, so the tick is a real change. Unlike a typed value it is posted
    // within setData, which is why the state is Browse right after.
    ASSERT_TRUE(m.setData(m.index(0, col), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_EQ(ds->state(), DsState::Browse);
    EXPECT_TRUE(ds->valueAt(0, "discontinued").asBool());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grila.pdf");
    w.exportPdf(pdf, "Lista articole");
    // Declared after the temporary directory, so the file is closed before the directory and its
    // contents are removed.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_TRUE(w.toHtml("Lista articole").contains("<h3>Lista articole</h3>"));
}

TEST(GridWidget, PrintScaleEnlargesTheTexts) {
    // the same 80 rows at 100 % and at 150 %: the larger print takes more pages
    Dataset ds;
    ds.addField("articol", FieldType::Text, "Articol");
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 80; ++i) rows.push_back({Value(QString("Articol %1").arg(i))});
    ds.loadRows(std::move(rows));
    GridWidget w;
    w.setDataset(&ds);
    QTemporaryDir dir;
    const auto pages = [&](double scale) {
        // The scale is part of the name, so the second print does not overwrite the first.
        const QString pdf = dir.filePath(QString("grila%1.pdf").arg(scale));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w.print(printer, "Lista", scale);
        QFile f(pdf);
        // The lambda returns a value, and ASSERT macros work just in functions returning void,
        // hence EXPECT here.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Counts the page objects of the PDF; the lookahead leaves out "/Type /Pages", the nodes
        // of the page tree. Latin-1 maps each byte to one character, so binary parts do no harm.
        return int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?!s)")));
    };
    const int normal = pages(1.0);
    EXPECT_GE(normal, 1);
    EXPECT_GT(pages(1.5), normal);
}

TEST(GridWidget, HeaderDragFilterRowAndPanel) {
    test::FakeDialogs dlg;
    auto ds = test::makeArticles();
    GridWidget w;
    w.setDataset(ds.get());
    w.setFilterRowVisible(true);
    w.view()->header()->moveSection(0, 2); // articol dragged after pret
    // Delivers the events still pending after the drag before the new order is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.grid().column(2).name, "articol");
    EXPECT_EQ(w.model().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Articol");
    // Once the grid has taken over the new order, the header's visual and logical positions must
    // agree again, or the next drag would start from a shifted mapping.
    EXPECT_EQ(w.view()->header()->logicalIndex(2), 2); // header follows the model again
    // Column 2 is articol since the drag. The text filters at once, without applyFilter, and finds
    // both "Surub M6" and "surub m8".
    w.setFilterRowCell(2, "sur");
    EXPECT_EQ(w.grid().rowCount(), 2);
    EXPECT_EQ(w.filterPanelText(), "(Articol LIKE sur)");
    EXPECT_EQ(w.recordCounter(), "Inreg. 1 din 2");
}

// What the operator reads names a column by the header over it, also for a
// column given only its field's name: a typed cell that does not read as
// its column's type, and the filter bar's conditions.
TEST(GridWidget, RefusalsAndTheFilterBarNameTheColumnsHeader) {
    test::FakeDialogs dlg;
    Dataset ds;
    ds.addField("nr_doc", FieldType::Text);
    ds.addField("cant", FieldType::Decimal);
    ds.addField("scv", FieldType::Int);
    ds.addField("data_doc", FieldType::Date);
    ds.addField("pret", FieldType::Decimal, "PretUnitar");
    ds.loadRows({{Value("NR7-001"), Value(Decimal(2)), Value(1), Value(QDate(2026, 11, 2)), Value(Decimal(3))},
                 {Value("NR8-001"), Value(Decimal(5)), Value(2), Value(QDate(2026, 11, 3)), Value(Decimal(4))}});
    GridWidget w;
    w.setDataset(&ds);
    const auto column = [&](const char* name) {
        for (int c = 0; c < w.model().columnCount(); ++c)
            if (w.model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QLatin1String(name)) return c;
        // Records the failure and returns -1, since ASSERT cannot be used in a lambda that returns
        // a value; the caller's ASSERT_GE then ends the test.
        ADD_FAILURE() << "no column headed " << name;
        return -1;
    };
    // The typed texts come close to valid ones: an exponent in a decimal column, a word, a
    // fraction in a whole-number column, and a well-formed date that is not in the calendar, as
    // February has no 31st.
    struct Case {
        const char* header;
        const char* typed;
        QString told;
    } cases[] = {
        {"Cantitate", "1e15",
         "Valoarea \"1e15\" din coloana \"Cantitate\" nu este un numar. Scrieti zecimalele dupa virgula (de exemplu "
         "12,5)."},
        {"PretUnitar", "doi",
         "Valoarea \"doi\" din coloana \"PretUnitar\" nu este un numar. Scrieti zecimalele dupa "
         "virgula (de exemplu 12,5)."},
        {"Nr. crt.", "1,5", "Valoarea \"1,5\" din coloana \"Nr. crt.\" nu este un numar intreg."},
        {"Data", "31.02.2026",
         "Data \"31.02.2026\" din coloana \"Data\" nu poate fi citita. Scrieti data ca zz.ll.aaaa (de exemplu "
         "20.12.2026)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int col = column(c.header);
        ASSERT_GE(col, 0);
        const QVariant before = w.model().data(w.model().index(0, col), Qt::DisplayRole);
        // Emptied for each case, so the comparison below also proves that exactly one message was
        // shown.
        dlg.errors.clear();
        EXPECT_FALSE(w.model().setData(w.model().index(0, col), QString::fromLatin1(c.typed), Qt::EditRole));
        EXPECT_EQ(dlg.errors, QStringList{c.told});
        EXPECT_EQ(w.model().data(w.model().index(0, col), Qt::DisplayRole), before);
    }
    // a condition on a column named only by its field, and on one with a header of its own
    w.grid().filter().add("nr_doc", FilterOp::Like, Value("NR7-001%"));
    w.grid().filter().add("pret", FilterOp::Less, Value(Decimal(4)));
    w.grid().filter().setActive(true);
    w.grid().applyFilter();
    // The first row passes both conditions, with NR7-001 and 3 < 4. The second fails both, as its
    // price of 4 is not less than 4.
    EXPECT_EQ(w.grid().rowCount(), 1);
    EXPECT_EQ(w.filterPanelText(), "(Numar LIKE NR7-001%) AND (PretUnitar < 4)");
}

TEST(GridWidget, PickButtonDropDownAndMemoEditors) {
    test::FakeDialogs dlg;
    auto ds = test::makeArticles();
    GridWidget w;
    w.setDataset(ds.get());
    auto& g = w.grid();
    GridColumn& grupa = g.column(g.columnIndex("grupa"));
    grupa.kind = ColumnKind::Button;
    int pickedRow = -1;
    grupa.onButton = [&](GridView& grid, int row) { // a pick list would be shown here
        pickedRow = row;
        // The focus moves first because the dataset follows it: edit and setValue work on the
        // current record, which must be the row of the button.
        grid.setFocusedRow(row);
        grid.dataset()->edit();
        grid.dataset()->setValue("grupa", "Aleasa");
    };
    g.column(g.columnIndex("articol")).kind = ColumnKind::DropDown;
    g.column(g.columnIndex("articol")).items = QStringList{"Surub M6", "Cui"};
    // Kinds and items were written straight into the columns, so the change is announced by hand.
    emit g.columnsChanged();
    GridModel& m = w.model();
    QStyleOptionViewItem opt;
    // The editor is asked from the delegate directly, so the test can hold it and press its button
    // without user input.
    QWidget* ed = w.view()->itemDelegate()->createEditor(w.view()->viewport(), opt,
                                                         m.index(3, m.modelColumn(g.columnIndex("grupa"))));
    ASSERT_NE(ed, nullptr);
    auto* btn = ed->findChild<QToolButton*>();
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->text(), "...");
    btn->click();
    EXPECT_EQ(pickedRow, 3);
    EXPECT_EQ(ds->state(), DsState::Edit); // left in edit for the operator to post
    EXPECT_EQ(ds->asString("grupa"), "Aleasa");
    // The test asked for this editor itself, so it also deletes it.
    delete ed;
    // Drops the picked value, so the edit further down starts from an unchanged record.
    ds->cancel();
    QWidget* combo = w.view()->itemDelegate()->createEditor(w.view()->viewport(), opt,
                                                            m.index(0, m.modelColumn(g.columnIndex("articol"))));
    // A drop-down editor is the combo box itself, while the button editor is a widget with the
    // button inside it.
    ASSERT_NE(qobject_cast<QComboBox*>(combo), nullptr);
    EXPECT_EQ(qobject_cast<QComboBox*>(combo)->count(), 2);
    delete combo;
    // memo columns show their first line
    ds->moveTo(0);
    ds->edit();
    ds->setValue("articol", "linia 1\nlinia 2");
    ds->post();
    g.column(g.columnIndex("articol")).kind = ColumnKind::Memo;
    // The record was changed by dataset position, so rowOfDatasetRow finds the view row that shows
    // it.
    EXPECT_EQ(m.index(g.rowOfDatasetRow(0), m.modelColumn(g.columnIndex("articol"))).data().toString(), "linia 1");
}

// A grouped column sorted descending shows its groups in that order, also
// after the rows are recomputed and with a second grouping level.
TEST(GridView, AGroupedColumnSortedDescendingKeepsItsOrder) {
    auto ds = test::makeArticles();
    GridView g;
    g.setDataset(ds.get());
    g.groupBy({"grupa"});
    g.setSort("grupa", SortDir::Desc);
    // Reads the groups anew on each call, as each step below may renumber them, and writes a null
    // key as "<null>" to make its place visible.
    const auto keys = [&] {
        QStringList out;
        for (int t : g.topGroups())
            out << (g.groups()[t].key.isNull() ? QString("<null>") : g.groups()[t].key.asString());
        return out;
    };
    // Descending puts the null group last, the same as for single rows.
    EXPECT_EQ(keys(), (QStringList{"Feronerie", "Chimice", "<null>"}));
    g.rebuild();
    EXPECT_EQ(keys(), (QStringList{"Feronerie", "Chimice", "<null>"}));
    g.setSort("articol", SortDir::Asc, true); // a second sort key leaves the groups' order
    EXPECT_EQ(keys(), (QStringList{"Feronerie", "Chimice", "<null>"}));
    // A new grouping keeps the sort direction already set on grupa.
    g.groupBy({"grupa", "discontinued"});
    EXPECT_EQ(keys(), (QStringList{"Feronerie", "Chimice", "<null>"}));
    // Reversing the key of the outer level reorders the top groups at once, with the null group
    // first again.
    g.setSort("grupa", SortDir::Asc);
    EXPECT_EQ(keys(), (QStringList{"<null>", "Chimice", "Feronerie"}));
}
