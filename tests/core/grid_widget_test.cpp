// What the operator sees of the grid widget: the buttons of "..." and
// drop-down cells, the filter row's place, the navigator's hints.
#include "core/grid/DisplayFormat.h"
#include "core/grid/GridModel.h"
#include "core/grid/GridView.h"
#include "core/grid/GridWidget.h"
#include "grid_fixture.h"
#include "support/FakeDialogs.h"
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QHelpEvent>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::grid;

namespace {

std::unique_ptr<Dataset> makeCodes() {
    auto ds = std::make_unique<Dataset>();
    ds->addField("cod", FieldType::Text, "Cod");
    ds->addField("cod_cor", FieldType::Text, "Cod COR");
    ds->addField("um", FieldType::Text, "UM");
    ds->loadRows({{Value("A"), Value("1"), Value("buc")},
                  {Value("B"), Value("2"), Value("kg")},
                  {Value("C"), Value("3"), Value("m")}});
    return ds;
}

int distinctColours(const QImage& img, const QRect& r) {
    QSet<QRgb> seen;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.valid(x, y)) seen.insert(img.pixel(x, y));
    return int(seen.size());
}

// The window the operator works in: active, so the keyboard focus moves
// between its widgets as on the screen.
void activate(QWidget* window) {
    window->activateWindow();
    for (int i = 0; i < 200 && !window->isActiveWindow(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(window->isActiveWindow());
}

// Keys as the operator types them: each goes to the widget that has the
// window's keyboard focus at that moment (the grid, then the cell editor it
// opens).
void type(QWidget* window, const QString& text) {
    for (QChar c : text) {
        QWidget* to = window->focusWidget();
        ASSERT_NE(to, nullptr);
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(to, &e);
    }
}

void pressKey(QWidget* window, Qt::Key key) {
    QWidget* to = window->focusWidget();
    ASSERT_NE(to, nullptr);
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &e);
    QApplication::processEvents();
}

void click(QWidget* w, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

} // namespace

TEST(GridWidgetLook, PickAndDropDownCellsShowTheirButtonOnTheFocusedRowAndOpenOnClick) {
    auto ds = makeCodes();
    GridWidget w;
    w.resize(600, 300);
    w.setDataset(ds.get());
    GridView& g = w.grid();
    QList<int> picked;
    g.column("cod_cor")->kind = ColumnKind::Button;
    g.column("cod_cor")->width = 120;
    g.column("cod_cor")->onButton = [&](GridView&, int row) { picked << row; };
    g.column("um")->kind = ColumnKind::DropDown;
    g.column("um")->width = 120;
    g.column("um")->items = QStringList{"buc", "kg", "m"};
    emit g.columnsChanged();
    w.show();
    g.setFocusedRow(1);
    QApplication::processEvents();

    const int cor = g.columnIndex("cod_cor"), um = g.columnIndex("um"), cod = g.columnIndex("cod");
    const QRect b = w.cellButtonRect(1, cor);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_FALSE(w.cellButtonRect(1, um).isEmpty());
    EXPECT_TRUE(w.cellButtonRect(0, cor).isEmpty()); // only the focused row
    EXPECT_TRUE(w.cellButtonRect(1, cod).isEmpty()); // a plain column has none
    // the button sits at the cell's right edge and is drawn: the same place
    // of an unfocused row is plain background
    const QRect cell = w.view()->visualRect(w.model().indexOfDataRow(1, w.model().modelColumn(cor)));
    EXPECT_EQ(b.right(), cell.right());
    const QImage img = w.view()->viewport()->grab().toImage();
    const QRect inner = b.adjusted(2, 2, -2, -2);
    const int rowStep = cell.top() - w.view()->visualRect(w.model().indexOfDataRow(0, 0)).top();
    EXPECT_GE(distinctColours(img, inner), 3);
    EXPECT_EQ(distinctColours(img, inner.translated(0, rowStep)), 1); // row 2, no button
    const QRect ub = w.cellButtonRect(1, um).adjusted(2, 2, -2, -2);
    EXPECT_GE(distinctColours(img, ub), 2);

    // a click on "..." opens the list for that row; a click elsewhere in the cell does not
    click(w.view()->viewport(), b.center());
    EXPECT_EQ(picked, QList<int>{1});
    click(w.view()->viewport(), QPoint(cell.left() + 5, cell.center().y()));
    EXPECT_EQ(picked, QList<int>{1});
    // the focus moves: the button follows
    g.setFocusedRow(2);
    EXPECT_TRUE(w.cellButtonRect(1, cor).isEmpty());
    EXPECT_FALSE(w.cellButtonRect(2, cor).isEmpty());
    // a click on the drop-down arrow opens the choices
    const QModelIndex umCell = w.model().indexOfDataRow(2, w.model().modelColumn(um));
    w.view()->closePersistentEditor(umCell);
    click(w.view()->viewport(), w.cellButtonRect(2, um).center());
    auto* box = qobject_cast<QComboBox*>(w.view()->indexWidget(umCell));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "m");

    // a read-only "..." column still opens its list; a read-only drop-down does not drop
    g.column("cod_cor")->readOnly = true;
    g.column("um")->readOnly = true;
    EXPECT_FALSE(w.cellButtonRect(2, cor).isEmpty());
    EXPECT_TRUE(w.cellButtonRect(2, um).isEmpty());
    // read-only grid: no buttons
    w.setReadOnly(true);
    EXPECT_TRUE(w.cellButtonRect(2, cor).isEmpty());
}

TEST(GridWidgetLook, DecimalsWithoutAFormatDropTrailingZerosAndEditTheExactValue) {
    struct Case {
        const char* stored;
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"21.0000", "", "21"},         {"4.970000", "", "4.97"},         {"0.0000", "", "0"},
        {"-3.50", "", "-3.5"},         {"1200.000100", "", "1200.0001"}, {"10", "", "10"},
        {"21.0000", ",0.00", "21.00"}, {"1234.5", ",0.00", "1,234.50"},  {"0.000", ",0.00;-,0.00;''", ""},
    };
    for (const Case& c : cases) {
        const Value v(Decimal::parse(QString::fromLatin1(c.stored)));
        EXPECT_EQ(formatValue(v, QString::fromLatin1(c.format)), QString::fromUtf8(c.shown))
            << c.stored << " " << c.format;
    }
    // in the grid: shown without zeros, edited with the stored value
    auto ds = std::make_unique<Dataset>();
    ds->addField("cant", FieldType::Decimal, "Cant");
    ds->addField("pret", FieldType::Decimal, "Pret");
    ds->loadRows({{Value(Decimal::parse("21.0000")), Value(Decimal::parse("4.970000"))}});
    GridWidget w;
    w.setDataset(ds.get());
    w.grid().column("pret")->displayFormat = QStringLiteral(",0.000");
    const QModelIndex cant = w.model().indexOfDataRow(0, w.model().modelColumn(w.grid().columnIndex("cant")));
    const QModelIndex pret = cant.siblingAtColumn(w.model().modelColumn(w.grid().columnIndex("pret")));
    EXPECT_EQ(cant.data(Qt::DisplayRole).toString(), "21");
    EXPECT_EQ(pret.data(Qt::DisplayRole).toString(), "4.970");
    EXPECT_EQ(cant.data(Qt::EditRole).toString(), "21.0000");
    EXPECT_EQ(pret.data(Qt::EditRole).toString(), "4.970000");
    EXPECT_EQ(w.grid().cell(0, w.grid().columnIndex("cant")).asDecimal().scale(), 4);
}

TEST(GridWidgetLook, FilterRowLiesBetweenTheTitlesAndTheRows) {
    auto ds = test::makeArticles();
    GridWidget w;
    w.resize(700, 300);
    w.setDataset(ds.get());
    w.setFilterRowVisible(true);
    w.show();
    QApplication::processEvents();
    QHeaderView* h = w.view()->header();
    auto* row = w.findChild<QWidget*>("filterRow");
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isVisible());
    const auto edits = row->findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), w.model().columnCount());
    const int titlesTop = h->mapTo(&w, QPoint(0, 0)).y();
    const int rowsTop = w.view()->viewport()->mapTo(&w, QPoint(0, 0)).y();
    const int filterTop = row->mapTo(&w, QPoint(0, 0)).y();
    EXPECT_GT(filterTop, titlesTop + 8); // the titles come first
    EXPECT_EQ(filterTop + row->height(), rowsTop); // the rows right below
    // the titles are not covered: their own height above the filter row
    EXPECT_GE(filterTop - titlesTop, QHeaderView(Qt::Horizontal).sizeHint().height() - 2);
    // each editor under its column, also after a resize of the column
    for (int i = 0; i < edits.size(); ++i) {
        const int size = h->sectionSize(i); // lays out pending (stretched) sections first
        QLineEdit* e = edits[i];
        EXPECT_EQ(e->mapTo(&w, QPoint(0, 0)).x(),
                  h->viewport()->mapTo(&w, QPoint(h->sectionViewportPosition(i), 0)).x());
        EXPECT_EQ(e->width(), size) << i;
    }
    h->resizeSection(0, 150);
    EXPECT_EQ(edits[1]->mapTo(&w, QPoint(0, 0)).x(),
              h->viewport()->mapTo(&w, QPoint(h->sectionViewportPosition(1), 0)).x());
    // typing filters; hiding the row gives the space back to the rows
    edits[w.model().modelColumn(w.grid().columnIndex("grupa"))]->setText("chim");
    EXPECT_EQ(w.grid().rowCount(), 2);
    w.setFilterRowVisible(false);
    QApplication::processEvents();
    EXPECT_FALSE(row->isVisible());
    EXPECT_LT(w.view()->viewport()->mapTo(&w, QPoint(0, 0)).y(), rowsTop);
    // a title on two lines: the titles grow and the filter row moves down with them
    w.setFilterRowVisible(true);
    w.grid().setColumnCaption(0, QStringLiteral("Doua\nranduri"));
    QApplication::processEvents();
    EXPECT_GT(row->mapTo(&w, QPoint(0, 0)).y(), filterTop);
    EXPECT_EQ(row->mapTo(&w, QPoint(0, 0)).y() + row->height(), w.view()->viewport()->mapTo(&w, QPoint(0, 0)).y());
}

TEST(GridWidgetLook, NavigatorButtonsHaveRomanianHints) {
    auto ds = test::makeArticles();
    GridWidget w;
    w.setDataset(ds.get());
    w.show();
    const QList<QPair<NavButton, QString>> hints = {
        {NavFirst, "Primul"},   {NavPrior, "Anterior"},         {NavNext, "Urmator"},  {NavLast, "Ultimul"},
        {NavInsert, "Adauga"},  {NavDelete, "Sterge"},          {NavEdit, "Modifica"}, {NavPost, "Salveaza"},
        {NavCancel, "Renunta"}, {NavRefresh, "Reimprospateaza"}};
    QHash<uint, QToolButton*> buttons;
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->property("navButton").isValid()) buttons.insert(b->property("navButton").toUInt(), b);
    ASSERT_EQ(buttons.size(), hints.size());
    for (const auto& [nav, hint] : hints) {
        QToolButton* b = buttons.value(uint(nav));
        ASSERT_NE(b, nullptr) << hint.toStdString();
        EXPECT_EQ(b->toolTip(), hint);
        // shown on hover, also while the button is disabled (e.g. "Salveaza" while browsing)
        const QPoint c = b->rect().center();
        QHelpEvent he(QEvent::ToolTip, c, b->mapToGlobal(c));
        QCoreApplication::sendEvent(b, &he);
        EXPECT_EQ(QToolTip::text(), hint) << (b->isEnabled() ? "enabled" : "disabled");
        QToolTip::hideText();
    }
    EXPECT_FALSE(buttons.value(NavPost)->isEnabled());
}

// An editor open in a cell holds text the row does not have yet: every path
// that posts, moves or closes writes it first, cancel drops it.
namespace {
struct EditorCase {
    const char* name;
    bool editFirst; // the row is already in edit when the editor opens
    std::function<void(GridWidget&)> act;
    const char* expected; // cod_cor of row 0 afterwards
    bool stillEditing;
};
} // namespace

TEST(GridWidgetEditor, TypedTextIsCommittedBeforePostMoveCloseAndDroppedByCancel) {
    const EditorCase cases[] = {
        {"post button, row in edit", true, [](GridWidget& w) { w.navigatorAction(NavPost); }, "9", false},
        {"post button, row in browse", false, [](GridWidget& w) { w.navigatorAction(NavPost); }, "9", false},
        {"next button", true, [](GridWidget& w) { w.navigatorAction(NavNext); }, "9", false},
        {"last button", false, [](GridWidget& w) { w.navigatorAction(NavLast); }, "9", false},
        {"closing or exporting (commitEditor)", true, [](GridWidget& w) { w.commitEditor(); }, "9", true},
        {"mouse on another row", true,
         [](GridWidget& w) {
             click(w.view()->viewport(), w.view()->visualRect(w.model().indexOfDataRow(2, 0)).center());
         },
         "9", false},
        {"cancel button", true, [](GridWidget& w) { w.navigatorAction(NavCancel); }, "1", false},
    };
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = makeCodes();
        GridWidget w;
        w.resize(600, 300);
        w.setDataset(ds.get());
        w.show();
        w.grid().setFocusedRow(0);
        QApplication::processEvents();
        if (c.editFirst) ds->edit();
        const QModelIndex cell = w.model().indexOfDataRow(0, w.model().modelColumn(w.grid().columnIndex("cod_cor")));
        w.view()->setCurrentIndex(cell);
        w.view()->edit(cell);
        auto* le = qobject_cast<QLineEdit*>(w.view()->indexWidget(cell));
        ASSERT_NE(le, nullptr);
        le->setText("9");
        c.act(w);
        QApplication::processEvents();
        EXPECT_EQ(ds->valueAt(0, "cod_cor").asString(), c.expected);
        EXPECT_EQ(ds->isEditing(), c.stillEditing);
        EXPECT_EQ(w.view()->indexWidget(cell), nullptr); // the editor is closed
        // nothing left over is written to the row later
        if (ds->isEditing()) ds->post();
        EXPECT_EQ(ds->valueAt(0, "cod_cor").asString(), c.expected);
        EXPECT_EQ(ds->valueAt(1, "cod_cor").asString(), "2");
    }
}

// Typing into a cell of a row still in browse already offers the post and
// cancel buttons: the operator's click on the enabled post button saves
// the typed text; cancel then drops nothing else.
TEST(GridWidgetEditor, AnOpenEditorEnablesPostAndItsClickSavesTheText) {
    auto ds = makeCodes();
    GridWidget w;
    w.resize(600, 300);
    w.setDataset(ds.get());
    w.show();
    w.grid().setFocusedRow(0);
    QApplication::processEvents();
    auto* post = w.findChild<QToolButton*>("navPost");
    auto* cancel = w.findChild<QToolButton*>("navCancel");
    ASSERT_NE(post, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(post->isEnabled());
    const QModelIndex cell = w.model().indexOfDataRow(0, w.model().modelColumn(w.grid().columnIndex("cod_cor")));
    w.view()->setCurrentIndex(cell);
    w.view()->edit(cell);
    QApplication::processEvents();
    auto* le = qobject_cast<QLineEdit*>(w.view()->indexWidget(cell));
    ASSERT_NE(le, nullptr);
    EXPECT_FALSE(ds->isEditing());
    EXPECT_TRUE(post->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    le->setText("9");
    post->click();
    QApplication::processEvents();
    EXPECT_FALSE(ds->isEditing());
    EXPECT_EQ(ds->valueAt(0, "cod_cor").asString(), "9");
    EXPECT_FALSE(post->isEnabled());

    // Escape on an unchanged editor leaves the buttons as they were
    w.view()->edit(cell);
    QApplication::processEvents();
    EXPECT_TRUE(post->isEnabled());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.view()->indexWidget(cell), &esc);
    QApplication::processEvents();
    EXPECT_FALSE(post->isEnabled());
    EXPECT_FALSE(ds->isEditing());
}

// A date cell opens in the operator's format, filled or empty, takes a date
// typed that way and refuses, saying so, a text it cannot read (the cell
// keeps its date).
TEST(GridWidgetEditing, DateCellsAreTypedInTheOperatorsFormat) {
    test::FakeDialogs dlg;
    auto ds = std::make_unique<Dataset>();
    ds->addField("data_doc", FieldType::Date, "Data");
    ds->addField("data_timp", FieldType::Timestamp, "Data si ora");
    ds->loadRows(
        {{Value(QDate(2026, 12, 13)), Value(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)))}, {Value(), Value()}});
    GridWidget w;
    w.resize(500, 200);
    w.setDataset(ds.get());
    w.show();
    activate(&w);
    struct Case {
        int row;
        const char* field;
        const char* opensWith;
        const char* typed;
        Value expected;
    };
    const Case cases[] = {
        {0, "data_doc", "13.12.2026", "20.12.2026", Value(QDate(2026, 12, 20))},
        {1, "data_doc", "", "21.12.2026", Value(QDate(2026, 12, 21))},
        {0, "data_timp", "13.12.2026 09:05:07", "20.12.2026 08:30:00",
         Value(QDateTime(QDate(2026, 12, 20), QTime(8, 30)))},
        {1, "data_timp", "", "22.12.2026", Value(QDateTime(QDate(2026, 12, 22), QTime(0, 0)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " row " + std::to_string(c.row));
        const QModelIndex cell = w.model().indexOfDataRow(c.row, w.model().modelColumn(w.grid().columnIndex(c.field)));
        // opened for a look: the cell's text in the operator's format
        w.view()->setCurrentIndex(cell);
        w.view()->edit(cell);
        auto* le = qobject_cast<QLineEdit*>(w.view()->indexWidget(cell));
        ASSERT_NE(le, nullptr) << "a date editor of the system's locale";
        EXPECT_EQ(le->text(), QString::fromLatin1(c.opensWith));
        w.discardEditor();
        QApplication::processEvents();
        // typed over: the typed date is the cell's
        w.view()->setFocus();
        type(&w, QString::fromLatin1(c.typed));
        pressKey(&w, Qt::Key_Return); // past the last column: the row is written and the next one current
        EXPECT_EQ(ds->valueAt(c.row, c.field), c.expected);
        EXPECT_EQ(ds->valueAt(c.row, c.field).type(), c.expected.type());
        EXPECT_TRUE(dlg.errors.isEmpty()) << dlg.errors.join("; ").toStdString();
        // a text that is no date is refused with a message and the date stays
        w.view()->setCurrentIndex(cell);
        w.view()->setFocus();
        type(&w, QStringLiteral("31.02.2026"));
        pressKey(&w, Qt::Key_Return);
        ASSERT_EQ(dlg.errors.size(), 1);
        EXPECT_TRUE(dlg.errorAt(0).contains("31.02.2026")) << dlg.errorAt(0).toStdString();
        EXPECT_TRUE(dlg.errorAt(0).contains("zz.ll.aaaa")) << dlg.errorAt(0).toStdString();
        EXPECT_EQ(ds->valueAt(c.row, c.field), c.expected);
        dlg.errors.clear();
        w.navigatorAction(NavPost);
        EXPECT_EQ(ds->valueAt(c.row, c.field), c.expected);
    }
}

// "+" gives the keyboard to the new row of its own grid: what the operator
// types next lands there, not in the cell another grid of the window had.
TEST(GridWidgetEditing, PlusMovesTheKeyboardToTheNewRowOfItsGrid) {
    test::FakeDialogs dlg;
    auto products = makeCodes();
    auto parts = makeCodes();
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* top = new GridWidget(&window);
    auto* bottom = new GridWidget(&window);
    lay->addWidget(top);
    lay->addWidget(bottom);
    top->setDataset(products.get());
    bottom->setDataset(parts.get());
    bottom->setNewRowColumn("um");
    window.resize(500, 400);
    window.show();
    activate(&window);
    top->view()->setCurrentIndex(top->model().indexOfDataRow(1, 0));
    top->view()->setFocus();
    ASSERT_EQ(window.focusWidget(), top->view());

    bottom->findChild<QToolButton*>("navInsert")->click();
    ASSERT_EQ(parts->state(), DsState::Insert);
    EXPECT_EQ(window.focusWidget(), bottom->view());
    type(&window, "kg");
    pressKey(&window, Qt::Key_Return);
    EXPECT_EQ(parts->asString("um"), "kg");
    EXPECT_EQ(products->state(), DsState::Browse);
    EXPECT_EQ(products->valueAt(1, "cod").asString(), "B");

    // without a chosen column: the focused one when it can be typed in, else the first that can
    bottom->navigatorAction(NavPost);
    bottom->setNewRowColumn({});
    bottom->view()->setCurrentIndex(bottom->model().indexOfDataRow(0, 1));
    bottom->grid().column("cod")->readOnly = true;
    top->view()->setFocus();
    bottom->findChild<QToolButton*>("navInsert")->click();
    EXPECT_EQ(window.focusWidget(), bottom->view());
    EXPECT_EQ(bottom->model().gridColumn(bottom->view()->currentIndex().column()),
              bottom->grid().columnIndex("cod_cor"));
    bottom->navigatorAction(NavCancel);
    bottom->view()->setCurrentIndex(bottom->model().indexOfDataRow(0, 0));
    bottom->findChild<QToolButton*>("navInsert")->click();
    EXPECT_EQ(bottom->model().gridColumn(bottom->view()->currentIndex().column()),
              bottom->grid().columnIndex("cod_cor"));
    EXPECT_EQ(bottom->model().dataRow(bottom->view()->currentIndex()), parts->recNo());
}

// A new-row-only column (a key) is typed in the row being added and nowhere else.
TEST(GridWidgetEditing, ANewRowOnlyColumnIsReadOnlyOnWrittenRows) {
    test::FakeDialogs dlg;
    auto ds = makeCodes();
    GridWidget w;
    w.setDataset(ds.get());
    w.grid().column("cod")->newRowOnly = true;
    w.show();
    activate(&w);
    const int cod = w.model().modelColumn(w.grid().columnIndex("cod"));
    const QModelIndex written = w.model().indexOfDataRow(1, cod);
    EXPECT_FALSE(w.model().flags(written) & Qt::ItemIsEditable);
    EXPECT_FALSE(w.model().setData(written, QString("X"), Qt::EditRole));
    w.view()->setCurrentIndex(written);
    w.view()->setFocus();
    type(&w, "X");
    EXPECT_EQ(ds->valueAt(1, "cod").asString(), "B");
    EXPECT_EQ(ds->state(), DsState::Browse);

    w.navigatorAction(NavInsert);
    const QModelIndex fresh = w.model().indexOfDataRow(w.grid().focusedRow(), cod);
    EXPECT_TRUE(w.model().flags(fresh) & Qt::ItemIsEditable);
    EXPECT_EQ(w.view()->currentIndex(), fresh);
    type(&w, "D");
    pressKey(&w, Qt::Key_Return);
    EXPECT_EQ(ds->asString("cod"), "D");
    w.navigatorAction(NavPost);
    EXPECT_FALSE(w.model().flags(w.model().indexOfDataRow(w.grid().focusedRow(), cod)) & Qt::ItemIsEditable);
}
